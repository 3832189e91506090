#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "axml" chunk: EBU Core XML carrying an ISRC, under "international standard recording code"
    and "ISRC". */
struct AxmlChunk
{
    /** Decodes the XML text of the chunk into the exact-case map. */
    static void addToMetadata (juce::StringPairArray& values, const juce::String& xmlText);

    /** Decodes the chunk's bytes (the text up to the first zero byte, as UTF-8). */
    static void addToMetadata (juce::StringPairArray& values, const void* data, size_t numBytes);

    /** Reads the chunk's data from the stream (positioned at the data, after id and size), at most
        chunkSize bytes and never more than the stream holds, then decodes it. The caller seeks to
        the chunk's end afterwards. */
    static void addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize);

    /** Deepest element nesting that is parsed; deeper documents yield no keys (the parser recurses). */
    static constexpr int maxNestingDepth = 256;

    /** The chunk's block for an exact-case map; empty when no chunk is to be written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
