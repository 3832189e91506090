/*
 * Mixes the input's channels to stereo in chunks of at most the prepared block size. Each chunk is
 * pulled into a private buffer, then every sounding channel is added to the left and right
 * outputs, scaled by its gain, the master gain and a pan law. setSource() resizes the channel
 * list, the controller and the buffer together. prepareToPlay() must come first, or
 * getNextAudioBlock() outputs silence. The destructor detaches every channel before releasing
 * them.
 */
#include "editor/ChannelMixerAudioSourceImpl.h"

#include "editor/CMASChannelImpl.h"

#include <cmath>

ChannelMixerAudioSourceImpl::ChannelMixerAudioSourceImpl()
    : master (new CMASChannelImpl (*this, controller, -1))
{
}

ChannelMixerAudioSourceImpl::~ChannelMixerAudioSourceImpl()
{
    // A mixer window strip may still hold a channel: it must not reach back into this mixer.
    static_cast<CMASChannelImpl*> (master.get())->detach();

    for (auto* channel : channels)
        static_cast<CMASChannelImpl*> (channel)->detach();

    buffer.setSize (0, 0);
    master = nullptr;
    channels.clear();
}

void ChannelMixerAudioSourceImpl::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    blockSize = juce::jmax (0, samplesPerBlockExpected);
    buffer.setSize (channels.size(), blockSize);

    if (input != nullptr)
        input->prepareToPlay (samplesPerBlockExpected, sampleRate);
}

void ChannelMixerAudioSourceImpl::releaseResources()
{
    blockSize = 0;

    if (buffer.getNumChannels() != 0 || buffer.getNumSamples() != 0)
        buffer.setSize (0, 0);

    if (input != nullptr)
        input->releaseResources();
}

void ChannelMixerAudioSourceImpl::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // The output is cleared first, so an early return or channels skipped below leave silence.
    info.clearActiveBufferRegion();

    // Unprepared (block size 0): silence, rather than a loop that never advances.
    if (blockSize <= 0 || info.numSamples <= 0)
        return;

    auto& out = *info.buffer;
    const auto numOutputs = juce::jmin (2, out.getNumChannels());
    // Takes the smallest of the three sizes, so no index runs past the channel list, the buffer or
    // the controller.
    const auto numChannels = juce::jmin (channels.size(), buffer.getNumChannels(), controller.size());

    for (int done = 0; done < info.numSamples;)
    {
        // For example, 1024 samples requested with blockSize 512 take two passes of 512.
        const auto n = juce::jmin (blockSize, info.numSamples - done);

        // What the input leaves unwritten (past the end of a play that does not loop) is silence,
        // never the previous block again.
        buffer.clear (0, n);

        if (input != nullptr)
            input->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, 0, n));

        const auto masterGain = master->getGain();
        const auto anySoloed = controller.isAnySoloed();

        for (int i = 0; i < numChannels; ++i)
        {
            if (! controller.sounds (i, anySoloed))
                continue;

            const auto* channel = channels.getObjectPointerUnchecked (i);
            // Constant-power pan: pan -1 gives theta 0 (left gain 1, right 0), pan 0 gives π/4
            // (both about 0.707) and pan 1 gives π/2 (right only).
            const auto theta = ((channel->getPan() + 1.0f) * 3.1415927f) * 0.25f;
            const auto g = channel->getGain() * masterGain;

            // With a mono output only the left share is added.
            if (numOutputs > 0)
                out.addFrom (0, info.startSample + done, buffer, i, 0, n, g * std::cos (theta));

            if (numOutputs > 1)
                out.addFrom (1, info.startSample + done, buffer, i, 0, n, g * std::sin (theta));
        }

        done += n;
    }
}

void ChannelMixerAudioSourceImpl::setSource (juce::AudioSource* newInput, int numChannels)
{
    numChannels = juce::jmax (0, numChannels);
    input = newInput;

    // Each channel is detached first, so a channel still held elsewhere stops reaching this mixer.
    while (channels.size() > numChannels)
    {
        static_cast<CMASChannelImpl*> (channels.getLast().get())->detach();
        channels.removeLast();
    }

    // New channels take the next index, so indices stay 0 to numChannels − 1 in order.
    while (channels.size() < numChannels)
        channels.add (new CMASChannelImpl (*this, controller, channels.size()));

    controller.resize (numChannels);
    controller.update();
    controller.sendChangeMessage();

    resetChannels (false);

    buffer.setSize (numChannels, blockSize);
    sendChangeMessage();
}

void ChannelMixerAudioSourceImpl::resetChannels (bool includeMaster)
{
    for (auto* channel : channels)
    {
        // Goes through the setters, so defaults are clamped and listeners are notified of each
        // value that actually changes.
        channel->setMuted (channel->getDefaultMute());
        channel->setSoloed (channel->getDefaultSolo());
        channel->setPan (channel->getDefaultPan());
        channel->setGain (channel->getDefaultGain());
    }

    if (includeMaster)
    {
        master->setMuted (false);
        master->setSoloed (false);
        master->setGain (1.0f);
    }
}
