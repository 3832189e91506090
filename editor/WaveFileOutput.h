#pragma once

#include "audiofiles/OggVorbisComments.h"
#include "editor/WaveTargetFormat.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace juce::mod
{
class WavAudioFormatWriter;
}

#include <memory>
#include <vector>

/** Writes float channels into audio files: one file with every channel, or one mono WAV file per
    channel (a multi-mono set), each through its own stream.

    Integer files get the exact inverse of the editor's read (round (x * 2^31), clamped, then the
    writer keeps the top bits), so samples read from a 16- or 24-bit file and written back at the
    same depth come back unchanged. Float files get the float bits as they are. */
class WaveFileOutput
{
public:
    WaveFileOutput();
    ~WaveFileOutput();

    /** The format that a file of this name receives, by its extension (ignoring case): ".wav" and
        ".bwf" the program's WAV format; ".aif"/".aiff", ".flac" and ".ogg" the framework's AIFF,
        FLAC and Ogg Vorbis formats; null for any other name. */
    static std::unique_ptr<juce::AudioFormat> createFormatForFile (const juce::File& file);

    /** The requested depth when the format offers it, else the shallowest deeper one it offers
        (which holds every value), else its deepest. */
    static int chooseBitDepth (juce::AudioFormat& format, int requestedBits);

    /** The quality option that keeps the quality of an existing file: for Ogg Vorbis the lowest
        option at or above the file's bit rate, so a save never lowers it; 0 for other formats and
        for a file that is missing or not of the format. */
    static int chooseQualityOption (juce::AudioFormat& format, const juce::File& existingFile);

    /** Makes the writers. With one stream it gets every channel; with several, stream i gets channel
        i as a mono file of the format; a single WAV file takes the layout of the metadata's
        "ChannelMask" when it fits the channel count. An Ogg Vorbis file gets the given comments, or
        without them those the framework makes of the metadata. The streams pass to the writers even on
        failure (they are then deleted). False when a writer cannot be made. */
    bool open (std::unique_ptr<juce::AudioFormat> format, std::vector<std::unique_ptr<juce::OutputStream>> streams,
               double sampleRate, int numChannels, int bitsPerSample, const juce::StringPairArray& metadata,
               int qualityOptionIndex = 0, const OggVorbisComments::List* vorbisComments = nullptr);

    /** The same, with a depth and metadata for each stream (one entry per stream): the members of
        a multi-mono set each keep their own. */
    bool open (std::unique_ptr<juce::AudioFormat> format, std::vector<std::unique_ptr<juce::OutputStream>> streams,
               double sampleRate, int numChannels, const std::vector<WaveTargetFormat>& streamFormats,
               int qualityOptionIndex = 0, const OggVorbisComments::List* vorbisComments = nullptr);

    /** Writes numFrames frames of every channel; false when any writer refused. */
    bool write (const float* const* channels, int numFrames);

    /** Writes numFrames whole frames already in the file's layout, for one file of the program's WAV
        format; false for other outputs or when the writer refused. */
    bool writeFrames (const void* frames, int numFrames);

    /** For one file of the program's WAV format, the bytes per frame in the file; 0 for other outputs. */
    int getFrameBytes() const;

    /** For one file of the program's WAV format: the bytes of numFrames frames of every channel as
        write() would store them, put into dest (getFrameBytes() * numFrames + 1 bytes), for
        writeFrames() on another thread while the next frames are encoded here. */
    void encodeFrames (const float* const* channels, int numFrames, void* dest);

    /** Deletes the writers, which complete the files and delete their streams. */
    void close();

    juce::AudioFormat* getFormat() const noexcept { return format.get(); }
    /** The depth of the first file. */
    int getBitsPerSample() const noexcept { return bitsPerSample; }

    /** Opens a finished file with the format and checks its rate, channel count and length. */
    static bool verifyFile (juce::AudioFormat& format, const juce::File& file, double sampleRate, int numChannels,
                            juce::int64 numFrames);

    /** The exact inverse of the read's scaling by 1 / 2147483647 (which the read performs in float as
        2^-31): round (x * 2^31), clamped to the 32-bit range; NaN gives 0. */
    static void floatToInt (const float* source, int* dest, int numSamples) noexcept;

private:
    juce::mod::WavAudioFormatWriter* getSingleWavWriter() const;
    const int* const* toIntChannels (const float* const* channels, int numFrames);

    std::unique_ptr<juce::AudioFormat> format;
    std::vector<std::unique_ptr<juce::AudioFormatWriter>> writers;
    std::vector<std::vector<int>> intChannels;
    std::vector<const int*> pointers;
    int numChannels = 0;
    int bitsPerSample = 0;
    std::vector<bool> floatChannels;   // per channel: its file holds float samples

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveFileOutput)
};
