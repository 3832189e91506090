/*
 * Implements the worker-side block reader. open clones the list and places a fresh reader;
 * readBlocks then pulls fixed-size blocks into one reused buffer and passes each to the caller's
 * function.
 */
#include "editor/WaveCutListBlockReader.h"
#include "editor/WaveWorkerResult.h"

bool WaveCutListBlockReader::open (const WaveCutList& list, juce::AudioFormatManager& formatManager,
                                   juce::int64 position)
{
    // Dropped first, so a failed open leaves no reader behind from an earlier list.
    reader = nullptr;
    clone = WaveCutList::cloneWithOwnSources (list, formatManager);

    if (! clone.has_value() || clone->empty())
        return false;

    reader = WaveCutListReader::create();
    reader->setCutList (*clone);
    reader->setPosition (position);
    return true;
}

juce::String WaveCutListBlockReader::readBlocks (AsyncProgressWorker& worker, juce::int64 numFrames,
                                                 const BlockFunction& onBlock)
{
    jassert (reader != nullptr);

    const auto numChannels = getNumChannels();
    // Sized to the first block: numFrames 1000 gives 1000 frames, 100000 gives blockFrames, and 0
    // still gives one frame.
    juce::AudioBuffer<float> buffer (numChannels,
                                     (int) juce::jlimit ((juce::int64) 1, (juce::int64) blockFrames, numFrames));

    for (juce::int64 done = 0; done < numFrames;)
    {
        if (worker.threadShouldExit())
            return WaveWorkerResult::canceled();

        // The last block is shorter: 40000 frames are read as 16384, 16384 and 7232.
        const auto n = (int) juce::jmin ((juce::int64) blockFrames, numFrames - done);

        if (! reader->read (buffer.getArrayOfWritePointers(), numChannels, n))
            return WaveWorkerResult::readFailed();

        if (auto failure = onBlock (buffer, n, done); failure.isNotEmpty())
            return failure;

        done += n;
        worker.setProgress ((double) done / (double) numFrames);
    }

    return {};
}
