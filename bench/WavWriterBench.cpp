// Writing WAV files from float buffers: our writer against the framework's stock WAV writer and
// sox converting the same data, in the same run. Counters: juce_ms and sox_ms per file, and the
// ratios juce/ours and sox/ours (above 1 means ours is faster). Ours against the framework is
// compared by the writing thread's CPU time (steady on a busy machine); sox by wall time.
#include "audiofiles/WavAudioFormatWriter.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <ctime>

namespace
{
constexpr int sampleRate = 48000;
// Ten seconds of audio, 480,000 frames.
constexpr int numFrames = sampleRate * 10;
constexpr int blockFrames = 4096;

// Every call uses seed 42, so the noise is the same on every run. Values span [-0.9, 0.9).
juce::AudioBuffer<float> makeNoise (int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numFrames);
    juce::Random random (42);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            buffer.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.9f);

    return buffer;
}

// Counts only the time this thread ran on a CPU, so time spent waiting or preempted is excluded,
// unlike the steady_clock used for sox.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** Writes the whole buffer in blocks, as a render job does; returns the thread's CPU seconds. */
double timeWrite (juce::AudioFormatWriter* writerPtr, const juce::AudioBuffer<float>& buffer)
{
    // The clock starts before ownership is taken, and the writer's destruction falls inside the
    // timed span.
    const auto start = threadCpuSeconds();
    std::unique_ptr<juce::AudioFormatWriter> writer (writerPtr);

    // 480,000 is not a multiple of 4096: 117 full blocks cover 479,232 frames, and the jmin leaves
    // a final block of 768. A failed write throws rather than timing a partial file.
    for (int pos = 0; pos < numFrames; pos += blockFrames)
        if (! writer->writeFromAudioSampleBuffer (buffer, pos, juce::jmin (blockFrames, numFrames - pos)))
            throw std::runtime_error ("write failed");

    writer.reset(); // final header and close are part of the job
    return threadCpuSeconds() - start;
}

// Deletes any existing file so each write starts from an empty target. A stream that fails to open
// throws, so no writer is ever timed without a destination.
std::unique_ptr<juce::FileOutputStream> openTarget (const juce::File& file)
{
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        throw std::runtime_error ("cannot open " + file.getFullPathName().toStdString());

    return stream;
}

