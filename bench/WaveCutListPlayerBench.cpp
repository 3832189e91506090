// The player's whole audio callback (the device manager's lock and dispatch, the resampler, the
// 64-channel mixer and the cut-list source reading a 24-bit file through the program's WAV format)
// at 192 kHz in 32-frame blocks, as a fraction of one block's real-time duration, against the
// framework's own chain doing the same work in the same run: an AudioSourcePlayer over a
// ResamplingAudioSource over a bare mix-down of an AudioFormatReaderSource (the framework's WAV reader).
// Counters: player_fraction_of_block, peer_fraction_of_block and player_vs_peer.

#include "editor/PlayerTestDocument.h"
#include "editor/WaveCutListPlayerImpl.h"
#include "support/TestAudioDeviceType.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace
{
constexpr int numChannels = 64;
constexpr int blockSize = 32;
constexpr double sampleRate = 192000.0;
// 32 / 192,000 ≈ 166.7 µs, the real-time budget for one callback.
constexpr double blockSeconds = blockSize / sampleRate;
// 96,000 frames × 64 channels × 3 bytes = 18,432,000 bytes.
constexpr int numFrames = 96000;   // half a second, looped: 18 MB at 24 bits

// The writer is a local and is destroyed as the function returns, which finishes the file before
// the caller opens it.
juce::File writeSource (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          numChannels, 24, {}, 0));
    juce::AudioBuffer<float> block (numChannels, 4800);
    juce::Random random (7);

    // 96,000 / 4,800 gives exactly 20 blocks.
    for (int done = 0; done < numFrames; done += block.getNumSamples())
    {
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < block.getNumSamples(); ++i)
                block.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
        writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples());
    }

    return file;
}

/** The least a mixer can do: pull the input and add every channel to both sides. */
class BareMixSource : public juce::AudioSource
{
public:
    // Spreads the channels with constant-power gains. Theta runs from 0 to π/2, so channel 0 gets
    // left 1 and right 0, and channel 63 gets left ≈0 and right 1. This matches the pans the rig
    // sets on the player's mixer.
    explicit BareMixSource (juce::AudioSource& in) : input (in)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            const auto theta = ((float) i / (numChannels - 1) * 2.0f) * 3.1415927f * 0.25f;
            left[i] = std::cos (theta);
            right[i] = std::sin (theta);
        }
    }

    // Sizes the scratch buffer to the prepared block size. The input is pulled into it before
    // mixing.
    void prepareToPlay (int block, double rate) override
    {
        buffer.setSize (numChannels, block);
        input.prepareToPlay (block, rate);
    }

    void releaseResources() override { input.releaseResources(); }

    // Clears the output, then accumulates into it. The work is done in chunks no larger than the
    // scratch buffer, so a request longer than the prepared block still gets filled completely.
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        info.clearActiveBufferRegion();

        for (int done = 0; done < info.numSamples;)
        {
            const auto n = juce::jmin (buffer.getNumSamples(), info.numSamples - done);
            input.getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));

            for (int i = 0; i < numChannels; ++i)
            {
                // Only output channels 0 and 1 are written, so the destination buffer needs at
                // least two channels.
                info.buffer->addFrom (0, info.startSample + done, buffer, i, 0, n, left[i]);
                info.buffer->addFrom (1, info.startSample + done, buffer, i, 0, n, right[i]);
            }

            done += n;
        }
    }

private:
    juce::AudioSource& input;
    juce::AudioBuffer<float> buffer;
    float left[numChannels], right[numChannels];
};

