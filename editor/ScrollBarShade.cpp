/*
 * Reads the bar's ranges once, so it must be called again whenever they change for the shade to
 * follow.
 */
#include "editor/ScrollBarShade.h"

void shadeScrollBarThumb (juce::ScrollBar& bar, juce::Colour thumb)
{
    const auto visible = bar.getCurrentRangeSize();
    const auto scrollable = bar.getMaximumRangeLimit() - bar.getMinimumRangeLimit() > visible && visible > 0;
    bar.setColour (juce::ScrollBar::thumbColourId, scrollable ? thumb : thumb.withSaturation (0.0f));
}
