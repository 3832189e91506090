#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "iXML" chunk of field recorders (scene, take, track names): its XML text under "iXML",
    carried through unchanged so that saving a recording keeps it. */
struct IxmlChunk
{
    /** Reads the chunk's data from the stream (positioned at the data), at most chunkSize bytes and
        never more than the stream holds, and stores its text. */
    static void copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The chunk's block for an exact-case map; empty when no chunk is to be written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
