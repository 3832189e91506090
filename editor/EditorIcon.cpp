/*
 * Builds an icon's SVG text by wrapping the caller's elements in a fixed 7.9375-unit document and
 * a stroking group.
 */
#include "editor/EditorIcon.h"

namespace EditorIcon
{
juce::String makeSvg (const juce::String& body, const juce::String& strokeColour)
{
    // The frame sets its own black stroke at 0.01 opacity, so it ignores strokeColour.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"7.9375\" height=\"7.9375\" viewBox=\"0 0 7.9375 7.9375\">"
           "<g fill=\"none\" stroke=\"" + strokeColour + "\" stroke-width=\"0.52917\""
           " stroke-linecap=\"round\" stroke-linejoin=\"round\">"
           "<rect x=\"0\" y=\"0\" width=\"7.9375\" height=\"7.9375\" stroke=\"#000\" stroke-opacity=\"0.01\"/>"
         + body
         + "</g></svg>";
}
} // namespace EditorIcon
