#include "app/AppLookAndFeel.h"

AppLookAndFeel::AppLookAndFeel() = default;

void AppLookAndFeel::setColourScheme (int index)
{
    colourSchemeIndex = juce::jlimit (0, 3, index);
}