void BM_WavWrite (benchmark::State& state)
{
    const auto bits = (int) state.range (0);
    const auto numChannels = (int) state.range (1);
    const auto buffer = makeNoise (numChannels);

    // The random hex suffix gives each run its own folder, so separate runs never share files.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("wavorium_bench_" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()));
    folder.createDirectory();
    const auto ours = folder.getChildFile ("ours.wav");
    const auto stock = folder.getChildFile ("stock.wav");
    const auto source = folder.getChildFile ("source.wav");
    const auto soxOut = folder.getChildFile ("sox.wav");

    juce::WavAudioFormat stockFormat;
    // Writes sox's 32-bit float input once with the stock writer. This happens before the timed
    // loop, and its time is discarded.
    timeWrite (stockFormat.createWriterFor (openTarget (source).release(), sampleRate, (unsigned) numChannels, 32, {}, 0), buffer);

    const auto soxPath = juce::File ("/usr/bin/sox");
    // Sox writes floating-point at 32 bits and signed integers otherwise, matching the sample
    // formats the writers produce. -D is sox's option to turn off dithering.
    juce::StringArray soxArgs { soxPath.getFullPathName(), "-D", source.getFullPathName(), "-b", juce::String (bits),
                                "-e", bits == 32 ? "floating-point" : "signed-integer", soxOut.getFullPathName() };

    double oursTotal = 0, stockTotal = 0, soxTotal = 0;
    int soxRuns = 0;

    for (auto _ : state)
    {
        // Our writer takes a canonical channel set, while the stock writer takes a plain channel
        // count. Only our time becomes the iteration time.
        const auto oursSeconds = timeWrite (new juce::mod::WavAudioFormatWriter (openTarget (ours).release(), sampleRate,
                                                                                 juce::AudioChannelSet::canonicalChannelSet (numChannels),
                                                                                 (unsigned) bits, {}, 0),
                                            buffer);
        state.SetIterationTime (oursSeconds);
        oursTotal += oursSeconds;

        stockTotal += timeWrite (stockFormat.createWriterFor (openTarget (stock).release(), sampleRate, (unsigned) numChannels,
                                                              bits, {}, 0),
                                 buffer);

        // Sox is timed by wall clock, including process startup. Only successful runs are counted,
        // so sox_ms averages over soxRuns rather than over iterations.
        if (soxPath.existsAsFile())
        {
            soxOut.deleteFile();
            const auto start = std::chrono::steady_clock::now();
            juce::ChildProcess sox;

            if (sox.start (soxArgs, 0) && sox.waitForProcessToFinish (60000) && sox.getExitCode() == 0)
            {
                soxTotal += secondsSince (start);
                ++soxRuns;
            }
        }
    }

    const auto n = (double) state.iterations();
    state.counters["ours_ms"] = 1000.0 * oursTotal / n;
    state.counters["juce_ms"] = 1000.0 * stockTotal / n;
    state.counters["juce/ours"] = stockTotal / oursTotal;

    if (soxRuns > 0)
    {
        state.counters["sox_ms"] = 1000.0 * soxTotal / soxRuns;
        // Compares per-run means: sox at 120 ms per run against ours at 40 ms per iteration gives
        // 3.
        state.counters["sox/ours"] = (soxTotal / soxRuns) / (oursTotal / n);
    }

    // The payload per iteration: at 16 bits stereo this is 480,000 × 2 × 2 = 1,920,000 bytes.
    state.SetBytesProcessed ((int64_t) state.iterations() * numFrames * numChannels * (bits / 8));
    // Removes every file this case created, including sox's input and output.
    folder.deleteRecursively();
}
/** Discards what it is given: isolates the conversion from the disk. */
class DiscardingOutputStream : public juce::OutputStream
{
public:
    void flush() override {}
    // Accepts any position, so a writer that seeks back to rewrite its header succeeds without
    // storing anything.
    bool setPosition (juce::int64 p) override { position = p; return true; }
    juce::int64 getPosition() override { return position; }
    // Only advances the position, so getPosition still reports the size a real file would have.
    bool write (const void*, size_t n) override { position += (juce::int64) n; return true; }

private:
    juce::int64 position = 0;
};

// Runs the same writers as BM_WavWrite, but into discarding streams. The measured time is the
// sample conversion and header building without disk writes.
void BM_WavConvert (benchmark::State& state)
{
    const auto bits = (int) state.range (0);
    const auto numChannels = (int) state.range (1);
    const auto buffer = makeNoise (numChannels);
    juce::WavAudioFormat stockFormat;
    double oursTotal = 0, stockTotal = 0;

    for (auto _ : state)
    {
        const auto oursSeconds = timeWrite (new juce::mod::WavAudioFormatWriter (new DiscardingOutputStream(), sampleRate,
                                                                                 juce::AudioChannelSet::canonicalChannelSet (numChannels),
                                                                                 (unsigned) bits, {}, 0),
                                            buffer);
        state.SetIterationTime (oursSeconds);
        oursTotal += oursSeconds;
        stockTotal += timeWrite (stockFormat.createWriterFor (new DiscardingOutputStream(), sampleRate, (unsigned) numChannels,
                                                              bits, {}, 0),
                                 buffer);
    }

    // The only ratio, since there is no external tool in this case.
    state.counters["juce/ours"] = stockTotal / oursTotal;
    state.SetBytesProcessed ((int64_t) state.iterations() * numFrames * numChannels * (bits / 8));
}
} // namespace

// The same nine cases as BM_WavWrite, 30 iterations each. BM_WavConvert is registered first, so it
// runs first.
BENCHMARK (BM_WavConvert)
    ->ArgNames ({ "bits", "channels" })
    ->ArgsProduct ({ { 16, 24, 32 }, { 1, 2, 8 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (30);

BENCHMARK (BM_WavWrite)
    ->ArgNames ({ "bits", "channels" })
    ->ArgsProduct ({ { 16, 24, 32 }, { 1, 2, 8 } })
    ->UseManualTime()
    ->Unit (benchmark::kMillisecond)
    ->Iterations (30);
