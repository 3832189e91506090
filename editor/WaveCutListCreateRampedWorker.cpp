/*
 * Renders a gain ramp over part of a cut list into a new temporary source on a worker thread.
 * launch builds the job and hands it to the progress dialog. process checks the range, reads it
 * block by block through WaveCutListBlockReader, multiplies each block in place with applyRamp and
 * writes it to a temporary file. That file's source becomes the single segment of the result list.
 */
#include "editor/WaveCutListCreateRampedWorker.h"
#include "editor/WaveCutListBlockReader.h"
#include "editor/WaveTempFileWriter.h"
#include "editor/WaveWorkerResult.h"

WaveCutListCreateRampedWorker::WaveCutListCreateRampedWorker (juce::AudioFormatManager& manager,
                                                              const WaveCutList& list,
                                                              juce::Range<juce::int64> rangeToProcess,
                                                              float gainAtStart, float gainAtEnd)
    : AsyncProgressWorker ("WaveCutListCreateRamped"),
      formatManager (&manager),
      cutList (list),
      range (rangeToProcess),
      startGain (gainAtStart),
      endGain (gainAtEnd)
{
}

WaveCutListCreateRampedWorker::~WaveCutListCreateRampedWorker() = default;

juce::Component::SafePointer<AsyncProgressDialog>
WaveCutListCreateRampedWorker::launch (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                       juce::Range<juce::int64> range, float startGain, float endGain,
                                       const juce::String& message, Callback onFinished)
{
    Ptr job (new WaveCutListCreateRampedWorker (formatManager, cutList, range, startGain, endGain));
    return AsyncProgressDialog::launchJob<WaveCutListCreateRampedWorker> (std::move (job), message,
                                                                           std::move (onFinished));
}

void WaveCutListCreateRampedWorker::applyRamp (float* const* channels, int numChannels, int numFrames, juce::int64 p,
                                               juce::Range<juce::int64> r, float gainAtStart, float gainAtEnd) noexcept
{
    const auto s = r.getStart();
    const auto length = (double) r.getLength();
    const auto difference = (double) gainAtEnd - (double) gainAtStart;
    // Gains at the block's first frame and at the frame just after it, interpolated in double over
    // the range: for range [1000, 2000), gains 0 to 1 and a block of 250 frames at p = 1500, t =
    // 0.5 and u = 0.75.
    const auto t = (float) ((double) gainAtStart + (double) (p - s) * difference / length);
    const auto u = (float) ((double) gainAtStart + (double) (p + numFrames - s) * difference / length);

    // A constant gain, as for mute or normalize, skips the per-sample loop; a zero-frame block
    // also lands here, since both ends then come from the same value.
    if (t == u)
    {
        if (t == 1.0f)
            return;

        for (int c = 0; c < numChannels; ++c)
        {
            if (t == 0.0f)
                juce::FloatVectorOperations::clear (channels[c], numFrames);
            else
                juce::FloatVectorOperations::multiply (channels[c], t, numFrames);
        }

        return;
    }

    const auto step = (u - t) / (float) numFrames;

    for (int c = 0; c < numChannels; ++c)
    {
        auto* x = channels[c];
        auto gain = t;

        // The last frame gets t + (n - 1) * step, one step short of u; the next block starts from
        // its own freshly computed t, so float drift does not carry across blocks.
        for (int i = 0; i < numFrames; ++i)
        {
            x[i] *= gain;
            gain += step;
        }
    }
}

juce::String WaveCutListCreateRampedWorker::process()
{
    resultList.clear();

    // Rejected before any file is made: the range must be non-empty and lie inside [0, total
    // length).
    if (cutList.empty() || formatManager == nullptr || range.isEmpty() || range.getStart() < 0
        || range.getEnd() > WaveCutList::getTotalLength (cutList))
        return WaveWorkerResult::invalidParameter();

    WaveCutListBlockReader blocks;

    if (! blocks.open (cutList, *formatManager, range.getStart()))
        return WaveWorkerResult::readFailed();

    const auto& first = blocks.getFirstSource();
    const auto numChannels = first.numChannels;
    const auto total = range.getLength();

    WaveTempFileWriter writer;

    if (! writer.open (first.files.size(), first.sampleRate, numChannels))
        return WaveWorkerResult::writerCreationFailed();

    const auto failure = blocks.readBlocks (*this, total, [&] (juce::AudioBuffer<float>& buffer, int n, juce::int64 done)
    {
        // range.getStart() + done puts the block in list coordinates, which applyRamp measures
        // from the range start.
        applyRamp (buffer.getArrayOfWritePointers(), numChannels, n, range.getStart() + done, range, startGain, endGain);
        return writer.write (buffer.getArrayOfReadPointers(), n) ? juce::String() : WaveWorkerResult::writeFailed();
    });

    if (failure.isNotEmpty())
        return failure;

    if (! writer.close())
        return WaveWorkerResult::writeFailed();

    auto ramped = writer.createSource (*formatManager, total);

    if (ramped == nullptr)
        return WaveWorkerResult::fileCreationFailed();

    // One segment from frame 0 to total over the new source, so its length equals the range's.
    resultList.push_back ({ ramped, 0, total });
    return {};
}
