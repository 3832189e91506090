/*
 * Draws an SVG logo, recoloured white or black to contrast with the look-and-feel's window
 * background, centred on a black or white fill. lookAndFeelChanged rebuilds the drawable and its
 * 32-pixel-high width; paint only uses what that call left.
 */
#include "app/LogoHeaderPane.h"
#include "app/IconDrawable.h"

#include <BinaryData.h>

LogoHeaderPane::LogoHeaderPane()
    : LogoHeaderPane (BinaryData::logo_svg, (size_t) BinaryData::logo_svgSize)
{
}

LogoHeaderPane::LogoHeaderPane (const void* data, size_t size)
    : svgData (data), svgSize (size)
{
}

LogoHeaderPane::~LogoHeaderPane() = default;

void LogoHeaderPane::lookAndFeelChanged()
{
    // Lightness under 0.5 counts as a dark scheme.
    isDark = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId).getLightness() < 0.5f;
    logo = createRecolouredIcon (svgData, svgSize, isDark ? juce::Colours::white : juce::Colours::black);
    logoWidth = 0;

    if (logo != nullptr)
    {
        const auto bounds = logo->getDrawableBounds();

        // A zero-height drawable cannot be scaled, so the logo is dropped. Otherwise, bounds of
        // 200 by 50 give a width of 200 * 32 / 50 = 128.
        if (bounds.getHeight() > 0.0f)
            logoWidth = juce::roundToInt (bounds.getWidth() * 32.0f / bounds.getHeight());
        else
            logo.reset();   // nothing sensible to scale
    }

    repaint();
}

void LogoHeaderPane::paint (juce::Graphics& g)
{
    g.fillAll (isDark ? juce::Colours::black : juce::Colours::white);

    if (logo != nullptr)
        logo->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}
