#pragma once

#include "audiofiles/OggVorbisComments.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

/*  Writes an Ogg Vorbis file as the framework's writer does (variable bit rate, quality option i
    giving the encoder quality i / 10), with two differences: it writes the comments it is given, all
    of them, and it takes the channels in the program's (WAV) order, writing them in the Vorbis order.

    The samples are floats passed through the integer interface (isFloatingPoint() is true). A write
    that the stream refuses makes this and every later write return false.
*/
class OggVorbisWriter : public juce::AudioFormatWriter
{
public:
    /** A writer that owns the stream, or null (the stream then stays the caller's) when the encoder
        does not take the rate and channel count. */
    static std::unique_ptr<OggVorbisWriter> create (juce::OutputStream* stream, double sampleRate, int numChannels,
                                                    int qualityOptionIndex, const OggVorbisComments::List& comments);

    ~OggVorbisWriter() override;

    bool write (const int** samplesToWrite, int numSamples) override;

private:
    struct Encoder;

    OggVorbisWriter (juce::OutputStream* stream, double sampleRate, int numChannels);

    bool encode (int numSamples);
    bool writePages (bool flush);

    std::unique_ptr<Encoder> encoder;
    const int* channelMap = nullptr;
    bool ok = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OggVorbisWriter)
};
