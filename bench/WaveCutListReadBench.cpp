// Reading a cut list of 1,000 segments over one 8-channel source from start to end, against reading
// the same frames straight from the file through the framework's WAV reader, in the same run.
// The cut list reads through the program's WAV format. Counter "ratio" = cut-list time / framework time.

#include "editor/WaveCutListReader.h"

#include "audiofiles/WavAudioFormat.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

namespace
{
constexpr int numChannels = 8;
// Each segment is numFrames / numSegments = 960000 / 1000 = 960 frames; this divides exactly, so
// the pieces together cover every frame once.
constexpr int numSegments = 1000;
constexpr juce::int64 numFrames = 48000 * 20;   // 20 s at 48 kHz, 24 bits: 23 MB

struct Fixture
{
    Fixture()
    {
        // This is the only format in the manager and is made the default, so the source created
        // from this manager opens the file through it.
        formats.registerFormat (new juce::mod::WavAudioFormat(), true);

        // A fresh UUID in the name keeps concurrent runs from sharing one temporary file.
        file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("wavorium-bench-cutlist-" + juce::Uuid().toString() + ".wav");
        juce::WavAudioFormat frameworkWav;
        {
            // The writer lives only in this scope, so destroying it finishes the file before the
            // file is opened as a source below.
            std::unique_ptr<juce::AudioFormatWriter> writer (frameworkWav.createWriterFor (
                file.createOutputStream().release(), 48000.0, numChannels, 24, {}, 0));
            juce::AudioBuffer<float> block (numChannels, 48000);
            // The fixed seed makes every run write the same data, with samples in [-0.8, 0.8).
            juce::Random random (1);
            // With 48000-frame blocks, 960000 / 48000 = 20 whole blocks, so there is never a
            // partial write.
            for (juce::int64 done = 0; done < numFrames; done += block.getNumSamples())
            {
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < block.getNumSamples(); ++i)
                        block.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
                writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
            }
        }

        source = WaveSourceFile::create (formats, { file }, false);

        // Equal pieces covering the file once, in shuffled order: no two neighbours continue each other.
        std::vector<int> order (numSegments);
        for (int i = 0; i < numSegments; ++i)
            order[(size_t) i] = i;
        // A fixed seed makes the shuffled order the same in every run.
        std::shuffle (order.begin(), order.end(), std::mt19937 (5));
        const auto piece = numFrames / numSegments;
        // Segment i spans [960 i, 960 (i + 1)); for example, i = 3 gives frames 2880 to 3840.
        for (auto i : order)
            list.push_back ({ source, i * piece, (i + 1) * piece });
    }

    ~Fixture() { file.deleteFile(); }

    juce::AudioFormatManager formats;
    juce::File file;
    WaveSourceFile::Ptr source;
    WaveCutList list;
};

Fixture& fixture()
{
    // The fixture is built on the first call and shared by both arguments, so the file is written
    // only once per process.
    static Fixture f;
    return f;
}

void readCutList (Fixture& f, juce::AudioBuffer<float>& buffer)
{
    // A new reader is made on each pass, so its setup is part of the timed cut-list read.
    auto reader = WaveCutListReader::create();
    reader->setCutList (f.list);
    reader->setPosition (0);
    const auto total = reader->getTotalLength();

    while (reader->getPosition() < total)
    {
        // Clamps the last block: with 16384 frames, 58 full blocks leave 960000 − 950272 = 9728
        // frames; with 512 it divides exactly into 1875 blocks.
        const auto n = (int) std::min ((juce::int64) buffer.getNumSamples(), total - reader->getPosition());
        if (! reader->read (buffer.getArrayOfWritePointers(), numChannels, n))
            throw std::runtime_error ("cut-list read failed");
    }
    benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
}

void readFramework (Fixture& f, juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat frameworkWav;
    std::unique_ptr<juce::AudioFormatReader> reader (frameworkWav.createReaderFor (f.file.createInputStream().release(), true));
    const auto total = reader->lengthInSamples;

    for (juce::int64 pos = 0; pos < total; pos += buffer.getNumSamples())
    {
        const auto n = (int) std::min ((juce::int64) buffer.getNumSamples(), total - pos);
        if (! reader->read (buffer.getArrayOfWritePointers(), numChannels, pos, n))
            throw std::runtime_error ("framework read failed");
    }
    benchmark::DoNotOptimize (buffer.getReadPointer (0)[0]);
}

void BM_CutListReadVsFrameworkReader (benchmark::State& state)
{
    auto& f = fixture();
    juce::AudioBuffer<float> buffer (numChannels, (int) state.range (0));
    using Clock = std::chrono::steady_clock;
    double ours = 0, framework = 0;

    readCutList (f, buffer);   // page cache warm for both
    readFramework (f, buffer);

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        readCutList (f, buffer);
        const auto t1 = Clock::now();
        readFramework (f, buffer);
        const auto t2 = Clock::now();

        const auto oursSeconds = std::chrono::duration<double> (t1 - t0).count();
        ours += oursSeconds;
        framework += std::chrono::duration<double> (t2 - t1).count();
        // Only the cut-list time becomes the iteration time; the framework time goes only into the
        // counters.
        state.SetIterationTime (oursSeconds);
    }

    const auto iterations = (double) state.iterations();
    state.counters["cutlist_ms"] = ours / iterations * 1000.0;
    state.counters["framework_ms"] = framework / iterations * 1000.0;
    state.counters["ratio"] = ours / framework;
    // Counts bytes as stored in the file: 960000 frames × 8 channels × 3 bytes = 23,040,000 per
    // pass.
    state.SetBytesProcessed ((int64_t) state.iterations() * numFrames * numChannels * 3);
}
} // namespace

// UseManualTime makes the value given to SetIterationTime the reported time; each argument is a
// read block size in frames.
BENCHMARK (BM_CutListReadVsFrameworkReader)->Arg (16384)->Arg (512)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
