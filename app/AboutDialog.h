#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The About box: a small borderless window, modal over the main window yet letting every mouse
    event through, so the main window stays usable. It deletes itself in close(). */
class AboutDialog : public juce::ResizableWindow
{
public:
    using juce::ResizableWindow::ResizableWindow;

    /** Leaves the modal state with result 0, then deletes the dialog. */
    virtual void close() = 0;

    /** Creates a dialog, centres it on the parent, shows it and makes it modal with the keyboard
        focus; returns a safe pointer to it. */
    static juce::Component::SafePointer<AboutDialog> showAsync (juce::Component* parent);
};
