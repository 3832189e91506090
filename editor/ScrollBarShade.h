#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Gives the bar the thumb colour while it can scroll (its total range is longer than its visible
    one, which is not empty), and otherwise the same colour without saturation, so that an idle
    scroll bar shows a grey thumb. */
void shadeScrollBarThumb (juce::ScrollBar& bar, juce::Colour thumb);
