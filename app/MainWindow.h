#pragma once

#include "app/AppContext.h"

/** The program's main window. Its close button makes the application's quit request,
    except while a modal component (a progress dialog or a question) blocks it. */
class MainWindow : public juce::DocumentWindow
{
public:
    MainWindow (const juce::String& title, AppContext* context);
    ~MainWindow() override;

    /** Closes the window for good: it deletes itself. */
    void closeWindow();

    void closeButtonPressed() override;

private:
    AppContext* const context;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
