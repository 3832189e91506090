/*
 * Paints and builds the pieces the list bars share: the background with its edge lines, a
 * recoloured close icon and a font scaled from the default height.
 */
#include "library/FileListBar.h"
#include "app/AppLookAndFeel.h"
#include "app/IconDrawable.h"

void FileListBar::paintBackground (juce::Graphics& g, const juce::Component& bar)
{
    const auto background = bar.findColour (juce::ResizableWindow::backgroundColourId);
    g.fillAll (background);

    // A zero-width bar gets only the fill.
    if (bar.getWidth() > 0)
    {
        g.setColour (background.brighter (0.1f));
        // One-pixel lines: the lighter one along the top row, the darker one along the bottom row.
        g.fillRect (0, 0, bar.getWidth(), 1);
        g.setColour (background.darker (0.1f));
        g.fillRect (0, bar.getHeight() - 1, bar.getWidth(), 1);
    }
}

std::unique_ptr<juce::Drawable> FileListBar::makeCloseIcon (juce::LookAndFeel& lookAndFeel)
{
    static const char* const svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="7.9375" height="7.9375" viewBox="0 0 7.9375 7.9375">)"
        R"(<path d="M 1.3229,1.3229 6.6146,6.6146 M 1.3229,6.6146 6.6146,1.3229" fill="none" stroke="#000000")"
        R"( stroke-width="0.79375" stroke-linecap="round" stroke-linejoin="round"/></svg>)";

    return createRecolouredIcon (svg, std::strlen (svg), lookAndFeel.findColour (juce::DrawableButton::textColourOnId));
}

juce::Font FileListBar::pointFont (float factor)
{
    // For example, a factor of 0.7 gives 70% of the default font's height.
    return AppLookAndFeel::pointFont (juce::Font().getHeight() * factor);
}
