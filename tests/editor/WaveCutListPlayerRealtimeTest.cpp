#include "editor/PlayerTestSupport.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <thread>

using namespace player_test;
using testing_support::AllocationCounter;
using testing_support::pumpFor;
using testing_support::pumpUntil;

namespace
{
/** Whether a thread other than the caller could take the lock now, i.e. whether the caller does
    not hold it (the lock is re-entrant, so asking on the caller's thread would always succeed). */
bool heldByCaller (juce::CriticalSection& lock)
{
    bool free = false;
    std::thread probe ([&]
    {
        free = lock.tryEnter();
        if (free)
            lock.exit();
    });
    probe.join();
    return ! free;
}

/** A format for ".probe" files (a WAV inside) whose readers note whether the player's lock was
    held when they were released, as a temporary copy's last reference would delete its file. */
class LockProbeFormat : public juce::AudioFormat
{
public:
    LockProbeFormat() : juce::AudioFormat ("Lock probe", ".probe") {}

    juce::Array<int> getPossibleSampleRates() override { return { 48000 }; }
    juce::Array<int> getPossibleBitDepths() override { return { 32 }; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool deleteStreamIfOpeningFails) override
    {
        std::unique_ptr<juce::AudioFormatReader> inner (juce::WavAudioFormat().createReaderFor (in, deleteStreamIfOpeningFails));
        return inner != nullptr ? new Reader (std::move (inner)) : nullptr;
    }

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }

    struct Reader : juce::AudioFormatReader
    {
        explicit Reader (std::unique_ptr<juce::AudioFormatReader> r)
            : juce::AudioFormatReader (nullptr, "probe"), inner (std::move (r))
        {
            sampleRate = inner->sampleRate;
            bitsPerSample = inner->bitsPerSample;
            lengthInSamples = inner->lengthInSamples;
            numChannels = inner->numChannels;
            usesFloatingPointData = inner->usesFloatingPointData;
        }

        ~Reader() override
        {
            ++released;
            if (lock != nullptr && heldByCaller (*lock))
                ++releasedUnderLock;
        }

        bool readSamples (int* const* dest, int numDest, int offset, juce::int64 start, int num) override
        {
            return inner->readSamples (dest, numDest, offset, start, num);
        }

        std::unique_ptr<juce::AudioFormatReader> inner;
    };

    static inline juce::CriticalSection* lock = nullptr;
    static inline std::atomic<int> released { 0 }, releasedUnderLock { 0 };
};
} // namespace

TEST (WaveCutListPlayerRealtime, AudioCallbackNeitherAllocatesNorFrees)
{
    if (! AllocationCounter::install())
        GTEST_SKIP() << "allocation counting needs the sanitizer build (scripts/test)";

    struct Case { double documentRate; int numChannels; bool looping; };
    const Case cases[] = { { 48000.0, 2, true }, { 44100.0, 1, true }, { 192000.0, 8, false }, { 22050.0, 2, true } };

    for (const auto& c : cases)
    {
        PlayerRig rig (48000.0, 256, 2);
        ASSERT_TRUE (rig.load (rig.wav ("a.wav", c.documentRate, makeSignal (c.numChannels, 96000))));
        auto& player = rig.makePlayer();
        player.setLooping (c.looping);
        player.getChannelMixer()->getChannels()[0]->setPan (0.25f);
        player.setPlaying (true);
        rig.device->process();   // the device manager sizes its own buffer on its first block

        const auto allocations = AllocationCounter::allocationsDuring ([&]
        {
            for (int block = 0; block < 40; ++block)
                rig.device->process (block % 3 == 0 ? 100 : 256);
        });

        EXPECT_EQ (allocations, 0) << "document at " << c.documentRate << " Hz";
        EXPECT_TRUE (player.isPlaying());
        EXPECT_GT (player.getPositionInSeconds(), 0.0);
    }

    {
        // The block that reaches the end of a play that does not loop hands the end to the message
        // thread without allocating.
        PlayerRig rig (48000.0, 256, 2);
        ASSERT_TRUE (rig.load (rig.wav ("short.wav", 48000.0, makeSignal (2, 1000))));
        auto& player = rig.makePlayer();
        player.setLooping (false);
        player.setPlaying (true);
        rig.device->process();

        const auto allocations = AllocationCounter::allocationsDuring ([&]
        {
            for (int block = 0; block < 6; ++block)
                rig.device->process();
        });

        EXPECT_EQ (allocations, 0);
        EXPECT_TRUE (pumpUntil ([&] { return ! player.isPlaying(); }));
    }

    // The counter sees this thread's allocations.
    EXPECT_GT (AllocationCounter::allocationsDuring ([] { auto v = std::make_unique<std::vector<int>> (10); }), 0);
}

