#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The Broadcast WAV "bext" chunk and its "bwav ..." keys. */
struct BextChunk
{
    /** Decodes the chunk's bytes into the exact-case map. numBytes is the number of bytes actually
        present (at most the declared size); missing fields read as empty text and zero. */
    static void copyTo (juce::StringPairArray& values, const void* data, size_t numBytes);

    /** Reads the chunk's data from the stream (positioned at the data, after id and size), at most
        chunkSize bytes and never more than the stream holds, then decodes it. The caller seeks to
        the chunk's end afterwards. */
    static void copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The loudness keys of version 2, in file order (signed hundredths). */
    static constexpr const char* loudnessKeys[] = { "bwav loudness value", "bwav loudness range", "bwav max true peak level",
                                                    "bwav max momentary loudness", "bwav max short term loudness" };

    /** The value of a loudness field that is not known. */
    static constexpr int loudnessNotKnown = 0x7fff;

    /** The chunk's block for an exact-case map; empty when no chunk is to be written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
