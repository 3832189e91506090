// The editor's jobs on a long recording (by default one hour, 8 channels, 24 bits, 48 kHz; set
// WAVORIUM_BENCH_WORKER_MINUTES for another length): the temporary copy (also of a 32-bit float
// recording) and the render (the save) against cp of the same file, and peak detection against
// "sox in.wav -n stat", in the same run.
// Counters "xCp" and "xSox" are our time divided by the peer's (below 1: we are faster); the render,
// which syncs the saved file to disk before it replaces the original, is also set against cp
// followed by a sync of the copy ("xCpSync").
#include "editor/WaveCutListPeakDetectWorker.h"
#include "editor/WaveCutListRenderWorker.h"
#include "editor/WaveSourceFileCreateTempCopyWorker.h"

#include "audiofiles/WavAudioFormat.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <map>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

// The process environment, handed to each spawned peer so it resolves its tool through the same
// PATH.
extern char** environ;

namespace
{
constexpr int channels = 8;
constexpr int bits = 24;
constexpr double rate = 48000.0;

juce::int64 numFrames()
{
    // Minutes come from the environment, 60 by default; text that is not a number reads as 0 and
    // is raised to 0.1. An hour gives 60 × 60 × 48000 = 172,800,000 frames, and the 0.1-minute
    // floor gives 288,000.
    const auto minutes = juce::SystemStats::getEnvironmentVariable ("WAVORIUM_BENCH_WORKER_MINUTES", "60").getDoubleValue();
    return (juce::int64) (juce::jmax (0.1, minutes) * 60.0 * rate);
}

juce::File benchFolder()
{
    // Built once per process and shared by every benchmark. The folder itself stays on disk
    // between runs.
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wavorium-bench-workers");
        f.createDirectory();
        return f;
    }();
    return folder;
}

juce::AudioFormatManager& formats()
{
    static juce::AudioFormatManager manager;

    if (manager.getNumKnownFormats() == 0)
        manager.registerFormat (new juce::mod::WavAudioFormat(), true);

    return manager;
}

/** The long recording (24-bit, or 32-bit float), written once per run with the framework's writer. */
const juce::File& sourceFile (int sourceBits = bits)
{
    // One file per bit depth, remembered for the run, so each is checked or written at most once.
    static std::map<int, juce::File> files;

    if (auto known = files.find (sourceBits); known != files.end())
        return known->second;

    return files[sourceBits] = [sourceBits]
    {
        auto f = benchFolder().getChildFile (sourceBits == bits ? "hour.wav" : "hour" + juce::String (sourceBits) + ".wav");

        // A file left by an earlier run is reused only if it opens and holds exactly the frames
        // wanted now. A different length set in the environment makes it be rewritten.
        if (f.existsAsFile())
            if (std::unique_ptr<juce::AudioFormatReader> r (formats().createReaderFor (f)); r != nullptr && r->lengthInSamples == numFrames())
                return f;

        f.deleteFile();
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            f.createOutputStream().release(), rate, (unsigned int) channels, sourceBits, {}, 0));

        constexpr int block = 16384;
        std::vector<std::vector<int>> data (channels, std::vector<int> (block));
        std::vector<const int*> pointers;
        for (auto& d : data)
            pointers.push_back (d.data());
        // The writer takes a null-terminated array of channel pointers.
        pointers.push_back (nullptr);

        juce::uint32 seed = 12345;

        for (juce::int64 done = 0; done < numFrames(); done += block)
        {
            for (auto& d : data)
                for (auto& v : d)
                {
                    // Linear congruential noise: masking the low 8 bits keeps 24 significant bits
                    // at the top of the 32-bit word, and halving keeps the signal at half of full
                    // scale.
                    v = (int) ((seed = seed * 1664525u + 1013904223u) & 0xffffff00u) / 2;

                    // The float writer takes the bit patterns of floats.
                    if (sourceBits == 32)
                    {
                        // Dividing by 2^31 turns the same noise into floats between -0.5 and 0.5.
                        const auto value = (float) v / 2147483648.0f;
                        std::memcpy (&v, &value, sizeof (v));
                    }
                }

            // The last block is partial: for an hour, 10,546 full blocks leave 14,336 frames.
            writer->write (pointers.data(), (int) juce::jmin ((juce::int64) block, numFrames() - done));
        }

        return f;
    }();
}

double runPeer (std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The peer's output and errors go to /dev/null, keeping them out of the benchmark's report.
    posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);

    // Timing starts before the spawn, so process start-up counts toward the peer's time.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    double seconds = 0;

    if (posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    {
        int status = 0;
        waitpid (pid, &status, 0);
        // Zero stands for failure: a spawn error, a signal or a non-zero exit. Callers then report
        // a ratio of 0.
        seconds = WIFEXITED (status) && WEXITSTATUS (status) == 0 ? secondsSince (start) : 0;
    }

    posix_spawn_file_actions_destroy (&actions);
    return seconds;
}

