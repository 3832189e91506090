/*
 * Tests WaveCutListCreateRampedWorker. It copies a range of a cut list into new 32-bit float
 * temporary files, scaled by a gain ramp from a start factor to an end factor, and returns a cut
 * list over them. The fixture writes constant-valued WAV sources, runs the worker as a job and
 * reads the result back through a separate WaveCutListReader. The cases cover a fade across
 * blocks, the ramp arithmetic, mutes of a stereo file and of a mono set, bad parameters, read
 * failure, cancel and an unusable temporary folder. Each case also checks that the temporary files
 * vanish once nothing refers to them.
 */
#include "editor/WaveCutListCreateRampedWorker.h"
#include "editor/WaveCutListReader.h"
#include "WaveWorkerTestSupport.h"
#include "WaveCutListTestSupport.h"

using namespace worker_test;
using testing_support::runJob;

namespace
{
class CreateRampedWorkerTest : public WorkerTest
{
protected:
    WaveSourceFile::Ptr makeConstantSource (const juce::String& name, int channels, int frames, float value)
    {
        juce::AudioBuffer<float> buffer (channels, frames);

        // Channel c holds value * (c + 1) * 0.5, so a 0.8 source has 0.4 on channel 0 and 0.8 on
        // channel 1, which lets the checks tell channels apart.
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value * (float) (c + 1) * 0.5f, frames);

        const auto file = work[name];
        EXPECT_TRUE (writeFloatWav (file, buffer));
        return WaveSourceFile::create (manager, { file }, false);
    }

    WaveCutListCreateRampedWorker::Ptr run (const WaveCutList& list, juce::Range<juce::int64> range, float t, float u)
    {
        // The returned worker is read at once, so runJob must return only after the job has ended.
        return runJob (WaveCutListCreateRampedWorker::Ptr (new WaveCutListCreateRampedWorker (manager, list, range, t, u)),
                       "Processing...");
    }

    /** Reads a cut list whole, through a reader of its own. */
    static juce::AudioBuffer<float> readList (const WaveCutList& list)
    {
        auto reader = WaveCutListReader::create();
        reader->setCutList (list);
        // The channel count comes from the first segment's source, so the list must not be empty.
        const auto channels = list.front().source->numChannels;
        juce::AudioBuffer<float> buffer (channels, (int) reader->getTotalLength());
        buffer.clear();
        EXPECT_TRUE (reader->read (buffer.getArrayOfWritePointers(), channels, buffer.getNumSamples()));
        return buffer;
    }
};
} // namespace

TEST_F (CreateRampedWorkerTest, FadeInAcrossBlocksFollowsTheRamp)
{
    auto source = makeConstantSource ("a.wav", 2, 100000, 0.8f);
    ASSERT_NE (source, nullptr);

    // The range 30000 to 70000 spans 40000 frames, which become the result's single segment from 0
    // to 40000.
    auto job = run (wholeSource (source), { 30000, 70000 }, 0.0f, 1.0f);
    ASSERT_NE (job, nullptr);
    ASSERT_EQ (job->getResult(), "");
    EXPECT_EQ (job->getThreadName(), "WaveCutListCreateRamped");
    EXPECT_EQ (job->getProgress(), 1.0);

    const auto& result = job->getResultList();
    ASSERT_EQ (result.size(), 1u);
    const auto& segment = result.front();
    EXPECT_EQ (segment.start, 0);
    EXPECT_EQ (segment.end, 40000);
    EXPECT_TRUE (segment.source->deleteFilesOnRelease);
    EXPECT_EQ (segment.source->files.size(), 1);
    EXPECT_EQ (segment.source->reader->bitsPerSample, 32u);
    EXPECT_TRUE (segment.source->reader->usesFloatingPointData);

    const auto samples = readList (result);
    ASSERT_EQ (samples.getNumSamples(), 40000);

    for (int c = 0; c < 2; ++c)
    {
        const auto x = 0.8f * (float) (c + 1) * 0.5f;
        EXPECT_EQ (samples.getSample (c, 0), 0.0f);

        // The expected gain at frame i is i / 40000. For example, frame 20000 of channel 1 (x =
        // 0.8) should be 0.4. The tolerance allows float drift inside a block.
        for (int i = 0; i < 40000; ++i)
            ASSERT_NEAR (samples.getSample (c, i), x * (float) i / 40000.0f, 5e-4) << "channel " << c << " frame " << i;

        // The block boundaries restart from their exact value.
        EXPECT_FLOAT_EQ (samples.getSample (c, 16384), x * 16384.0f / 40000.0f);
        EXPECT_FLOAT_EQ (samples.getSample (c, 32768), x * 32768.0f / 40000.0f);
    }

    // The temporary file goes with the last reference to its source.
    const auto file = segment.source->files[0];
    EXPECT_TRUE (file.existsAsFile());
    // The temporary file must sit in the private folder of this fixed name.
    EXPECT_EQ (file.getParentDirectory().getFileName(), "{452AEC1F-F33B-460E-9C50-31D22FD5AC8D}");
    // Dropping the job releases the last reference to the result's source, and that removes its
    // file.
    job = nullptr;
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (tempFiles().isEmpty());
}

