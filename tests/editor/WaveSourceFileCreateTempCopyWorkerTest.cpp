#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "WaveWorkerTestSupport.h"

using namespace worker_test;
using testing_support::runJob;

namespace
{
class TempCopyWorkerTest : public WorkerTest
{
protected:
    WaveSourceFileCreateTempCopyWorker::Ptr run (WaveSourceFile::Ptr source)
    {
        return runJob (WaveSourceFileCreateTempCopyWorker::Ptr (new WaveSourceFileCreateTempCopyWorker (manager, source)),
                       "Copying...");
    }

    static juce::AudioBuffer<float> readSource (WaveSourceFile& source)
    {
        juce::AudioBuffer<float> buffer (source.numChannels, (int) source.getLengthInFrames());
        EXPECT_TRUE (source.read (buffer.getArrayOfWritePointers(), source.numChannels, 0, buffer.getNumSamples()));
        return buffer;
    }

    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        for (int c = 0; c < a.getNumChannels(); ++c)
            if (memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
};
} // namespace

TEST_F (TempCopyWorkerTest, CopyOfAStereoFileIsOneStereoFloatFileWithTheSameSamples)
{
    // Long enough for several blocks, with a short last one.
    ASSERT_TRUE (writeIntWav (work["a.wav"], makeIntSignal (2, 16384 * 3 + 17, 24, 1), 24, 44100.0));
    auto source = WaveSourceFile::create (manager, { work["a.wav"] }, false);
    ASSERT_NE (source, nullptr);

    auto job = run (source);
    ASSERT_NE (job, nullptr);
    ASSERT_EQ (job->getResult(), "");
    EXPECT_EQ (job->getThreadName(), "WaveSourceFileCreateTempCopy");
    EXPECT_EQ (job->getProgress(), 1.0);

    auto copy = job->getTempSource();
    ASSERT_NE (copy, nullptr);
    EXPECT_TRUE (copy->deleteFilesOnRelease);
    ASSERT_EQ (copy->files.size(), 1);
    EXPECT_EQ (copy->numChannels, 2);
    EXPECT_EQ (copy->sampleRate, 44100.0);
    EXPECT_EQ (copy->reader->bitsPerSample, 32u);
    EXPECT_TRUE (copy->reader->usesFloatingPointData);
    EXPECT_TRUE (sameSamples (readSource (*copy), readSource (*source)));

    // The copy is a WAV file that another program reads as 32-bit float.
    auto info = testing_support::runProgram ({ "soxi", copy->files[0].getFullPathName() });
    if (info.started)
        EXPECT_TRUE (info.output.contains ("32-bit Floating Point PCM")) << info.output;

    const auto file = copy->files[0];
    job = nullptr;
    copy = nullptr;
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (source->files[0].existsAsFile());
}

TEST_F (TempCopyWorkerTest, CopyOfATwoFileMonoSetIsTwoMonoFloatFiles)
{
    ASSERT_TRUE (writeIntWav (work["Take_1.wav"], makeIntSignal (1, 20000, 16, 2), 16));
    ASSERT_TRUE (writeIntWav (work["Take_2.wav"], makeIntSignal (1, 20000, 16, 3), 16));
    auto set = WaveSourceFile::create (manager, { work["Take_1.wav"], work["Take_2.wav"] }, false);
    ASSERT_NE (set, nullptr);

    auto job = run (set);
    ASSERT_EQ (job->getResult(), "");
    auto copy = job->getTempSource();
    ASSERT_EQ (copy->files.size(), 2);
    EXPECT_EQ (copy->numChannels, 2);

    for (const auto& f : copy->files)
    {
        std::unique_ptr<juce::AudioFormatReader> r (manager.createReaderFor (f));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->numChannels, 1u);
        EXPECT_EQ (r->bitsPerSample, 32u);
        EXPECT_TRUE (r->usesFloatingPointData);
    }

    EXPECT_TRUE (sameSamples (readSource (*copy), readSource (*set)));
}

TEST_F (TempCopyWorkerTest, FailuresAndCancelLeaveNoTemporaryFiles)
{
    EXPECT_EQ (run (nullptr)->getResult(), "invalid parameter");

    ASSERT_TRUE (writeIntWav (work["gone.wav"], makeIntSignal (1, 1000, 16, 4), 16));
    auto gone = WaveSourceFile::create (manager, { work["gone.wav"] }, false);
    work["gone.wav"].deleteFile();
    auto failed = run (gone);
    EXPECT_EQ (failed->getResult(), "read failed");
    EXPECT_EQ (failed->getTempSource(), nullptr);

    auto gate = WaveSourceFile::create (manager, { GateFormat::write (work["g.gate"], 2, 100000, 40000) }, false);
    ASSERT_NE (gate, nullptr);
    testing_support::JobCompletion<WaveSourceFileCreateTempCopyWorker> completion;
    WaveSourceFileCreateTempCopyWorker::Ptr running (new WaveSourceFileCreateTempCopyWorker (manager, gate));
    auto dialog = AsyncProgressDialog::launchJob (running, "Copying...", completion.callback());
    ASSERT_TRUE (testing_support::pumpUntil ([] { return GateFormat::gateReached().load(); }));
    EXPECT_EQ (tempFiles().size(), 1);   // being written
    cancelJob (dialog, *running);
    running = nullptr;

    auto cancelled = completion.wait();
    ASSERT_NE (cancelled, nullptr);
    EXPECT_EQ (cancelled->getResult(), "canceled");
    EXPECT_TRUE (cancelled->threadShouldExit());
    EXPECT_EQ (cancelled->getTempSource(), nullptr);
    EXPECT_TRUE (tempFiles().isEmpty()) << tempFiles().joinIntoString (" ");
}

TEST_F (TempCopyWorkerTest, LaunchShowsTheMessageAndCallsBackWithTheTypedJob)
{
    ASSERT_TRUE (writeIntWav (work["a.wav"], makeIntSignal (1, 5000, 16, 5), 16));
    auto source = WaveSourceFile::create (manager, { work["a.wav"] }, false);

    testing_support::JobCompletion<WaveSourceFileCreateTempCopyWorker> completion;
    auto dialog = WaveSourceFileCreateTempCopyWorker::launch (manager, source, "Copying...", completion.callback());

    if (dialog != nullptr)
        EXPECT_EQ (dialog->getMessage(), "Copying...");

    auto job = completion.wait();
    ASSERT_NE (job, nullptr);
    EXPECT_EQ (job->getResult(), "");
    EXPECT_NE (job->getTempSource(), nullptr);
    EXPECT_EQ (completion.getNumCalls(), 1);
}