TEST (WaveCutListPlayerRealtime, SourcesAreLetGoOutsideTheCallbackLock)
{
    PlayerRig rig (48000.0, 256, 2);
    rig.context.formatManager.registerFormat (new LockProbeFormat(), false);
    LockProbeFormat::lock = &rig.context.deviceManager.getAudioCallbackLock();
    const auto signal = makeSignal (2, 4800);
    const auto a = writeWav (rig.folder["a.probe"], 48000.0, signal);
    const auto b = writeWav (rig.folder["b.probe"], 48000.0, signal);

    ASSERT_TRUE (rig.load (a));
    auto& player = rig.makePlayer();
    player.setPlaying (true);
    rig.device->process();

    // An edit: the document lets go of the old list first, so the player's copy is its last holder.
    auto other = WaveSourceFile::create (rig.context.formatManager, { b }, false);
    ASSERT_NE (other, nullptr);
    rig.document.setCutList (WaveCutList ({ { other, 0, 100 } }));
    EXPECT_EQ (LockProbeFormat::released, 1);

    other = nullptr;
    ASSERT_TRUE (rig.load (a));   // another document
    EXPECT_EQ (LockProbeFormat::released, 2);

    rig.document.close();
    EXPECT_EQ (LockProbeFormat::released, 3);
    EXPECT_EQ (LockProbeFormat::releasedUnderLock, 0);
    LockProbeFormat::lock = nullptr;
}

TEST (WaveCutListPlayerRealtime, TransportAndMixerChangeWhileTheDevicePlays)
{
    // The device's own thread pulls the chain while the message thread moves every mixer value,
    // seeks, starts and stops, switches looping and edits the cut list. Run under ThreadSanitizer
    // (WAVORIUM_TSAN=1 scripts/test) this is the check that the audio thread reads only atomics and
    // what is swapped in under the lock.
    PlayerRig rig (48000.0, 64, 2);
    const auto signal = makeSignal (4, 48000);
    ASSERT_TRUE (rig.load (rig.wav ("four.wav", 44100.0, signal)));
    auto& player = rig.makePlayer();
    auto* mixer = player.getChannelMixer();
    auto master = mixer->getMasterChannel();
    auto source = rig.document.getCutList().front().source;
    player.setPlaying (true);

    rig.device->startPulling();
    const auto started = juce::Time::getMillisecondCounter();
    int round = 0;

    while (round < 400 || rig.device->blocksPulled < 200)
    {
        auto& channels = mixer->getChannels();
        channels[round % 4]->setPan ((float) (round % 9) / 4.0f - 1.0f);
        channels[(round + 1) % 4]->setGain ((float) (round % 5));
        channels[(round + 2) % 4]->setMuted ((round & 1) != 0);
        channels[(round + 3) % 4]->setSoloed ((round & 2) != 0);
        master->setGain ((round & 4) != 0 ? 0.5f : 1.0f);

        if (round % 7 == 0)
            player.setPositionInSeconds ((double) (round % 10) / 10.0);
        if (round % 11 == 0)
            player.setLooping ((round & 8) == 0);
        if (round % 13 == 0)
            player.setPlaying (true);
        if (round % 17 == 0)
            rig.document.setCutList (WaveCutList ({ { source, 0, 1000 + round }, { source, 5000, 20000 } }));
        if (round % 29 == 0)
            player.setPlaying (false);

        EXPECT_GE (player.getPositionInSeconds(), 0.0);
        EXPECT_LE (player.getPositionInSeconds(), player.getLengthInSeconds());

        if (round % 16 == 0)
            pumpFor (1);

        ++round;

        if (juce::Time::getMillisecondCounter() - started > 20000)
            break;
    }

    rig.device->stopPulling();
    EXPECT_GT (rig.device->blocksPulled.load(), 0);
    pumpFor (10);
}