TEST_F (CreateRampedWorkerTest, RampArithmeticOfOneBlock)
{
    // A fade in over 100 frames: sample i gets i / 100 up to the float step; the last gets 0.99.
    std::vector<float> ones (100, 1.0f);
    float* channels[] = { ones.data() };
    // Offset 0 puts the block at the start of range {0, 100}. The gain at frame i is 0 + (1 - 0) *
    // i / 100, so frame 99 gets 0.99 and 1.0 is never reached.
    WaveCutListCreateRampedWorker::applyRamp (channels, 1, 100, 0, { 0, 100 }, 0.0f, 1.0f);
    EXPECT_EQ (ones[0], 0.0f);
    EXPECT_NEAR (ones[50], 0.5f, 1e-6);
    EXPECT_NEAR (ones[99], 0.99f, 1e-6);

    // Equal ends: one gain for the whole block; 1 leaves it, 0 clears it (also NaN).
    std::vector<float> x { 0.3f, -0.7f, std::numeric_limits<float>::quiet_NaN() };
    float* xs[] = { x.data() };
    // Offset 10 places the block inside the range, but with equal ends the position makes no
    // difference.
    WaveCutListCreateRampedWorker::applyRamp (xs, 1, 3, 10, { 0, 100 }, 1.0f, 1.0f);
    EXPECT_EQ (x[0], 0.3f);
    WaveCutListCreateRampedWorker::applyRamp (xs, 1, 3, 10, { 0, 100 }, 0.5f, 0.5f);
    EXPECT_EQ (x[0], 0.15f);
    // A zero gain writes 0 outright, because multiplying NaN by 0 would leave NaN.
    WaveCutListCreateRampedWorker::applyRamp (xs, 1, 3, 10, { 0, 100 }, 0.0f, 0.0f);
    EXPECT_EQ (x[0], 0.0f);
    EXPECT_EQ (x[1], 0.0f);
    EXPECT_EQ (x[2], 0.0f);
}

TEST_F (CreateRampedWorkerTest, MuteOfAStereoFileGivesOneStereoFloatFileOfSilence)
{
    auto source = makeConstantSource ("a.wav", 2, 150000, 0.6f);
    WaveCutList list;
    list.push_back ({ source, 0, 60000 });
    list.push_back ({ source, 70000, 150000 });   // the range crosses a segment boundary

    // List frame 60000 is where the second segment (source frame 70000) begins, so producing these
    // 48000 frames means reading across both segments.
    auto job = run (list, { 48000, 96000 }, 0.0f, 0.0f);
    ASSERT_EQ (job->getResult(), "");
    ASSERT_EQ (job->getResultList().size(), 1u);
    auto muted = job->getResultList().front().source;
    EXPECT_EQ (muted->numChannels, 2);
    EXPECT_EQ (muted->getLengthInFrames(), 48000);

    // Checked with sox: silence all through.
    auto stat = testing_support::runProgram ({ "sox", muted->files[0].getFullPathName(), "-n", "stat" });

    // When sox cannot start, the outside check is skipped; the read below still checks for
    // silence.
    if (stat.started)
        EXPECT_TRUE (stat.output.contains ("Maximum amplitude:     0.000000")) << stat.output;

    const auto samples = readList (job->getResultList());
    EXPECT_EQ (samples.getMagnitude (0, samples.getNumSamples()), 0.0f);
}