struct Rig
{
    // Members initialise in declaration order. created runs right after folder, so the directory
    // exists before context creates its settings file and before writeSource writes into it.
    Rig()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("wavorium-bench-player-" + juce::Uuid().toString())),
          created (folder.createDirectory()),
          context (folder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions(), 16),
          document (context.formatManager),
          file (writeSource (folder.getChildFile ("64ch.wav")))
    {
        // The formats are registered before load so the document opens the file through the
        // program's WAV format.
        AppContext::registerAudioFormats (context.formatManager);
        // Opens the test device at 192 kHz with 32-frame blocks and two outputs. A null result
        // makes the benchmark skip.
        device = testing_support::openTestAudioDevice (context.deviceManager, sampleRate, blockSize, 2);
        document.load ({ file });
        player = std::make_unique<WaveCutListPlayerImpl> (&context, &document);

        auto* mixer = player->getChannelMixer();
        // Pans run from -1 to 1 across the 64 channels, the same spread the peer's mix uses.
        for (int i = 0; i < numChannels; ++i)
            mixer->getChannels()[i]->setPan ((float) i / (numChannels - 1) * 2.0f - 1.0f);
        player->setPlaying (true);

        // The peer: the framework's reader, mixed down, resampled and played by its source player.
        juce::WavAudioFormat wav;
        // The source owns the reader it is given. Looping means the half-second file never runs
        // out during a long benchmark.
        peerReader = std::make_unique<juce::AudioFormatReaderSource> (wav.createReaderFor (file.createInputStream().release(), true), true);
        peerReader->setLooping (true);
        peerMix = std::make_unique<BareMixSource> (*peerReader);
        // false means the resampler does not own the mix, which stays owned by peerMix. The 2 is
        // the resampler's channel count.
        peerResampler = std::make_unique<juce::ResamplingAudioSource> (peerMix.get(), false, 2);
        peerPlayer.setSource (peerResampler.get());
        // Prepares the peer chain with the device's rate and block size, as the device would when
        // it starts.
        peerPlayer.audioDeviceAboutToStart (device);
        peerOutput.setSize (2, blockSize);
    }

    // Tears down the peer chain and the player first, then closes the device and the document. The
    // folder is deleted last, after everything that may hold the file open.
    ~Rig()
    {
        peerPlayer.audioDeviceStopped();
        peerPlayer.setSource (nullptr);
        player.reset();
        context.deviceManager.closeAudioDevice();
        document.close();
        folder.deleteRecursively();
    }

    // One block through the full device path: the manager's lock and dispatch, then the player.
    void processPlayer() { device->process (blockSize); }

    void processPeer()
    {
        // Calls the source player directly with no inputs and two outputs, so the peer bypasses
        // the device manager's lock and dispatch.
        peerPlayer.audioDeviceIOCallbackWithContext (nullptr, 0, peerOutput.getArrayOfWritePointers(), 2, blockSize, {});
    }

    juce::File folder;
    bool created;
    AppContext context;
    player_test::PlayerTestDocument document;
    juce::File file;
    testing_support::TestAudioDevice* device = nullptr;
    std::unique_ptr<WaveCutListPlayerImpl> player;

    std::unique_ptr<juce::AudioFormatReaderSource> peerReader;
    std::unique_ptr<BareMixSource> peerMix;
    std::unique_ptr<juce::ResamplingAudioSource> peerResampler;
    juce::AudioSourcePlayer peerPlayer;
    juce::AudioBuffer<float> peerOutput;
};

// Returns the mean wall time per call across the given number of blocks. ClobberMemory forces each
// block's writes to happen before the next block starts.
template <typename Fn>
double secondsPerBlock (Fn&& process, int blocks)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < blocks; ++i)
    {
        process();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / blocks;
}

void BM_PlayerCallback64ch192k32 (benchmark::State& state)
{
    Rig rig;

    if (rig.device == nullptr || ! rig.player->isPlaying())
    {
        state.SkipWithError ("the test device or the document did not open");
        return;
    }

    // 512 blocks × 166.7 µs ≈ 85 ms of audio per chain per round.
    constexpr int blocksPerRound = 512;
    double playerSeconds = 0.0, peerSeconds = 0.0;
    int rounds = 0;

    for (auto _ : state)
    {
        playerSeconds += secondsPerBlock ([&] { rig.processPlayer(); }, blocksPerRound);
        peerSeconds += secondsPerBlock ([&] { rig.processPeer(); }, blocksPerRound);
        ++rounds;
    }

    // A per-block time divided by the budget: 20 µs / 166.7 µs = 0.12. Anything below 1 is faster
    // than real time.
    state.counters["player_fraction_of_block"] = playerSeconds / rounds / blockSeconds;
    state.counters["peer_fraction_of_block"] = peerSeconds / rounds / blockSeconds;
    state.counters["player_vs_peer"] = playerSeconds / peerSeconds;
    state.counters["player_ns_per_block"] = playerSeconds / rounds * 1.0e9;
}
// Uses the framework's default iteration count. Every iteration runs both chains for a full round.
BENCHMARK (BM_PlayerCallback64ch192k32)->Unit (benchmark::kMicrosecond);
} // namespace
