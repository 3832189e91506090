#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "LIST" chunk of type "adtl": labels ("labl"), notes ("note") and regions ("ltxt"). */
struct AdtlListChunk
{
    /** Label, note and region counts; they run over the whole file, so one instance lives for the
        reader's whole chunk walk. */
    struct Counters
    {
        int labels = 0;
        int notes = 0;
        int regions = 0;
    };

    /** Decodes the sub-chunks of one list. The stream is positioned just after the list type
        "adtl"; listEnd is the stream position where the LIST chunk's data ends (its data start +
        its declared size). Stops at listEnd or when a sub-chunk header cannot be read. The caller
        seeks to the chunk's end afterwards. */
    static void addToMetadata (WavChunkData::ParseMap& values, juce::InputStream& input,
                               juce::int64 listEnd, Counters& counters);

    /** After the file's chunk walk: "NumCueLabels", "NumCueNotes", "NumCueRegions" for the counts
        above 0. */
    static void addCounters (WavChunkData::ParseMap& values, const Counters& counters);

    /** The most items of one kind written. */
    static constexpr int maxItemsWritten = 65536;

    /** The list's block (starting with "adtl") for an exact-case map; empty when no chunk is to be
        written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);
};
} // namespace juce::mod
