#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's look and feel: the framework's V4 look with four colour schemes. */
class AppLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppLookAndFeel();

    /** Installs scheme 0 to 3; the stored index is clamped to that range. */
    void setColourScheme (int index);
    int getColourScheme() const noexcept { return colourSchemeIndex; }

private:
    int colourSchemeIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppLookAndFeel)
};
