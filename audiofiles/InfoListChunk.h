#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "LIST" chunk of type "INFO": 83 known ids, each its own key. */
struct InfoListChunk
{
    static constexpr int numIds = 83;

    /** The known ids in table order; each is also its key. */
    static const char* const ids[numIds];

    /** Decodes the sub-chunks of one list. The stream is positioned just after the list type
        ("INFO" or "info"); listEnd is the stream position where the LIST chunk's data ends (its data
        start + its declared size). Stops at listEnd or when a sub-chunk header cannot be read.
        The caller seeks to the chunk's end afterwards. */
    static void addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 listEnd);

    /** Appends the sub-chunk of one id when its key is present and non-empty; returns whether it
        wrote anything. */
    static bool writeValue (const juce::StringPairArray& values, juce::MemoryOutputStream& out, const char* id);

    /** The list's block (starting with "INFO") for an exact-case map; empty when no chunk is to be
        written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
