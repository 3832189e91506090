#include "app/ErrorBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

void showErrorBox (const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "ERROR", message);
}

ErrorBox errorBoxOrDefault (ErrorBox box)
{
    return box ? std::move (box) : ErrorBox (showErrorBox);
}
