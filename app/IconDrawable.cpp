/*
 * Parses an SVG with the framework's drawable loader and swaps black for the given colour.
 */
#include "app/IconDrawable.h"

std::unique_ptr<juce::Drawable> createRecolouredIcon (const void* svgData, size_t svgSize, juce::Colour colour)
{
    auto drawable = juce::Drawable::createFromImageData (svgData, svgSize);

    if (drawable != nullptr && colour != juce::Colours::black)
        drawable->replaceColour (juce::Colours::black, colour);

    return drawable;
}

std::unique_ptr<juce::Drawable> createRecolouredIcon (const juce::String& svgText, juce::Colour colour)
{
    const auto utf8 = svgText.toUTF8();
    // sizeInBytes counts the terminating zero, which the parser is not given.
    return createRecolouredIcon (utf8.getAddress(), utf8.sizeInBytes() - 1, colour);
}
