/*
 * Supplies predictable input for mixer tests. Each pull fills every channel of the request with
 * its level, either constant or multiplied by a running frame count when the ramp is on. It also
 * records how often it was pulled and with how many samples, in atomics that another thread can
 * read while the audio thread pulls.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

/** Input for mixer tests: channel c holds levels[c] times a running frame count (or the level alone). */
class ChannelMixerTestSource : public juce::AudioSource
{
public:
    explicit ChannelMixerTestSource (std::vector<float> channelLevels, bool rampToUse = false)
        : levels (std::move (channelLevels)), ramp (rampToUse) {}

    void prepareToPlay (int samplesPerBlockExpected, double) override { preparedBlockSize = samplesPerBlockExpected; }
    void releaseResources() override { ++releases; }

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override
    {
        ++pulls;
        lastNumSamples = info.numSamples;
        largestRequest = juce::jmax (largestRequest.load(), info.numSamples);

        for (int c = 0; c < info.buffer->getNumChannels(); ++c)
        {
            auto* d = info.buffer->getWritePointer (c, info.startSample);
            /* Channels beyond the list of levels are written as silence. */
            const auto level = c < (int) levels.size() ? levels[(size_t) c] : 0.0f;

            for (int i = 0; i < info.numSamples; ++i)
                d[i] = ramp ? level * (float) (frame + i + 1) : level;
        }

        /* The count runs on across pulls, so a ramp continues. Pulls of 100 and then 28 samples at
           level 2 write 2, 4, …, 200 and then 202, …, 256. */
        frame += info.numSamples;
    }

    std::vector<float> levels;
    bool ramp;
    std::atomic<int> pulls { 0 }, lastNumSamples { 0 }, largestRequest { 0 }, releases { 0 };
    int preparedBlockSize = -1;
    juce::int64 frame = 0;
};
