// Cue metadata at two sizes: 1,000 and 10,000 cue points, each with a label, a note and a region.
// Encoding is the writer's construction (every chunk encoder, as a save does); decoding is opening such
// a file from memory with our reader. Counters: the milliseconds of each size (the fastest of the runs,
// by the thread's CPU time) and the ratio 10,000 / 1,000, which stays near 10 when the cost grows
// linearly with the number of cue points. Before each run a buffer larger than the core's own caches is
// written, so that both sizes start as a save does after other work, with their data out of those
// caches; otherwise the small map would stay cached between runs and the large one could not.
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatWriter.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <map>
#include <vector>
#include <limits>

namespace
{
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

/** The metadata map of a recording with the given number of cue points, as the reader and the
    document hold it (keys compare ignoring case). */
juce::StringPairArray makeCueMetadata (int numCues)
{
    std::map<juce::String, juce::String> pairs {
        { "bwav description", "Scene 12 take 3" }, { "bwav originator", "Wavorium" },
        { "bwav time reference", "172800000" }, { "INAM", "Cue scaling" },
        { "NumCuePoints", juce::String (numCues) }, { "NumCueLabels", juce::String (numCues) },
        { "NumCueNotes", juce::String (numCues) }, { "NumCueRegions", juce::String (numCues) }
    };

    for (int i = 0; i < numCues; ++i)
    {
        const auto id = juce::String (i + 1);
        const auto cue = "Cue" + juce::String (i);
        pairs[cue + "Identifier"] = id;
        pairs[cue + "Order"] = juce::String (i);
        pairs[cue + "ChunkID"] = "1635017060";
        pairs[cue + "ChunkStart"] = "0";
        pairs[cue + "BlockStart"] = "0";
        pairs[cue + "Offset"] = juce::String ((juce::int64) i * 4800);

        const auto label = "CueLabel" + juce::String (i);
        pairs[label + "Identifier"] = id;
        pairs[label + "Text"] = "Marker " + id;

        const auto note = "CueNote" + juce::String (i);
        pairs[note + "Identifier"] = id;
        pairs[note + "Text"] = "Note about marker " + id;

        const auto region = "CueRegion" + juce::String (i);
        pairs[region + "Identifier"] = id;
        pairs[region + "SampleLength"] = "2400";
        pairs[region + "Purpose"] = "1735551332";
        pairs[region + "Country"] = "0";
        pairs[region + "Language"] = "0";
        pairs[region + "Dialect"] = "0";
        pairs[region + "CodePage"] = "0";
        pairs[region + "Text"] = "Region " + id;
    }

    juce::StringPairArray metadata;
    metadata.addMap (pairs);
    return metadata;
}

/** A short mono file carrying the metadata, written by our writer into memory. */
juce::MemoryBlock writeFile (const juce::StringPairArray& metadata)
{
    juce::MemoryBlock bytes;
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format.createWriterFor (new juce::MemoryOutputStream (bytes, false), 48000.0, 1, 16, metadata, 0));

    if (writer == nullptr)
        throw std::runtime_error ("cannot create the writer");

    juce::AudioBuffer<float> silence (1, 480);
    silence.clear();
    writer->writeFromAudioSampleBuffer (silence, 0, silence.getNumSamples());
    writer.reset();
    return bytes;
}

void evictCoreCaches()
{
    static std::vector<char> buffer (64 << 20);

    for (size_t i = 0; i < buffer.size(); i += 64)
        buffer[i] = (char) (buffer[i] + 1);

    benchmark::DoNotOptimize (buffer.data());
}

double timeEncode (const juce::StringPairArray& metadata)
{
    evictCoreCaches();
    const auto start = threadCpuSeconds();
    juce::mod::WavAudioFormatWriter writer (new juce::MemoryOutputStream(), 48000.0, juce::AudioChannelSet::mono(), 16, metadata, 0);
    return threadCpuSeconds() - start;
}

double timeDecode (const juce::MemoryBlock& file, int numCues)
{
    juce::mod::WavAudioFormat format;
    evictCoreCaches();
    const auto start = threadCpuSeconds();
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (file, false), true));
    const auto seconds = threadCpuSeconds() - start;

    if (reader == nullptr || reader->metadataValues.getValue ("NumCueRegions", {}) != juce::String (numCues))
        throw std::runtime_error ("the file did not read back");

    return seconds;
}

void BM_CueMetadataScaling (benchmark::State& state)
{
    const auto small = makeCueMetadata (1000);
    const auto large = makeCueMetadata (10000);
    const auto smallFile = writeFile (small);
    const auto largeFile = writeFile (large);

    auto best = [] (double& slot, double seconds) { slot = juce::jmin (slot, seconds); };
    constexpr auto none = std::numeric_limits<double>::max();
    double encodeSmall = none, encodeLarge = none, decodeSmall = none, decodeLarge = none;

    for (auto _ : state)
    {
        best (encodeSmall, timeEncode (small));
        best (encodeLarge, timeEncode (large));
        best (decodeSmall, timeDecode (smallFile, 1000));
        best (decodeLarge, timeDecode (largeFile, 10000));
    }

    state.counters["encode_1k_ms"] = encodeSmall * 1000.0;
    state.counters["encode_10k_ms"] = encodeLarge * 1000.0;
    state.counters["encode_ratio"] = encodeLarge / encodeSmall;
    state.counters["decode_1k_ms"] = decodeSmall * 1000.0;
    state.counters["decode_10k_ms"] = decodeLarge * 1000.0;
    state.counters["decode_ratio"] = decodeLarge / decodeSmall;
}
} // namespace

BENCHMARK (BM_CueMetadataScaling)->Unit (benchmark::kMillisecond)->Iterations (15);
