#include "editor/WaveformScalePane.h"

#include <cmath>

WaveformScalePane::ContentPane::ContentPane() = default;
WaveformScalePane::ContentPane::~ContentPane() = default;

void WaveformScalePane::ContentPane::setTimeRange (double newOffset, double newLength, double newRate)
{
    timeOffset = newOffset;
    length = newLength;
    sampleRate = newRate;
    updateTicks();
    repaint();
}

void WaveformScalePane::ContentPane::setMargins (int left, int right)
{
    leftMargin = left;
    rightMargin = right;
    updateTicks();
    repaint();
}

void WaveformScalePane::ContentPane::updateTicks()
{
    ticks.update (length, getWidth() - leftMargin - rightMargin);
}

void WaveformScalePane::ContentPane::resized()
{
    updateTicks();
    repaint();
}

void WaveformScalePane::ContentPane::parentSizeChanged()
{
    setBounds (getX(), getY(), getWidth(), getParentHeight());
}

double WaveformScalePane::ContentPane::timeToX (double displayedTime) const
{
    if (! (length > 0))
        return 0;

    return (getWidth() - rightMargin - leftMargin) * (displayedTime - timeOffset) / length + leftMargin;
}

std::vector<WaveformScalePane::ContentPane::Mark> WaveformScalePane::ContentPane::getMarks (juce::Rectangle<int> clip) const
{
    std::vector<Mark> marks;

    if (clip.isEmpty() || ! ticks.isValid())
        return marks;

    const auto w = getWidth();
    double a = 0, b = 0;

    if (leftMargin + rightMargin < w)
    {
        const auto scale = length / (w - leftMargin - rightMargin);
        a = (clip.getX() - leftMargin) * scale;
        b = (clip.getRight() - leftMargin) * scale;
    }

    // Lines outside the clip, and labels that cannot reach into it, are left out.
    const auto clipLeft = (double) clip.getX() - 1.0;
    const auto clipRight = (double) clip.getRight() + 1.0;
    const auto labelReach = (double) ticks.labelWidth;

    ticks.forEachMajor (a + timeOffset, b + timeOffset, 2 * (juce::int64) clip.getWidth() + 2, [&] (double u)
    {
        const auto x = timeToX (u);

        if (x >= clipLeft - labelReach && x <= clipRight + labelReach)
            marks.push_back ({ x, true, WaveformScaleTicks::labelText (u) });

        ticks.forEachMinor (u, [&] (double t)
        {
            const auto xm = timeToX (t);

            if (xm >= clipLeft && xm <= clipRight)
                marks.push_back ({ xm, false, {} });
        });
    });

    return marks;
}

void WaveformScalePane::ContentPane::drawLabel (juce::Graphics& g, const Mark& mark, int baseline) const
{
    const auto textWidth = ticks.font.getStringWidthFloat (mark.label);
    auto left = juce::roundToInt (mark.x - textWidth / 2.0f);

    // A label centred on a tick within half its width of the content's edge (the first and last
    // ticks, inside the margins) is moved inside, so it is read whole instead of cut off. The tick
    // of a label beyond the edge is not there: its label stays on it, cut, and never names the
    // time of a place where that time is not.
    const auto tickInside = mark.x >= 0.0 && mark.x < (double) getWidth();

    if (tickInside && left < 0)
        left = 0;
    else if (tickInside && (float) left + textWidth > (float) getWidth() && (float) getWidth() >= textWidth)
        left = getWidth() - (int) std::ceil (textWidth);

    // Always left-aligned at a computed x: the framework caches a line's glyphs by its text and
    // position but not by its justification, so a label drawn once aligned to the right at an x
    // would come back so when drawn centred at that x.
    g.drawSingleLineText (mark.label, left, baseline);
}

void WaveformScalePane::ContentPane::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();

    if (clip.getWidth() <= 0 || clip.getHeight() <= 0)
        return;

    g.setColour (backgroundColour);
    g.fillRect (clip);

    if (! ticks.isValid())
        return;

    g.setColour (textColour);
    g.setFont (ticks.font);

    const auto h = (float) getHeight();
    const auto top = ticks.font.getHeight() + 1.0f;
    const auto mid = (top + h) / 2.0f;
    const auto baseline = juce::roundToInt (top - (ticks.font.getHeight() - ticks.font.getAscent()));

    for (const auto& mark : getMarks (clip))
    {
        g.drawLine ((float) mark.x, mark.isMajor ? top : mid, (float) mark.x, h);

        if (mark.isMajor)
            drawLabel (g, mark, baseline);
    }
}

//==============================================================================
WaveformScalePane::WaveformScalePane()
{
    addAndMakeVisible (content);
}

WaveformScalePane::~WaveformScalePane() = default;

void WaveformScalePane::setTimeRange (double timeOffset, double length, double sampleRate)
{
    content.setTimeRange (timeOffset, length, sampleRate);
}

void WaveformScalePane::followPlotPane (const juce::Component& plotPane)
{
    content.setBounds (plotPane.getX(), 0, plotPane.getWidth(), getHeight());
    repaint();
}