/** cp of the recording; with synced, cp followed by a sync of the copy to disk, as a save does. */
double timeCp (bool synced = false, int sourceBits = bits)
{
    const auto copy = benchFolder().getChildFile ("cp.wav");
    // Deleted beforehand so cp always writes a new file, and afterwards so the copy does not stay
    // on disk.
    copy.deleteFile();
    auto seconds = runPeer ({ "cp", sourceFile (sourceBits).getFullPathName().toStdString(), copy.getFullPathName().toStdString() });

    if (synced && seconds > 0)
    {
        const auto sync = runPeer ({ "sync", copy.getFullPathName().toStdString() });
        // The sync runs as a second process after cp; if it fails, the whole measurement becomes
        // 0.
        seconds = sync > 0 ? seconds + sync : 0;
    }

    copy.deleteFile();
    return seconds;
}

template <typename Job>
juce::ReferenceCountedObjectPtr<Job> runJob (juce::ReferenceCountedObjectPtr<Job> job)
{
    juce::ReferenceCountedObjectPtr<Job> finished;
    // The callback only stores the finished job. The loop below turns the message loop in 5 ms
    // slices, so this function returns only after that callback has run.
    AsyncProgressDialog::launchJob<Job> (job, "Working...", [&finished] (juce::ReferenceCountedObjectPtr<Job> j) { finished = j; });

    while (finished == nullptr)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return finished;
}

WaveSourceFile::Ptr makeTempCopy (double* seconds = nullptr, int sourceBits = bits)
{
    // The source is opened before the clock starts, so only the copy job and the message-loop
    // turns are timed.
    auto source = WaveSourceFile::create (formats(), { sourceFile (sourceBits) }, false);
    const auto start = std::chrono::steady_clock::now();
    auto job = runJob (WaveSourceFileCreateTempCopyWorker::Ptr (new WaveSourceFileCreateTempCopyWorker (formats(), source)));

    if (seconds != nullptr)
        *seconds = secondsSince (start);

    // An empty result string means success; otherwise the caller gets null.
    return job->getResult().isEmpty() ? job->getTempSource() : nullptr;
}

void report (benchmark::State& state, double ours, double peer, const char* name, int sourceBits = bits)
{
    state.counters["seconds"] = ours;
    state.counters[name] = peer > 0 ? ours / peer : 0;
    // Audio bytes over our seconds: an hour of 8 channels at 24 bits is 4,147,200,000 bytes, so 10
    // s gives about 0.41 GBps.
    state.counters["GBps"] = (double) numFrames() * channels * sourceBits / 8 / 1e9 / ours;
}

/** The argument is the source's bit depth: 24-bit integer or 32-bit float. */
void BM_TempCopyAgainstCp (benchmark::State& state)
{
    const auto sourceBits = (int) state.range (0);
    // Writes or checks the recording before the timed loop, so making it is never measured.
    sourceFile (sourceBits);

    for (auto _ : state)
    {
        const auto cp = timeCp (false, sourceBits);
        double ours = 0;
        auto copy = makeTempCopy (&ours, sourceBits);

        if (copy == nullptr)
            state.SkipWithError ("the temporary copy failed");

        report (state, ours, cp, "xCp", sourceBits);
    }
}

void BM_RenderAgainstCp (benchmark::State& state)
{
    // The render reads from a temporary copy made outside the timed loop, and its single cut spans
    // all the copy's frames.
    auto copy = makeTempCopy();

    if (copy == nullptr)
    {
        state.SkipWithError ("the temporary copy failed");
        return;
    }

    WaveCutList list;
    list.push_back ({ copy, 0, copy->getLengthInFrames() });
    const auto target = benchFolder().getChildFile ("saved.wav");

    for (auto _ : state)
    {
        const auto cp = timeCp();
        const auto cpSync = timeCp (true);
        target.deleteFile();
        const auto start = std::chrono::steady_clock::now();
        auto job = runJob (WaveCutListRenderWorker::Ptr (new WaveCutListRenderWorker (formats(), list, { target.getFullPathName() }, bits, {})));
        const auto ours = secondsSince (start);

        // A non-empty result is the job's error message, passed on as the reason for skipping.
        if (job->getResult().isNotEmpty())
            state.SkipWithError (job->getResult().toRawUTF8());

        report (state, ours, cp, "xCp");
        state.counters["xCpSync"] = cpSync > 0 ? ours / cpSync : 0;
    }

    target.deleteFile();
}

void BM_PeakDetectAgainstSox (benchmark::State& state)
{
    // Peak detection reads the original recording directly over its whole length, just as sox
    // does.
    auto source = WaveSourceFile::create (formats(), { sourceFile() }, false);
    WaveCutList list;
    list.push_back ({ source, 0, source->getLengthInFrames() });

    for (auto _ : state)
    {
        // sox reads the file, writes to its null output (-n) and prints statistics; it runs before
        // our job in each iteration.
        const auto sox = runPeer ({ "sox", sourceFile().getFullPathName().toStdString(), "-n", "stat" });
        const auto start = std::chrono::steady_clock::now();
        auto job = runJob (WaveCutListPeakDetectWorker::Ptr (new WaveCutListPeakDetectWorker (formats(), list, { 0, source->getLengthInFrames() })));
        const auto ours = secondsSince (start);
        benchmark::DoNotOptimize (job->getPeak());
        report (state, ours, sox, "xSox");
    }
}
} // namespace

// One iteration each, timed in wall-clock seconds; the temporary copy runs once per bit depth.
BENCHMARK (BM_TempCopyAgainstCp)->Arg (24)->Arg (32)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (BM_RenderAgainstCp)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK (BM_PeakDetectAgainstSox)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
