#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A drawable made from an SVG document drawn in black, with black replaced by the colour (left
    black when the colour is black). Null when the document does not parse. */
std::unique_ptr<juce::Drawable> createRecolouredIcon (const void* svgData, size_t svgSize, juce::Colour colour);

/** The same from an SVG text. */
std::unique_ptr<juce::Drawable> createRecolouredIcon (const juce::String& svgText, juce::Colour colour);
