#pragma once

#include "app/AsyncProgressWorker.h"
#include "editor/WaveCutList.h"
#include "editor/WaveCutListReader.h"

#include <functional>

/** A worker's pass over a cut list: the list cloned with sources of its own, a reader placed at a
    position, and blocks read in order with a cancel check before each block and the progress raised
    after each. Used on the worker's thread only. */
class WaveCutListBlockReader
{
public:
    static constexpr int blockFrames = 16384;

    /** Gets each block: n frames in the buffer, read done frames after the start. Returns an empty
        text to go on, otherwise the job's failure text. */
    using BlockFunction = std::function<juce::String (juce::AudioBuffer<float>& buffer, int n, juce::int64 done)>;

    WaveCutListBlockReader() = default;

    /** Clones the list and places the reader at the position; false when the list is empty or a
        source cannot be reopened. */
    bool open (const WaveCutList& list, juce::AudioFormatManager& formatManager, juce::int64 position);

    /** After a successful open: the clone's first source, its channel count and the list's length. */
    const WaveSourceFile& getFirstSource() const { return *clone->front().source; }
    int getNumChannels() const { return getFirstSource().numChannels; }
    juce::int64 getTotalLength() const { return reader->getTotalLength(); }

    /** Reads numFrames frames in blocks and hands each to the function. Returns an empty text when
        all were read, "canceled" when the worker was asked to stop, "read failed", or the function's
        failure text. */
    juce::String readBlocks (AsyncProgressWorker& worker, juce::int64 numFrames, const BlockFunction& onBlock);

private:
    std::optional<WaveCutList> clone;
    WaveCutListReader::Ptr reader;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListBlockReader)
};
