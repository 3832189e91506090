#include "app/FileNameOrder.h"

int compareFileNamesNaturally (const juce::String& first, const juce::String& second)
{
    if (const auto natural = first.compareNatural (second, false); natural != 0)
        return natural;

    return first.compare (second);
}
