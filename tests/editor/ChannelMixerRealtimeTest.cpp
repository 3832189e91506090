#include "editor/ChannelMixerAudioSourceImpl.h"
#include "editor/ChannelMixerTestSource.h"
#include "support/TestSupport.h"

#include <atomic>
#include <cmath>
#include <thread>

// The sanitizer runtimes (ASan, TSan) call these hooks on every allocation and release, operator new
// included; declared weak so that a build without a sanitizer still links.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, size_t),
                                                          void (*) (const volatile void*)) __attribute__ ((weak));

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocations { 0 };

void onAllocate (const volatile void*, size_t)
{
    if (countingThisThread)
        ++allocations;
}

void onFree (const volatile void* p)
{
    if (countingThisThread && p != nullptr)
        ++allocations;
}

bool installAllocationHooks()
{
    static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr
                               && __sanitizer_install_malloc_and_free_hooks (onAllocate, onFree) != 0;
    return installed;
}

/** Counts allocations and releases made by this thread while it lives. */
struct AllocationCounter
{
    AllocationCounter() { allocations = 0; countingThisThread = true; }
    ~AllocationCounter() { countingThisThread = false; }
    int count() const { return allocations.load(); }
};
} // namespace

TEST (ChannelMixerRealtime, MixingNeitherAllocatesNorFrees)
{
    if (! installAllocationHooks())
        GTEST_SKIP() << "allocation counting needs the sanitizer build (scripts/test)";

    std::vector<float> levels (8, 0.125f);
    ChannelMixerTestSource source (levels);
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (&source, (int) levels.size());
    mixer.prepareToPlay (256, 48000.0);
    mixer.getChannels()[3]->setSoloed (true);
    mixer.getChannels()[4]->setSoloed (true);
    mixer.getChannels()[4]->setPan (0.3f);
    mixer.getMasterChannel()->setGain (0.7f);

    juce::AudioBuffer<float> out (2, 2048);
    juce::AudioBuffer<float> mono (1, 100);

    {
        AllocationCounter counter;
        for (int i = 0; i < 20; ++i)
        {
            mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, 2048));    // several blocks
            mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 17, 100));
            mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&mono, 0, 100));
        }
        EXPECT_EQ (counter.count(), 0);
    }

    {
        // The counter itself works: the same thread allocating is seen.
        AllocationCounter counter;
        auto block = std::make_unique<std::vector<float>> (16);
        EXPECT_GT (counter.count(), 0);
    }

    EXPECT_GT (source.pulls, 0);
    EXPECT_NE (out.getSample (0, 20), 0.0f);
}

TEST (ChannelMixerRealtime, ValuesChangeWhileTheAudioThreadMixes)
{
    // Channel 0 (level 1) is soloed throughout; channel 1 is never heard; channel 2 is soloed but
    // muted. The message thread keeps recomputing the summaries, moves the unheard channel and
    // switches the master gain: every sub-block must hold channel 0 alone at one of the two master gains.
    constexpr int numChannels = 6;
    ChannelMixerTestSource source ({ 1.0f, 64.0f, 64.0f, 64.0f, 64.0f, 64.0f });
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (&source, numChannels);
    mixer.prepareToPlay (32, 192000.0);

    auto& channels = mixer.getChannels();
    auto master = mixer.getMasterChannel();
    channels[0]->setSoloed (true);
    channels[2]->setSoloed (true);
    channels[2]->setMuted (true);

    const float expected[] = { 0.70710677f, 0.70710677f * 0.5f };
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, wrongBlocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> out (2, 32);

        while (! stop)
        {
            mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, 0, 32));
            const auto v = out.getSample (0, 0);
            bool ok = std::abs (v - expected[0]) < 1e-6f || std::abs (v - expected[1]) < 1e-6f;

            for (int i = 1; i < 32; ++i)
                ok = ok && out.getSample (0, i) == v && out.getSample (1, i) == v;

            if (! ok)
                ++wrongBlocks;

            ++blocks;
        }
    });

    for (int round = 0; round < 3000 || blocks < 1000; ++round)
    {
        channels[3]->setMuted ((round & 1) != 0);
        channels[4]->setMuted (true);
        channels[4]->setSoloed ((round & 2) != 0);
        channels[1]->setPan ((float) (round % 7) / 7.0f);
        channels[1]->setGain ((float) (round % 5));
        channels[5]->setMuted (true);
        channels[5]->setSoloed ((round & 4) != 0);
        master->setGain ((round & 8) != 0 ? 0.5f : 1.0f);
        channels[4]->setSoloed (false);
        channels[4]->setMuted (false);

        if (round % 256 == 0)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    stop = true;
    audio.join();
    EXPECT_GT (blocks, 0);
    EXPECT_EQ (wrongBlocks, 0) << "a block was mixed with half-updated solo or mute state";
    testing_support::pumpFor (20);
}
