#pragma once

#include <juce_graphics/juce_graphics.h>

/** The light and dark shades of a bar colour drawn as its edge lines: each channel moved by
    1/1.1 towards white or towards black, alpha kept. */
struct SplitBarShades
{
    explicit SplitBarShades (juce::Colour c)
        : light (shade (c, true)), dark (shade (c, false))
    {
    }

    juce::Colour light, dark;

private:
    static juce::Colour shade (juce::Colour c, bool lighter)
    {
        const float factor = 0.9090909f;
        auto channel = [&] (juce::uint8 v)
        {
            return (juce::uint8) (lighter ? (int) (255.0f - (float) (255 - v) * factor)
                                          : (int) ((float) v * factor));
        };

        return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
    }
};
