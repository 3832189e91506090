/*
 * Measures the largest absolute sample over all channels in a range of a cut list, as a job behind
 * a progress dialog. launch builds the job and hands it to AsyncProgressDialog. process runs
 * later: it checks the range against the list's total length, opens a block reader at the range
 * start, and folds each block's peak into peak. The callback reads that value from the finished
 * job.
 */
#include "editor/WaveCutListPeakDetectWorker.h"
#include "editor/WaveCutListBlockReader.h"
#include "editor/WaveWorkerResult.h"

WaveCutListPeakDetectWorker::WaveCutListPeakDetectWorker (juce::AudioFormatManager& manager, const WaveCutList& list,
                                                          juce::Range<juce::int64> rangeToMeasure)
    : AsyncProgressWorker ("WaveCutListPeakDetect"),
      formatManager (&manager),
      cutList (list),
      range (rangeToMeasure)
{
}

WaveCutListPeakDetectWorker::~WaveCutListPeakDetectWorker() = default;

juce::Component::SafePointer<AsyncProgressDialog>
WaveCutListPeakDetectWorker::launch (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                     juce::Range<juce::int64> range, const juce::String& message, Callback onFinished)
{
    Ptr job (new WaveCutListPeakDetectWorker (formatManager, cutList, range));
    return AsyncProgressDialog::launchJob<WaveCutListPeakDetectWorker> (std::move (job), message, std::move (onFinished));
}

juce::String WaveCutListPeakDetectWorker::process()
{
    // Reset first, so a rejected run reports 0 and a failed read reports the blocks measured
    // before the failure.
    peak = 0.0f;

    if (cutList.empty() || formatManager == nullptr || range.getStart() < 0
        || range.getEnd() > WaveCutList::getTotalLength (cutList))
        return WaveWorkerResult::invalidParameter();

    WaveCutListBlockReader blocks;

    if (! blocks.open (cutList, *formatManager, range.getStart()))
        return WaveWorkerResult::readFailed();

    const auto failure = blocks.readBlocks (*this, range.getLength(), [this] (juce::AudioBuffer<float>& buffer, int n, juce::int64)
    {
        auto blockPeak = 0.0f;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), n);
            // The extremes give the block's peak: for example, -0.8 and 0.5 give 0.8.
            blockPeak = juce::jmax (blockPeak, std::abs (r.getStart()), std::abs (r.getEnd()));
        }

        peak = juce::jmax (peak, blockPeak);
        return juce::String();
    });

    if (failure.isNotEmpty())
        return failure;

    setProgress (1.0);
    return {};
}
