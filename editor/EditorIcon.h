#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The editor's built-in icons are SVG texts drawn in black on a square of 7.9375 units. */
namespace EditorIcon
{
/** Wraps drawing elements into an icon document: the square's almost invisible frame (so that every
    icon has the same bounds and scales alike) and a group stroking in the given colour, 0.52917 wide
    with round caps and joins, filling nothing unless an element says so. */
juce::String makeSvg (const juce::String& body, const juce::String& strokeColour = "#000");

/** Parses the SVG text and replaces every opaque black in it by the colour, unless the colour is
    opaque black itself; null when the text does not parse. */
std::unique_ptr<juce::Drawable> createRecoloured (const juce::String& svg, juce::Colour colour);
} // namespace EditorIcon
