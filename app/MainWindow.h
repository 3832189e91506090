#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one main window. */
class MainWindow : public juce::DocumentWindow
{
public:
    using juce::DocumentWindow::DocumentWindow;

    /** Closes the window for good: it deletes itself (called by the application's shutdown). */
    virtual void closeWindow() = 0;
};
