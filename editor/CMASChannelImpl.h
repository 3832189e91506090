#pragma once

#include "editor/ChannelMixerAudioSource.h"

#include <atomic>

class ChannelMixerAudioSourceImpl;
class MuteSoloController;

/**
    A mixer channel: its pan and gain, and its mute and solo flags kept in the mixer's controller.

    Pan and gain are atomics, read by the audio thread while the message thread changes them.
    A channel can outlive its place in the mixer (a mixer window strip may still hold it); once
    detached it reports defaults and ignores flag changes.
*/
class CMASChannelImpl : public ChannelMixerAudioSource::Channel,
                        private juce::ChangeListener
{
public:
    CMASChannelImpl (ChannelMixerAudioSourceImpl& owner, MuteSoloController& controller, int index);
    ~CMASChannelImpl() override;

    int getIndex() const override { return index; }
    bool getDefaultMute() const override { return false; }
    bool getDefaultSolo() const override { return false; }
    float getDefaultPan() const override;
    float getDefaultGain() const override { return 1.0f; }
    bool isMuted() const override;
    bool isSoloed() const override;
    float getPan() const override { return pan.load (std::memory_order_relaxed); }
    float getGain() const override { return gain.load (std::memory_order_relaxed); }
    void setMuted (bool shouldBeMuted) override;
    void setSoloed (bool shouldBeSoloed) override;
    void setPan (float newPan) override;
    void setGain (float newGain) override;

    /** Stops listening to the controller and forgets the mixer; called when the mixer lets the channel go. */
    void detach();

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    bool isMaster() const noexcept { return index < 0; }
    void store (std::atomic<float>& value, float clamped);

    ChannelMixerAudioSourceImpl* owner;
    MuteSoloController* controller;
    const int index;
    std::atomic<float> pan { 0.0f };
    std::atomic<float> gain { 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CMASChannelImpl)
};
