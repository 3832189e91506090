#include "editor/WaveCutListPeakDetectWorker.h"
#include "editor/WaveCutListReader.h"
#include "editor/WaveWorkerResult.h"

namespace
{
constexpr int blockFrames = 16384;
}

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
    peak = 0.0f;

    if (cutList.empty() || formatManager == nullptr || range.getStart() < 0
        || range.getEnd() > WaveCutList::getTotalLength (cutList))
        return WaveWorkerResult::invalidParameter();

    auto clone = WaveCutList::cloneWithOwnSources (cutList, *formatManager);

    if (! clone.has_value() || clone->empty())
        return WaveWorkerResult::readFailed();

    auto reader = WaveCutListReader::create();
    reader->setCutList (*clone);
    reader->setPosition (range.getStart());

    const auto numChannels = clone->front().source->numChannels;
    const auto total = range.getLength();
    juce::AudioBuffer<float> buffer (numChannels, (int) juce::jlimit ((juce::int64) 1, (juce::int64) blockFrames, total));

    for (juce::int64 done = 0; done < total;)
    {
        if (threadShouldExit())
            return WaveWorkerResult::canceled();

        const auto n = (int) juce::jmin ((juce::int64) blockFrames, total - done);

        if (! reader->read (buffer.getArrayOfWritePointers(), numChannels, n))
            return WaveWorkerResult::readFailed();

        auto blockPeak = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto r = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (c), n);
            blockPeak = juce::jmax (blockPeak, std::abs (r.getStart()), std::abs (r.getEnd()));
        }

        peak = juce::jmax (peak, blockPeak);
        done += n;
        setProgress ((double) done / (double) total);
    }

    setProgress (1.0);
    return {};
}
