/*
 * Tests the worker that finds the largest absolute sample over a range of edit positions in a cut
 * list, across segments and all channels. makeSource writes a stereo float WAV that is silent
 * apart from the listed samples and opens it as a source. run builds a worker on a list and range
 * and hands it back from runJob so its result text, peak, progress and thread name can be checked.
 * The tests cover peaks across block and segment boundaries, bad input, failed reads and
 * cancellation.
 */
#include "editor/WaveCutListPeakDetectWorker.h"
#include "WaveWorkerTestSupport.h"
#include "WaveCutListTestSupport.h"

using namespace worker_test;
using testing_support::runJob;

namespace
{
class PeakDetectWorkerTest : public WorkerTest
{
protected:
    /** A stereo float source: silence except the given values at the given frames. */
    WaveSourceFile::Ptr makeSource (const juce::String& name, int frames,
                                    std::initializer_list<std::tuple<int, int, float>> values)
    {
        // The buffer is cleared so that only the listed values are non-zero, and each expected
        // peak comes only from them.
        juce::AudioBuffer<float> buffer (2, frames);
        buffer.clear();

        // Each tuple is channel, frame, value, and the frame must lie below frames.
        for (auto [channel, frame, value] : values)
            buffer.setSample (channel, frame, value);

        const auto file = work[name];
        // A failed write only marks the test as failed, so create may then return null; the
        // callers check for that.
        EXPECT_TRUE (writeFloatWav (file, buffer));
        return WaveSourceFile::create (manager, { file }, false);
    }

    WaveCutListPeakDetectWorker::Ptr run (const WaveCutList& list, juce::Range<juce::int64> range)
    {
        return runJob (WaveCutListPeakDetectWorker::Ptr (new WaveCutListPeakDetectWorker (manager, list, range)),
                       "Detecting...");
    }
};
} // namespace

TEST_F (PeakDetectWorkerTest, PeakIsTheLargestAbsoluteSampleOfTheRangeOverAllChannels)
{
    // Values on both sides of block boundaries (16384) and of the segment boundary.
    auto a = makeSource ("a.wav", 40000, { { 0, 100, 0.5f }, { 1, 16384, -0.75f }, { 0, 39999, 0.9f } });
    // b's -0.95 sits at b's frame 0, which is edit position 30000 because a's segment is 30000
    // frames long.
    auto b = makeSource ("b.wav", 20000, { { 1, 0, -0.95f }, { 0, 5, 0.25f } });
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    WaveCutList list;
    list.push_back ({ a, 0, 30000 });   // holds 0.5 and -0.75, not 0.9
    list.push_back ({ b, 0, 20000 });   // -0.95 at edit position 30000

    struct Case { juce::int64 start, end; float peak; };
    // Ranges are half-open: { 0, 16384 } stops before frame 16384. { 29000, 30001 } reaches edit
    // 30000, which is b's frame 0 (-0.95). { 30001, 50000 } covers b's frames 1 to 19999, so only
    // the 0.25 at b's frame 5 counts.
    const Case cases[] = {
        { 0, 30000, 0.75f },     // -0.75 and 0.5
        { 0, 16384, 0.5f },      // the -0.75 is the first frame of the next block
        { 16384, 16385, 0.75f },
        { 200, 16000, 0.0f },    // silence
        { 29000, 30001, 0.95f }, // across the segment boundary
        { 30001, 50000, 0.25f },
        { 1000, 1000, 0.0f },    // empty range
    };

    for (const auto& c : cases)
    {
        auto job = run (list, { c.start, c.end });
        ASSERT_NE (job, nullptr);
        // An empty result string means success, and the streamed range names the failing case.
        EXPECT_EQ (job->getResult(), "") << c.start << ".." << c.end;
        EXPECT_FALSE (job->threadShouldExit());
        EXPECT_EQ (job->getPeak(), c.peak) << c.start << ".." << c.end;
        EXPECT_EQ (job->getProgress(), 1.0);
        EXPECT_EQ (job->getThreadName(), "WaveCutListPeakDetect");
    }
}

TEST_F (PeakDetectWorkerTest, BadInputFailsWithItsText)
{
    auto a = makeSource ("a.wav", 1000, { { 0, 10, 0.5f } });
    const auto list = wholeSource (a);

    // The three cases are an empty cut list, an end one past the 1000 frames, and a negative
    // start.
    EXPECT_EQ (run ({}, { 0, 10 })->getResult(), "invalid parameter");
    EXPECT_EQ (run (list, { 0, 1001 })->getResult(), "invalid parameter");
    EXPECT_EQ (run (list, { -1, 10 })->getResult(), "invalid parameter");

    // Files that vanished after the source was opened.
    auto gone = makeSource ("gone.wav", 1000, { { 0, 10, 0.5f } });
    // The file is deleted after the source was opened, so the source exists but its read fails.
    work["gone.wav"].deleteFile();
    EXPECT_EQ (run (wholeSource (gone), { 0, 1000 })->getResult(), "read failed");

    // A read that fails part-way.
    manager.registerFormat (new cut_list_test::SignalFormat(), false);
    // The format is registered before create so the manager can open the .sig file.
    auto failing = WaveSourceFile::create (manager, { cut_list_test::writeSignalFile (work["f.sig"], 1, 50000, 1, { 20000, 20010 }) }, false);
    ASSERT_NE (failing, nullptr);
    auto job = run (wholeSource (failing), { 0, 50000 });
    EXPECT_EQ (job->getResult(), "read failed");
}

TEST_F (PeakDetectWorkerTest, CancelStopsBeforeTheNextBlock)
{
    auto gate = WaveSourceFile::create (manager, { GateFormat::write (work["g.gate"], 2, 100000, 40000) }, false);
    ASSERT_NE (gate, nullptr);

    testing_support::JobCompletion<WaveCutListPeakDetectWorker> completion;
    // The worker is launched through AsyncProgressDialog instead of runJob so that the test can
    // cancel it while it runs.
    WaveCutListPeakDetectWorker::Ptr running (new WaveCutListPeakDetectWorker (manager, wholeSource (gate), { 0, 100000 }));
    auto dialog = AsyncProgressDialog::launchJob (running, "Detecting...", completion.callback());
    // The test waits until the reader reaches the gate, so the cancel lands while the job is
    // mid-range.
    ASSERT_TRUE (testing_support::pumpUntil ([] { return GateFormat::gateReached().load(); }));
    cancelJob (dialog, *running);
    // The test drops its own reference, and completion.wait() then hands the finished job back.
    running = nullptr;

    auto job = completion.wait();
    ASSERT_NE (job, nullptr);
    EXPECT_EQ (job->getResult(), "canceled");
    EXPECT_TRUE (job->threadShouldExit());
    EXPECT_EQ (job->getPeak(), 0.25f);   // what was measured before the cancel
    // The completion callback fires exactly once, even though the job was canceled.
    EXPECT_EQ (completion.getNumCalls(), 1);
}
