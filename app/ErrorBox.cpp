/*
 * Shows errors in an asynchronous warning box whose text AlertText fits to the screen, and
 * supplies that box wherever a caller's ErrorBox is empty.
 */
#include "app/ErrorBox.h"
#include "app/AlertText.h"

#include <juce_gui_basics/juce_gui_basics.h>

void showErrorBox (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "ERROR", AlertText::fitToScreen (message));
}

ErrorBox errorBoxOrDefault (ErrorBox box)
{
    return box ? std::move (box) : ErrorBox (showErrorBox);
}
