/*
 * Default job runner: each method launches the matching worker behind the progress dialog and, in
 * the worker's completion callback, turns the finished worker into an Outcome for the caller.
 * outcomeOf fills the shared result text and cancelled flag, and each method then adds its job's
 * own payload. A null worker yields the generic unexpected-error text. The completion is called
 * only if it is not empty.
 */
#include "editor/WaveDocumentJobRunnerImpl.h"

#include "editor/WaveCutListCreateRampedWorker.h"
#include "editor/WaveCutListPeakDetectWorker.h"
#include "editor/WaveCutListRenderWorker.h"
#include "editor/WaveSourceFileCreateTempCopyWorker.h"

std::unique_ptr<WaveDocumentJobRunner> WaveDocumentJobRunner::createDefault()
{
    return std::make_unique<WaveDocumentJobRunnerImpl>();
}

namespace
{
/** The common part of every outcome: the result text, and whether the user cancelled the job. */
template <typename OutcomeType>
OutcomeType outcomeOf (const AsyncProgressWorker* worker)
{
    OutcomeType outcome;

    if (worker == nullptr)
    {
        // Without a worker there is nothing to ask, so cancelled stays false.
        outcome.result = AsyncProgressWorker::unexpectedErrorText();
        return outcome;
    }

    outcome.result = worker->getResult();
    // Cancelled only when the job failed and its thread had been asked to stop; a job that
    // finished despite a stop request counts as a success.
    outcome.cancelled = ! outcome.succeeded() && worker->threadShouldExit();
    return outcome;
}
} // namespace

void WaveDocumentJobRunnerImpl::createTempCopy (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source,
                                                const juce::String& message, Completion<TempCopyOutcome> onFinished)
{
    WaveSourceFileCreateTempCopyWorker::launch (formatManager, std::move (source), message,
        [onFinished = std::move (onFinished)] (WaveSourceFileCreateTempCopyWorker::Ptr worker)
        {
            auto outcome = outcomeOf<TempCopyOutcome> (worker.get());

            // The temporary source is taken only from a worker that succeeded.
            if (worker != nullptr && outcome.succeeded())
                outcome.tempSource = worker->getTempSource();

            if (onFinished)
                onFinished (outcome);
        });
}

void WaveDocumentJobRunnerImpl::detectPeak (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                            juce::Range<juce::int64> range, const juce::String& message,
                                            Completion<PeakOutcome> onFinished)
{
    WaveCutListPeakDetectWorker::launch (formatManager, cutList, range, message,
        [onFinished = std::move (onFinished)] (WaveCutListPeakDetectWorker::Ptr worker)
        {
            auto outcome = outcomeOf<PeakOutcome> (worker.get());

            // The peak is copied even from a failed or cancelled worker, unlike the other
            // payloads.
            if (worker != nullptr)
                outcome.peak = worker->getPeak();

            if (onFinished)
                onFinished (outcome);
        });
}

void WaveDocumentJobRunnerImpl::createRamped (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                              juce::Range<juce::int64> range, float startGain, float endGain,
                                              const juce::String& message, Completion<RampOutcome> onFinished)
{
    WaveCutListCreateRampedWorker::launch (formatManager, cutList, range, startGain, endGain, message,
        [onFinished = std::move (onFinished)] (WaveCutListCreateRampedWorker::Ptr worker)
        {
            auto outcome = outcomeOf<RampOutcome> (worker.get());

            // The ramped list is taken only on success; otherwise resultList stays empty.
            if (worker != nullptr && outcome.succeeded())
                outcome.resultList = worker->getResultList();

            if (onFinished)
                onFinished (outcome);
        });
}

void WaveDocumentJobRunnerImpl::render (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                        const juce::Array<juce::File>& targets,
                                        const std::vector<WaveTargetFormat>& targetFormats, const juce::String& message,
                                        Completion<RenderOutcome> onFinished, const juce::File& originalFile)
{
    // The worker takes path strings, so each File is given as its full path name.
    juce::StringArray paths;

    for (auto& target : targets)
        paths.add (target.getFullPathName());

    WaveCutListRenderWorker::launch (formatManager, cutList, paths, targetFormats, message,
        [onFinished = std::move (onFinished)] (WaveCutListRenderWorker::Ptr worker)
        {
            // Rendering has no payload beyond the shared outcome.
            if (onFinished)
                onFinished (outcomeOf<RenderOutcome> (worker.get()));
        },
        originalFile);
}

