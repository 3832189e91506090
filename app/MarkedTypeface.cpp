/*
 * Wraps another typeface and sends every text measurement and glyph lookup through marked, which
 * swaps each surrogate code point for U+FFFD before the inner typeface sees the text. Ascent,
 * descent, hinting, outlines and edge tables pass straight through, because the glyph numbers they
 * receive already came from the marked text.
 */
#include "app/MarkedTypeface.h"

namespace
{
// The range holds both halves of a pair; iterating a JUCE string yields whole code points, so any
// value met here is drawn as the mark.
bool isSurrogate (juce::juce_wchar c) noexcept { return c >= 0xd800 && c <= 0xdfff; }
} // namespace

// The wrapper takes the inner typeface's name and style, so font matching sees the same identity.
MarkedTypeface::MarkedTypeface (juce::Typeface::Ptr typefaceToDrawWith)
    : juce::Typeface (typefaceToDrawWith->getName(), typefaceToDrawWith->getStyle()),
      inner (std::move (typefaceToDrawWith))
{
}

juce::String MarkedTypeface::marked (const juce::String& text)
{
    auto p = text.getCharPointer();

    // Stops at the first surrogate, so text without one costs a single scan.
    while (! p.isEmpty() && ! isSurrogate (*p))
        ++p;

    if (p.isEmpty())
        return text;   // the usual case: no copy

    juce::String result;
    // U+FFFD and a surrogate code point both take three bytes as UTF-8, so the size stays about
    // the same; the extra eight bytes are only slack.
    result.preallocateBytes (text.getNumBytesAsUTF8() + 8);

    // Each character maps to exactly one, so glyph positions stay aligned with character positions
    // in the caller's text.
    for (auto c : text)
        result += juce::String::charToString (isSurrogate (c) ? (juce::juce_wchar) 0xfffd : c);

    return result;
}

bool MarkedTypeface::isSuitableForFont (const juce::Font& font) const   { return inner->isSuitableForFont (font); }
float MarkedTypeface::getAscent() const                                 { return inner->getAscent(); }
float MarkedTypeface::getDescent() const                                { return inner->getDescent(); }
float MarkedTypeface::getHeightToPointsFactor() const                   { return inner->getHeightToPointsFactor(); }
bool MarkedTypeface::isHinted() const                                   { return inner->isHinted(); }

float MarkedTypeface::getStringWidth (const juce::String& text)
{
    // The marked text has the same character count as the caller's, so widths and offsets match
    // the text being edited.
    return inner->getStringWidth (marked (text));
}

void MarkedTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    inner->getGlyphPositions (marked (text), glyphs, xOffsets);
}

bool MarkedTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return inner->getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* MarkedTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    return inner->getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
