#pragma once

#include <juce_graphics/juce_graphics.h>

/** Another typeface, drawing each lone surrogate character as the replacement mark U+FFFD.

    The framework reads each byte of a name that is not valid UTF-8 as such a character (U+DC80 +
    byte) and writes it back as that byte, so the text of such a name keeps its bytes but has no
    glyph for them. Every text the program or the framework draws through this typeface (the
    choosers' boxes, labels, fields, menus, tooltips, boxes) shows them with the mark the file list
    uses, while the text itself, and what is done with it, keeps the name's bytes. One character
    stays one glyph, so carets and selections in a text editor stay where they are. */
class MarkedTypeface : public juce::Typeface
{
public:
    explicit MarkedTypeface (juce::Typeface::Ptr typefaceToDrawWith);

    /** The text as drawn: each lone surrogate becomes U+FFFD. */
    static juce::String marked (const juce::String& text);

    bool isSuitableForFont (const juce::Font&) const override;
    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path&) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;
    bool isHinted() const override;

private:
    const juce::Typeface::Ptr inner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarkedTypeface)
};
