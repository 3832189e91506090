#include "editor/EditorIcon.h"

namespace EditorIcon
{
juce::String makeSvg (const juce::String& body, const juce::String& strokeColour)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7.9375\" height=\"7.9375\" viewBox=\"0 0 7.9375 7.9375\">"
           "<g fill=\"none\" stroke=\"" + strokeColour + "\" stroke-width=\"0.52917\""
           " stroke-linecap=\"round\" stroke-linejoin=\"round\">"
           "<rect x=\"0\" y=\"0\" width=\"7.9375\" height=\"7.9375\" stroke=\"#000\" stroke-opacity=\"0.01\"/>"
         + body
         + "</g></svg>";
}

std::unique_ptr<juce::Drawable> createRecoloured (const juce::String& svg, juce::Colour colour)
{
    const auto utf8 = svg.toUTF8();
    auto drawable = juce::Drawable::createFromImageData (utf8.getAddress(), utf8.sizeInBytes() - 1);

    const juce::Colour black (0xff000000);

    if (drawable != nullptr && colour != black)
        drawable->replaceColour (black, colour);

    return drawable;
}
} // namespace EditorIcon
