#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

class RegularFileInputStream;

/*  A framework reader (AIFF, FLAC, Ogg Vorbis) that tells a read that failed from a read that worked.

    The framework's decoders fill what they could not read with zeros and report success. This reader
    watches the stream they read through: a read during which the stream failed returns false with
    silence in the destination. The decoders keep what they decoded (and what they could not) in
    buffers of their own, so a reader whose stream failed once keeps failing; a new reader over the file
    (WaveSourceFile::reopen) reads it again once the disk is back.

    Optionally the channels come in another order: channel i of this reader is channel map[i] of the
    framework's reader (for the Vorbis order, at most 8 channels).
*/
class CheckedAudioFormatReader : public juce::AudioFormatReader
{
public:
    /** The stream is the one the source reader reads through (and owns). */
    CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> source, RegularFileInputStream& stream,
                              const int* channelMap = nullptr);
    ~CheckedAudioFormatReader() override;

    bool readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    juce::AudioChannelSet getChannelLayout() override;

    bool hasFailed() const noexcept { return failed; }

private:
    static constexpr int maxMappedChannels = 8;

    std::unique_ptr<juce::AudioFormatReader> source;
    RegularFileInputStream& stream;
    const int* channelMap = nullptr;
    bool failed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedAudioFormatReader)
};
