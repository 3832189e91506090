#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The sampler "smpl" chunk: header keys and Loop<i>... keys. */
struct SmplChunk
{
    /** Decodes the chunk's bytes into the exact-case map. numBytes is the number of bytes actually
        present (at most the declared size); missing bytes read as zero. */
    static void copyTo (WavChunkData::ParseMap& values, const void* data, size_t numBytes);

    /** Reads the chunk's data from the stream (positioned at the data, after id and size), at most
        chunkSize bytes and never more than the stream holds, then decodes it. The caller seeks to
        the chunk's end afterwards. */
    static void copyTo (WavChunkData::ParseMap& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The most loop records written. */
    static constexpr int maxLoopsWritten = 64;

    /** The chunk's block for an exact-case map: the 36-byte header and one record per loop. Empty
        (no chunk) without sampler keys; absent fields take the defaults (unity note 60, no loops). */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);

    /** True when the map holds a key of the sampler chunk. "MidiUnityNote" alone counts only without
        the instrument chunk's "LowNote" and "HighNote", since that chunk carries the note too. */
    static bool hasSamplerKeys (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
