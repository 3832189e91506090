#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the file list's filter and rename bars share. */
struct FileListBar
{
    /** Fills the bar with its background, a lighter line at the top and a darker one at the bottom. */
    static void paintBackground (juce::Graphics& g, const juce::Component& bar);

    /** The close button's diagonal cross, in the look and feel's drawable-button text colour. */
    static std::unique_ptr<juce::Drawable> makeCloseIcon (juce::LookAndFeel& lookAndFeel);

    /** The default font at a point height of its default height times the factor. */
    static juce::Font pointFont (float factor);
};
