#pragma once

#include "editor/ChannelMixerAudioSource.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** One strip of the mixer window: the channel's number, mute and solo buttons, a pan knob and a
    gain fader. The master strip (index -1) shows "master", a reset button in place of the knob,
    and sets the master gain.

    The buttons do not toggle themselves: a click asks the channel, and the strip shows the new
    state when the channel's change message arrives. */
class ChannelMixerStripPane : public juce::Component,
                              private juce::ChangeListener
{
public:
    ChannelMixerStripPane (ChannelMixerAudioSource& mixer, int index);
    ~ChannelMixerStripPane() override;

    /** Renews what depends on the mixer's channel count (the knob's double-click pan). */
    void mixerChanged();

    bool isMaster() const noexcept { return channel != nullptr && channel->getIndex() < 0; }
    ChannelMixerAudioSource::Channel* getChannel() const noexcept { return channel.get(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // For tests.
    juce::Label& getLabel() noexcept { return label; }
    juce::DrawableButton& getMuteButton() noexcept { return muteButton; }
    juce::DrawableButton& getSoloButton() noexcept { return soloButton; }
    juce::DrawableButton& getResetButton() noexcept { return resetButton; }
    juce::Slider& getGainSlider() noexcept { return gainSlider; }
    juce::Slider& getPanKnob() noexcept { return panKnob; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void updateFromChannel();

    ChannelMixerAudioSource& mixer;
    ChannelMixerAudioSource::Channel::Ptr channel;
    juce::Label label;
    juce::DrawableButton muteButton { "mute", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton soloButton { "solo", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton resetButton { "reset", juce::DrawableButton::ImageOnButtonBackground };
    juce::Slider gainSlider;
    juce::Slider panKnob;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelMixerStripPane)
};
