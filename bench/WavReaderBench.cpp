// Reading whole WAV files into float buffers: the program's reader against the framework's stock WAV
// reader, sox and ffmpeg, in the same run. Counters "xJuce", "xSox" and "xFfmpeg" are the peer's time
// divided by ours (above 1: we are faster).
#include "audiofiles/WavAudioFormat.h"

#include "BenchTiming.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>

namespace
{
// 1,048,576 frames per fixture, which is exactly 256 blocks of 4096 for both the write and the
// read.
constexpr int numFrames = 1 << 20;
constexpr int blockFrames = 4096;

struct Fixture
{
    juce::File file;
    juce::int64 bytes = 0;
};

juce::File benchFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("wavorium-bench-wav-reader");
        f.createDirectory();
        return f;
    }();
    return folder;
}

// Writes each (bits, channels) file once per process and caches it in a function-local map. An
// entry whose file is still the default File has not been written yet. The stock writer produces
// the file, so every reader under test decodes the same bytes.
const Fixture& fixtureFor (int bits, int channels)
{
    static std::map<std::pair<int, int>, Fixture> fixtures;
    auto& fixture = fixtures[{ bits, channels }];

    if (fixture.file != juce::File())
        return fixture;

    fixture.file = benchFolder().getChildFile ("b" + juce::String (bits) + "c" + juce::String (channels) + ".wav");
    // Deletes any file left from an earlier run so the writer starts from an empty file.
    fixture.file.deleteFile();
    juce::AudioBuffer<float> noise (channels, blockFrames);
    // The seed depends on the format, so each fixture gets its own noise that is the same on every
    // run.
    juce::Random random (bits * 100 + channels);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        fixture.file.createOutputStream().release(), 48000.0, (unsigned int) channels, bits, {}, 0));

    for (int done = 0; done < numFrames; done += blockFrames)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockFrames; ++i)
                noise.setSample (ch, i, random.nextFloat() * 1.8f - 0.9f);

        writer->writeFromAudioSampleBuffer (noise, 0, blockFrames);
    }

    writer.reset();
    // Counts the sample payload only, not the header. At 24 bits and 2 channels this is 1,048,576
    // × 2 × 3 = 6,291,456 bytes, the figure used for throughput.
    fixture.bytes = (juce::int64) numFrames * channels * bits / 8;
    return fixture;
}

// The timing includes opening the reader as well as decoding. If the format cannot open the file,
// the function returns 0, which adds nothing to the totals.
double readAll (juce::AudioFormat& format, const juce::File& file)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return 0;

    juce::AudioBuffer<float> buffer ((int) reader->numChannels, blockFrames);

    // The length is a multiple of 4096, so every read asks for a full block that lies inside the
    // file.
    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += blockFrames)
    {
        reader->read (&buffer, 0, blockFrames, pos, true, true);
        // Touching one decoded sample stops the compiler from discarding the read.
        benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
    }

    return secondsSince (start);
}

// Measures wall time from launching an external tool until it exits, so process startup is
// included. A failed start, a run over 120 s or a nonzero exit code all return 0.
double runPeer (const juce::StringArray& args)
{
    const auto start = std::chrono::steady_clock::now();
    juce::ChildProcess process;

    if (! process.start (args, 0) || ! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
        return 0;

    return secondsSince (start);
}

void readWav (benchmark::State& state)
{
    const auto bits = (int) state.range (0);
    const auto channels = (int) state.range (1);
    const auto& fixture = fixtureFor (bits, channels);
    const auto path = fixture.file.getFullPathName();
    juce::mod::WavAudioFormat ours;
    juce::WavAudioFormat stock;
    const bool haveSox = juce::File ("/usr/bin/sox").existsAsFile();
    const bool haveFfmpeg = juce::File ("/usr/bin/ffmpeg").existsAsFile();
    double oursTotal = 0, stockTotal = 0, soxTotal = 0, ffmpegTotal = 0;

    bool oursFirst = true;

    for (auto _ : state)
    {
        // Alternating the order keeps either reader from always finding the other's warm caches.
        if (! oursFirst)
            stockTotal += readAll (stock, fixture.file);

        // Only our reader sets the manual iteration time, so the reported time is ours. The peers
        // appear only in the ratio counters.
        const auto t = readAll (ours, fixture.file);
        state.SetIterationTime (t);
        oursTotal += t;

        if (oursFirst)
            stockTotal += readAll (stock, fixture.file);

        oursFirst = ! oursFirst;

        // Each peer decodes to 32-bit float and discards the output into /dev/null, which matches
        // the float buffers the readers fill.
        if (haveSox)
            soxTotal += runPeer ({ "sox", path, "-t", "f32", "/dev/null" });

        if (haveFfmpeg)
            ffmpegTotal += runPeer ({ "ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-i", path,
                                      "-f", "f32le", "-y", "/dev/null" });
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * fixture.bytes);
    // A ratio of summed times: a stock total of 30 ms against ours at 20 ms gives xJuce = 1.5.
    state.counters["xJuce"] = stockTotal / oursTotal;

    // When a tool is absent its counter is omitted rather than reported as 0.
    if (haveSox)
        state.counters["xSox"] = soxTotal / oursTotal;

    if (haveFfmpeg)
        state.counters["xFfmpeg"] = ffmpegTotal / oursTotal;
}
} // namespace

// Nine cases (16, 24 or 32 bits, each with 1, 2 or 8 channels), each run for a fixed 20
// iterations.
BENCHMARK (readWav)
    ->ArgNames ({ "bits", "channels" })
    ->ArgsProduct ({ { 16, 24, 32 }, { 1, 2, 8 } })
    ->UseManualTime()
    ->Iterations (20)
    ->Unit (benchmark::kMillisecond);