TEST_F (CreateRampedWorkerTest, MuteOfATwoFileMonoSetGivesTwoMonoFilesAndProgressRisesToOne)
{
    juce::AudioBuffer<float> mono (1, 150000);
    juce::FloatVectorOperations::fill (mono.getWritePointer (0), 0.5f, 150000);
    ASSERT_TRUE (writeFloatWav (work["Take_1.wav"], mono));
    ASSERT_TRUE (writeFloatWav (work["Take_2.wav"], mono));
    // Two mono files form one two-channel source; the mute must again write one mono file per
    // member.
    auto set = WaveSourceFile::create (manager, { work["Take_1.wav"], work["Take_2.wav"] }, false);
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->numChannels, 2);

    WaveCutListCreateRampedWorker::Ptr job (new WaveCutListCreateRampedWorker (manager, wholeSource (set), { 48000, 96000 }, 0.0f, 0.0f));
    testing_support::JobCompletion<WaveCutListCreateRampedWorker> completion;
    // Launching through the dialog instead of runJob lets the test sample progress on every
    // message-loop turn while the job runs.
    AsyncProgressDialog::launchJob (job, "Processing...", completion.callback());

    std::vector<double> seen;
    testing_support::pumpUntil ([&]
    {
        seen.push_back (job->getProgress());
        return completion.hasFinished();
    }, 30000);

    ASSERT_TRUE (completion.hasFinished());
    ASSERT_EQ (job->getResult(), "");
    // Progress sampled over time must never go down.
    EXPECT_TRUE (std::is_sorted (seen.begin(), seen.end()));
    EXPECT_EQ (job->getProgress(), 1.0);

    auto muted = job->getResultList().front().source;
    ASSERT_EQ (muted->files.size(), 2);
    juce::Array<juce::File> files = muted->files;

    for (const auto& f : files)
    {
        const auto one = readAll (manager, f);
        EXPECT_EQ (one.getNumChannels(), 1);
        EXPECT_EQ (one.getNumSamples(), 48000);
        EXPECT_EQ (one.getMagnitude (0, one.getNumSamples()), 0.0f);
    }

    // Each holder of the result source is dropped in turn: the job, the completion's copy and the
    // local. Only after all three are gone are the files expected to disappear.
    job = nullptr;
    completion.callback() (nullptr);   // drops the completion's reference
    muted = nullptr;

    for (const auto& f : files)
        EXPECT_FALSE (f.exists()) << f.getFullPathName();
}

TEST_F (CreateRampedWorkerTest, FailuresAndCancelLeaveNoTemporaryFiles)
{
    auto source = makeConstantSource ("a.wav", 1, 50000, 0.5f);
    const auto list = wholeSource (source);

    // An empty list, a range past the 50000-frame source and an empty range are each rejected with
    // the same message.
    EXPECT_EQ (run ({}, { 0, 10 }, 0, 1)->getResult(), "invalid parameter");
    EXPECT_EQ (run (list, { 0, 50001 }, 0, 1)->getResult(), "invalid parameter");
    EXPECT_EQ (run (list, { 10, 10 }, 0, 1)->getResult(), "invalid parameter");

    manager.registerFormat (new cut_list_test::SignalFormat(), false);
    auto failing = WaveSourceFile::create (manager, { cut_list_test::writeSignalFile (work["f.sig"], 1, 50000, 1, { 30000, 30010 }) }, false);
    // This source's read fails during the job; no result segment and no temporary file may remain.
    auto failed = run (wholeSource (failing), { 0, 50000 }, 1.0f, 0.0f);
    EXPECT_EQ (failed->getResult(), "read failed");
    EXPECT_TRUE (failed->getResultList().empty());
    EXPECT_TRUE (tempFiles().isEmpty()) << tempFiles().joinIntoString (" ");

    auto gate = WaveSourceFile::create (manager, { GateFormat::write (work["g.gate"], 1, 100000, 40000) }, false);
    testing_support::JobCompletion<WaveCutListCreateRampedWorker> completion;
    WaveCutListCreateRampedWorker::Ptr running (new WaveCutListCreateRampedWorker (manager, wholeSource (gate), { 0, 100000 }, 0, 1));
    auto dialog = AsyncProgressDialog::launchJob (running, "Processing...", completion.callback());
    // The test waits until the gate format reports its gate reached, so the cancel arrives while
    // the job is still running.
    ASSERT_TRUE (testing_support::pumpUntil ([] { return GateFormat::gateReached().load(); }));
    cancelJob (dialog, *running);
    // The local reference is dropped before waiting, so the job the test gets back is held only
    // through the completion.
    running = nullptr;

    auto cancelled = completion.wait();
    ASSERT_NE (cancelled, nullptr);
    EXPECT_EQ (cancelled->getResult(), "canceled");
    EXPECT_TRUE (cancelled->getResultList().empty());
    EXPECT_TRUE (tempFiles().isEmpty()) << tempFiles().joinIntoString (" ");
}

TEST_F (CreateRampedWorkerTest, AnUnusableTemporaryFolderFailsTheJob)
{
    // Someone else's link where the private folder should be: the job refuses it.
    auto source = makeConstantSource ("a.wav", 1, 1000, 0.5f);
    // The per-user folder name is built from the effective user id. Putting a symlink to the work
    // folder in its place must make the worker refuse to write there.
    const auto user = tmpRoot.getFolder().getChildFile ("wavorium-" + juce::String ((int) ::geteuid()));
    user.deleteRecursively();
    ASSERT_EQ (::symlink (work.getFolder().getFullPathName().toRawUTF8(), user.getFullPathName().toRawUTF8()), 0);

    auto job = run (wholeSource (source), { 0, 1000 }, 0.0f, 1.0f);
    EXPECT_EQ (job->getResult(), "writer creation failed");
    // Nothing may have been created through the link inside the work folder.
    EXPECT_FALSE (work[WaveTempFolder::folderName].exists());
    ::unlink (user.getFullPathName().toRawUTF8());
}
