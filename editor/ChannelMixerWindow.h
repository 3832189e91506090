#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The mixer window: a top-level window with one strip per channel of the player's mixer. It
    deletes itself when closed; owners keep only a safe pointer. */
class ChannelMixerWindow : public juce::DocumentWindow
{
public:
    using juce::DocumentWindow::DocumentWindow;
    ~ChannelMixerWindow() override = default;

    /** Deletes the window. */
    virtual void closeWindow() = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelMixerWindow)
};
