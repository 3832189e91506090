#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "cue " chunk: NumCuePoints and Cue<i>... keys. */
struct CueChunk
{
    /** Decodes the chunk's bytes into the exact-case map. numBytes is the number of bytes actually
        present (at most the declared size); missing bytes read as zero. */
    static void copyTo (WavChunkData::ParseMap& values, const void* data, size_t numBytes);

    /** Reads the chunk's data from the stream (positioned at the data, after id and size), at most
        chunkSize bytes and never more than the stream holds, then decodes it. The caller seeks to
        the chunk's end afterwards. */
    static void copyTo (WavChunkData::ParseMap& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The most cue records decoded or encoded; a count taken from a file may be anything up to
        4294967295, and each record costs 24 bytes and six keys. */
    static constexpr int maxCuePoints = 65536;

    /** The chunk's block for an exact-case map; empty when no chunk is to be written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
