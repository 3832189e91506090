// The mixer's share of the audio callback: 64 channels at 192 kHz in 32-frame blocks, as a fraction
// of one block's real-time duration, against a bare multiply-add loop doing the same mix-down.

#include "editor/ChannelMixerAudioSourceImpl.h"

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>
#include <cmath>

namespace
{
// 64 channels at 192 kHz in 32-frame blocks is the case both the mixer and the bare loop are run
// at.
constexpr int numChannels = 64;
constexpr int blockSize = 32;
constexpr double sampleRate = 192000.0;
// One block lasts 32 / 192000 s, about 166.7 µs. The fraction counters divide measured seconds per
// block by it, so 0.1 means a tenth of the real-time budget.
constexpr double blockSeconds = blockSize / sampleRate;

/** Copies pre-generated noise into every requested channel, as a reader would deliver it. */
class NoiseSource : public juce::AudioSource
{
public:
    NoiseSource() : noise (numChannels, 4096)
    {
        // With a fixed seed, the mixer's source and the bare loop's source each build the same
        // noise, so both mix identical content.
        juce::Random random (42);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
    }

    void prepareToPlay (int, double) override {}
    void releaseResources() override {}

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        // Wraps to the start when a block would run past the 4096 frames. With 32-frame blocks,
        // 128 blocks are read, the position reaches 4096, and the next call restarts at 0.
        if (position + info.numSamples > noise.getNumSamples())
            position = 0;

        // Fills at most 64 channels; any further channels of the buffer are left as they were.
        for (int c = 0; c < juce::jmin (info.buffer->getNumChannels(), numChannels); ++c)
            info.buffer->copyFrom (c, info.startSample, noise, c, position, info.numSamples);

        position += info.numSamples;
    }

private:
    juce::AudioBuffer<float> noise;
    int position = 0;
};

/** The least any mixer has to do: the same pull and two multiply-adds per channel. */
struct BareMix
{
    BareMix() : buffer (numChannels, blockSize)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            // Pan runs from -1 for channel 0 to +1 for channel 63 and maps to an angle from 0 to a
            // quarter turn. Cos and sin then give a constant-power pair: pan -1 gives left 1 and
            // right 0, and pan 0 gives about 0.707 on each side.
            const auto theta = ((pans[i] = (float) i / (numChannels - 1) * 2.0f - 1.0f) + 1.0f) * 3.1415927f * 0.25f;
            left[i] = std::cos (theta);
            right[i] = std::sin (theta);
        }
    }

    void process (juce::AudioBuffer<float>& out)
    {
        // Cleared first because addWithMultiply adds into the output rather than overwriting it.
        out.clear();
        source.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, blockSize));

        for (int i = 0; i < numChannels; ++i)
        {
            juce::FloatVectorOperations::addWithMultiply (out.getWritePointer (0), buffer.getReadPointer (i), left[i], blockSize);
            juce::FloatVectorOperations::addWithMultiply (out.getWritePointer (1), buffer.getReadPointer (i), right[i], blockSize);
        }
    }

    NoiseSource source;
    juce::AudioBuffer<float> buffer;
    float pans[numChannels], left[numChannels], right[numChannels];
};

struct Mixer
{
    Mixer()
    {
        // The source member is declared before the mixer, so it is built first and destroyed last,
        // outliving the pointer handed over here.
        mixer.setSource (&source, numChannels);
        mixer.prepareToPlay (blockSize, sampleRate);

        // Spread, some muted, one soloed-free mix with every channel sounding is the worst case.
        for (int i = 0; i < numChannels; ++i)
            mixer.getChannels()[i]->setPan ((float) i / (numChannels - 1) * 2.0f - 1.0f);
        mixer.getMasterChannel()->setGain (0.5f);
    }

    void process (juce::AudioBuffer<float>& out)
    {
        mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, blockSize));
    }

    NoiseSource source;
    ChannelMixerAudioSourceImpl mixer;
};

// Averages wall time over the given number of blocks. DoNotOptimize and ClobberMemory keep the
// compiler from dropping or merging the output writes between blocks.
template <typename Processor>
double secondsPerBlock (Processor& p, juce::AudioBuffer<float>& out, int blocks)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
    {
        p.process (out);
        benchmark::DoNotOptimize (out.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / blocks;
}

void BM_ChannelMixer64ch192k32 (benchmark::State& state)
{
    Mixer mixer;
    BareMix bare;
    juce::AudioBuffer<float> out (2, blockSize);
    constexpr int blocksPerRound = 256;
    double mixerSeconds = 0.0, bareSeconds = 0.0;
    int rounds = 0;

    // Each iteration times 256 blocks of the mixer and then 256 of the bare loop, so both see the
    // same stretch of machine load.
    for (auto _ : state)
    {
        mixerSeconds += secondsPerBlock (mixer, out, blocksPerRound);
        bareSeconds += secondsPerBlock (bare, out, blocksPerRound);
        ++rounds;
    }

    // Average seconds per block over the budget; for example, 20 µs per block gives 20 / 166.7 =
    // 0.12.
    state.counters["mixer_fraction_of_block"] = mixerSeconds / rounds / blockSeconds;
    state.counters["bare_fraction_of_block"] = bareSeconds / rounds / blockSeconds;
    // A ratio of the two sums; the round count cancels because both were timed equally often.
    state.counters["mixer_vs_bare"] = mixerSeconds / bareSeconds;
    state.counters["mixer_ns_per_block"] = mixerSeconds / rounds * 1.0e9;
}
BENCHMARK (BM_ChannelMixer64ch192k32)->Unit (benchmark::kMicrosecond);

/** The device side of the chain in front of the mixer: a two-channel resampler pulling it. */
void BM_ResampledMixer64ch192k32 (benchmark::State& state)
{
    // The argument is the ratio times 100000: 100000 gives 1.0 and 91875 gives 0.91875 source
    // frames read per output frame.
    const auto ratio = (double) state.range (0) / 100000.0;

    struct Resampled
    {
        // The mixer is declared before the resampler, so the source outlives the resampler that
        // pulls it. Passing false leaves the source's lifetime to this struct.
        explicit Resampled (double r) : resampler (&mixer.mixer, false, 2)
        {
            resampler.prepareToPlay (blockSize, sampleRate);
            resampler.setResamplingRatio (r);
        }
        ~Resampled() { resampler.releaseResources(); }

        void process (juce::AudioBuffer<float>& out)
        {
            out.clear();
            resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, blockSize));
        }

        Mixer mixer;
        juce::ResamplingAudioSource resampler;
    } chain (ratio);

    juce::AudioBuffer<float> out (2, blockSize);
    double seconds = 0.0;
    int rounds = 0;

    for (auto _ : state)
    {
        seconds += secondsPerBlock (chain, out, 256);
        ++rounds;
    }

    state.counters["chain_fraction_of_block"] = seconds / rounds / blockSeconds;
    state.counters["chain_ns_per_block"] = seconds / rounds * 1.0e9;
}
BENCHMARK (BM_ResampledMixer64ch192k32)->Arg (100000)->Arg (91875)->Unit (benchmark::kMicrosecond);
} // namespace
