#pragma once

#include <juce_graphics/juce_graphics.h>

/** Messages for the program's alert boxes, fitted to the screen. The framework's box grows with its
    text and wraps lines only at spaces, so a long path (which has none) would make it as wide as the
    screen allows and run past its edge; here such words are broken or shortened first. */
struct AlertText
{
    /** The message with every word wider than maxWidth broken into lines at most maxWidth wide,
        preferably after a "/"; a word that would take more than maxLines lines is first shortened in
        the middle (its start and end stay, "…" stands for the rest). Other text is left alone. */
    static juce::String fit (const juce::String& message, const juce::Font& font, float maxWidth, int maxLines = 4);

    /** The message fitted to the text width of an alert box on the main display, in the default
        look and feel's message font. */
    static juce::String fitToScreen (const juce::String& message);
};
