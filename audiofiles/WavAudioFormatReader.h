#pragma once

#include "audiofiles/WavChunkData.h"
#include "audiofiles/WavSampleConverter.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace juce::mod
{
/** Reads RIFF WAVE, Broadcast WAV and RF64 files: parses the container, the "fmt " and "data"
    chunks and every metadata chunk in its constructor, then converts sample frames on demand.
    Owns its stream. Used by one thread at a time. */
class WavAudioFormatReader : public AudioFormatReader
{
public:
    /** Parses the stream from its current position; check isUsable() before reading. */
    explicit WavAudioFormatReader (InputStream* sourceStream);
    ~WavAudioFormatReader() override;

    /** Frames past the length read as zeros; a read of frames within it that fails leaves zeros in
        the rest of the destination and returns false. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      int64 startSampleInFile, int numSamples) override;

    AudioChannelSet getChannelLayout() override;

    /** Reads whole frames of the sample data as the file stores them (interleaved, little-endian), for
        a caller that converts them in one pass. False when the frames do not lie within the length or
        the read fails (the bytes not read are then zeros), as in readSamples. */
    bool readRawFrames (void* dest, int64 startFrame, int numFrames);

    /** Clears the part of a read that lies past the length and returns how many frames remain to
        be read (none when the read starts at or past the end). */
    static int clearPastEnd (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                             int64 length, int64 startSampleInFile, int numSamples) noexcept;

    /** True when the parse found an encoding this reader converts and at least a sample rate and a channel. */
    bool isUsable() const noexcept;

    int64 dataChunkStart = 0;
    int64 dataLength = 0;           // never more than the file held from dataChunkStart when it was parsed
    int bytesPerFrame = 0;          // 0: an encoding this reader cannot decode
    bool isRF64 = false;
    bool isSubformatOggVorbis = false;
    AudioChannelSet channelLayout;  // from the extensible format's channel mask; empty otherwise

private:
    HeapBlock<char> readBuffer;
    int framesPerBuffer = 0;

    void parse();
    void readFormatChunk (uint32 chunkSize, WavChunkData::ParseMap& metadata);
    void readDataChunk (uint32 chunkSize, int64& chunkEnd);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavAudioFormatReader)
};
} // namespace juce::mod
