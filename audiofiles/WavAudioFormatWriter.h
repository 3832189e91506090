#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>
#include <vector>

namespace juce::mod
{
/** Streams interleaved samples into a WAV, Broadcast WAV or RF64 file. A header of fixed size is
    reserved in front of the metadata chunks, so the file can turn from RIFF into RF64 when it
    outgrows 32-bit sizes without any sample moving. The header is kept complete at all times:
    written at creation, on flush, after a failed write and at destruction. */
class WavAudioFormatWriter : public juce::AudioFormatWriter
{
public:
    /** Takes ownership of the stream. qualityOptionIndex 1 writes 32-bit samples as integer PCM,
        any other value as IEEE float. The metadata keys are those of the WAV reader; a "ChannelMask"
        that describes the layout is written as it is (a stereo file read with mask 3 keeps it). */
    WavAudioFormatWriter (juce::OutputStream* destStream,
                          double sampleRate,
                          const juce::AudioChannelSet& channelLayout,
                          unsigned int bitsPerSample,
                          const juce::StringPairArray& metadata,
                          int qualityOptionIndex);

    ~WavAudioFormatWriter() override;

    bool write (const int** samplesToWrite, int numSamples) override;

    /** Writes whole frames already in the file's layout (interleaved, little-endian, of this writer's
        depth and sample type): a copy made in that layout needs no pass through separate channels. */
    bool writeFrames (const void* frames, int numFrames);

    /** The bytes that write() stores for numFrames frames of every channel (one pointer for each),
        put into dest, which holds one byte more than those bytes. Shares no state with writeFrames(),
        so another thread may write the previous frames meanwhile. */
    void encodeFrames (const int* const* channels, int numFrames, void* dest);
    bool flush() override;

    /** Bytes from the header's start to the first metadata chunk, in every form. */
    static constexpr int headerSize = 96;

    /** The largest RIFF size field the plain RIFF form can hold; beyond it the file is RF64. */
    static constexpr juce::uint64 maxRiffSize = 0xffffffffu;

private:
    juce::MemoryBlock tempBlock;
    std::vector<int> silence;
    std::vector<const int*> sourcePointers;
    juce::MemoryBlock bextChunk, axmlChunk, smplChunk, instChunk, cueChunk,
                      adtlListChunk, infoListChunk, acidChunk, trknChunk, ixmlChunk;
    juce::uint64 lengthInSamples = 0;
    juce::uint64 bytesWritten = 0;
    juce::int64 headerPosition = 0;
    bool writeFailed = false;
    bool int32Pcm = false;
    std::optional<juce::uint32> keptChannelMask;

    juce::uint32 getChannelMask() const;
    juce::uint64 getMetadataChunksSize() const;
    bool writeHeader();
    bool writeBytes (const void* data, juce::uint64 numBytes, int numFrames);
    void interleave (const int* const* channels, int numValidChannels, int numSamples, juce::uint8* dest);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavAudioFormatWriter)
};
} // namespace juce::mod
