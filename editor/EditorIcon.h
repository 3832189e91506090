#pragma once

#include <juce_core/juce_core.h>

/** The editor's built-in icons are SVG texts drawn in black on a square of 7.9375 units. */
namespace EditorIcon
{
/** Wraps drawing elements into an icon document: the square's almost invisible frame (so that every
    icon has the same bounds and scales alike) and a group stroking in the given colour, 0.52917 wide
    with round caps and joins, filling nothing unless an element says so. */
juce::String makeSvg (const juce::String& body, const juce::String& strokeColour = "#000");
} // namespace EditorIcon
