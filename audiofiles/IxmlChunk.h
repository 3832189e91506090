#pragma once

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** The "iXML" chunk of field recorders (scene, take, track names): its XML text under "iXML",
    carried through unchanged so that saving a recording keeps it. */
struct IxmlChunk
{
    /** The metadata key of the chunk's text. */
    static constexpr const char* key = "iXML";

    /** Reads the chunk's data from the stream (positioned at the data), at most chunkSize bytes and
        never more than the stream holds, and stores its text. */
    static void copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize);

    /** The chunk's block for an exact-case map; empty when no chunk is to be written. */
    static juce::MemoryBlock createFrom (const WavChunkData::Lookup& keys);

    /** The text with its time stamps moved on by the frames (0 or more): the BWF time reference
        (BWF_TIME_REFERENCE_LOW/HIGH) and the samples since midnight
        (TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO/HI, scaled when TIMESTAMP_SAMPLE_RATE differs from the
        file's rate). Only those numbers are rewritten; every other byte stays as it was, and a text
        without them is returned unchanged. */
    static juce::String moveTimeReference (const juce::String& xml, juce::int64 frames, double sampleRate);
};
} // namespace juce::mod
