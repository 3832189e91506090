#pragma once

#include "editor/ChannelMixerStripPane.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The mixer window's content: one 48 px strip per mixer channel in a horizontally scrolling
    viewport, and the master strip at the right. The strips follow the mixer's channel count on its
    change message. */
class ChannelMixerContentPane : public juce::Component,
                                private juce::ChangeListener
{
public:
    explicit ChannelMixerContentPane (ChannelMixerAudioSource& mixer);
    ~ChannelMixerContentPane() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // For tests.
    int getNumStrips() const noexcept { return strips.size(); }
    ChannelMixerStripPane* getStrip (int index) const noexcept { return strips[index]; }
    ChannelMixerStripPane& getMasterStrip() noexcept { return masterStrip; }
    juce::Viewport& getViewport() noexcept { return viewport; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void synchroniseStrips();
    void updateScrollBarColour();

    ChannelMixerAudioSource& mixer;
    juce::OwnedArray<ChannelMixerStripPane> strips;
    ChannelMixerStripPane masterStrip;
    juce::Component holder;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelMixerContentPane)
};
