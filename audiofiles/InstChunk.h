#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The instrument chunk ("inst" or "INST"): seven signed 8-bit fields. */
struct InstChunk
{
    /** Decodes the chunk's bytes into the exact-case map. numBytes is the number of bytes actually
        present (at most the declared size); missing bytes read as zero. */
    static void copyTo (juce::StringPairArray& values, const void* data, size_t numBytes);

    /** Reads the chunk's data from the stream (positioned at the data, after id and size), at most
        chunkSize bytes and never more than the stream holds, then decodes it. The caller seeks to
        the chunk's end afterwards. */
    static void copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The chunk's block for an exact-case map: 8 bytes (seven fields and the pad byte; the writer
        gives the chunk the size 7), or empty unless both "LowNote" and "HighNote" are present. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
