#include "editor/WaveformScalePane.h"

#include "app/TextHelpers.h"
#include "editor/WaveformTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const double majorSteps[] = { 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 30, 60, 120, 300, 600, 1800, 3600, 7200, 18000, 36000 };
const double minorSteps[] = { 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 30, 60, 120, 300, 600, 1800, 3600, 7200 };

TEST (WaveformScaleTicks, ChoosesTheFirstMajorStepCoveringOneAndAHalfLabels)
{
    WaveformScaleTicks ticks;
    EXPECT_FLOAT_EQ (ticks.font.getHeightInPoints(), juce::Font().getHeight() * 0.75f);

    ticks.update (0, 1000);
    EXPECT_FALSE (ticks.isValid());
    ticks.update (10, -1);
    EXPECT_FALSE (ticks.isValid());

    ticks.update (3600, 1000);
    ASSERT_TRUE (ticks.isValid());
    const auto labelWidth = (int) std::ceil (ticks.font.getStringWidthFloat ("00:00:00.000"));
    EXPECT_EQ (ticks.labelWidth, labelWidth);

    for (double len : { 0.001, 0.5, 7.0, 60.0, 3600.0, 86400.0, 1e9 })
    {
        ticks.update (len, 1000);
        const auto x = labelWidth * 1.5 * len / 1000;
        size_t row = 0;
        while (row + 1 < std::size (majorSteps) && majorSteps[row] < x)
            ++row;
        EXPECT_EQ (ticks.major, majorSteps[row]) << len;
        EXPECT_EQ (ticks.minor, minorSteps[row]) << len;
    }
}

TEST (WaveformScaleTicks, MajorsAreCountedSoHugeOffsetsEnd)
{
    WaveformScaleTicks ticks;
    ticks.update (1.0, 1000);
    ticks.update (0.01 * 1000 / (1.5 * ticks.labelWidth), 1000);
    ASSERT_EQ (ticks.major, 0.01);

    // A time reference near 2^63 frames at 48 kHz: u + 0.01 == u there.
    const auto offset = 9.2e18 / 48000.0;
    ASSERT_EQ (offset + 0.01, offset);
    int calls = 0;
    ticks.forEachMajor (offset, offset + 0.5, 1000, [&] (double) { ++calls; });
    // k near 1.9e16 is a double only to within 4: about 51 majors.
    EXPECT_GE (calls, 46);
    EXPECT_LE (calls, 56);

    // More majors than the limit are thinned, never looped through one by one.
    calls = 0;
    ticks.forEachMajor (0, 1e6, 100, [&] (double u) { ++calls; EXPECT_GE (u, 0.0); });
    EXPECT_LE (calls, 101);
    EXPECT_GE (calls, 99);
}

/** A ruler whose content is as wide as a canvas of the given width, margins 8. */
struct Ruler
{
    Ruler (int canvasWidth, double offset, double len)
    {
        ruler.setSize (1000, 24);
        ruler.getContentPane().setMargins (8, 8);
        canvas.setBounds (0, 0, canvasWidth, 100);
        ruler.followPlotPane (canvas);
        ruler.setTimeRange (offset, len, 48000);
    }

    std::vector<WaveformScalePane::ContentPane::Mark> majors (juce::Rectangle<int> clip = {}) const
    {
        auto& content = const_cast<WaveformScalePane&> (ruler).getContentPane();
        std::vector<WaveformScalePane::ContentPane::Mark> result;
        for (auto& m : content.getMarks (clip.isEmpty() ? content.getLocalBounds() : clip))
            if (m.isMajor)
                result.push_back (m);
        return result;
    }

    WaveformScalePane ruler;
    juce::Component canvas;
};

TEST (WaveformScalePane, EmptyRulerShowsItsBackgroundOnly)
{
    Ruler r (1000, 0, 0);
    const auto image = waveform_test::paintComponent (r.ruler);

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0xff202020u) << x << "," << y;
}

TEST (WaveformScalePane, LabelsReadTheDisplayedTimeOnWholeMultiplesOfTheStep)
{
    {
        Ruler r (1016, 3600, 60);
        const auto majors = r.majors();
        ASSERT_GE (majors.size(), 2u);
        EXPECT_DOUBLE_EQ (majors[0].x, 8.0);
        EXPECT_EQ (majors[0].label, "01:00:00.000");
    }
    {
        Ruler r (1016, 3600.25, 60);
        const auto& ticks = r.ruler.getContentPane().getTicks();
        const auto pxPerSecond = 1000.0 / 60;
        const auto majors = r.majors();
        ASSERT_GE (majors.size(), 2u);
        EXPECT_EQ (majors[0].label, "01:00:00.000");
        EXPECT_NEAR (majors[0].x, 8 - 0.25 * pxPerSecond, 1e-6);   // inside the left margin
        EXPECT_NEAR (majors[1].x, majors[0].x + ticks.major * pxPerSecond, 1e-6);
        EXPECT_EQ (majors[1].label, formatTime (3600 + ticks.major, false));
    }
}

TEST (WaveformScalePane, PaintDrawsTheMajorTicksWhereTheMarksAre)
{
    Ruler r (1016, 3600.25, 60);
    r.ruler.setSize (1016, 24);
    r.ruler.followPlotPane (r.canvas);
    const auto image = waveform_test::paintComponent (r.ruler);
    const auto& ticks = r.ruler.getContentPane().getTicks();
    const auto top = (int) std::ceil (ticks.font.getHeight() + 1.0f);

    int checked = 0;
    for (auto& mark : r.majors())
    {
        const auto x = (int) std::floor (mark.x);
        if (x < 1 || x >= 1015)
            continue;
        // A 1 px line at an unrounded x covers the pixel it lies in.
        EXPECT_NE (image.getPixelAt (x, top + 2).getARGB(), 0xff202020u) << mark.x;
        ++checked;
    }
    EXPECT_GE (checked, 3);
}

/** Ink in the labels' band (the top rows) between two columns: its first and last column, -1 for none. */
std::pair<int, int> inkIn (const juce::Image& image, int labelBand, int from, int to)
{
    int first = -1, last = -1;

    for (int x = juce::jmax (0, from); x < juce::jmin (image.getWidth(), to); ++x)
    {
        for (int y = 0; y < labelBand; ++y)
        {
            if (image.getPixelAt (x, y).getBrightness() > 0.35f)
            {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }

    return { first, last };
}

TEST (WaveformScalePane, TheFirstAndLastLabelsAreReadWhole)
{
    // At zoom 1 the first and last ticks stand in the margins, within half a label of the edges.
    Ruler r (1000, 0, 60);
    r.ruler.setSize (1000, 24);
    r.ruler.followPlotPane (r.canvas);
    const auto image = waveform_test::paintComponent (r.ruler);
    const auto& ticks = r.ruler.getContentPane().getTicks();
    const auto labelBand = (int) std::floor (ticks.font.getHeight());
    const auto majors = r.majors();
    ASSERT_GE (majors.size(), 2u);

    // The columns that show text in the labels' band, left of the second label and right of the
    // one before the last.
    const auto inkedColumns = [&] (int from, int to) { return inkIn (image, labelBand, from, to); };

    const auto fullWidth = ticks.font.getStringWidthFloat (majors.front().label);
    const auto gapAfterFirst = (int) ((majors[0].x + majors[1].x) / 2);
    const auto [firstLeft, firstRight] = inkedColumns (0, gapAfterFirst);
    EXPECT_EQ (majors.front().label, "00:00:00.000");
    EXPECT_LE (firstLeft, 2);
    EXPECT_GE (firstRight - firstLeft + 1, (int) (fullWidth * 0.9f));

    const auto lastLabel = formatTime (60.0, false);
    const auto n = majors.size();

    if (majors.back().label == lastLabel)
    {
        const auto gapBeforeLast = (int) ((majors[n - 2].x + majors[n - 1].x) / 2);
        const auto [lastLeft, lastRight] = inkedColumns (gapBeforeLast, image.getWidth());
        EXPECT_GE (lastRight, image.getWidth() - 3);
        EXPECT_GE (lastRight - lastLeft + 1, (int) (ticks.font.getStringWidthFloat (lastLabel) * 0.9f));
    }
}

TEST (WaveformScalePane, OnlyLabelsOfTicksInsideTheRulerAreMovedInside)
{
    // 60 s over 1000 px between margins of 8: the first sample at x 8, the last at 1008, majors of
    // 10 s. Each case puts the first or the last tick just inside or just outside the 1016 px.
    struct Case { double offset; bool firstInside; bool lastInside; };
    const Case cases[] = {
        { 3600.0, true, true },     // ticks at x 8 and 1008
        { 3600.5, false, true },    // 01:00:00.000 at x -0.3; 01:01:00.000 at x 999.7
        { 3599.5, true, false },    // 01:00:00.000 at x 16.3; 01:01:00.000 at x 1016.3
        { 3601.0, false, true },    // 01:00:00.000 at x -8.7
        { 3599.0, true, false },    // 01:01:00.000 at x 1024.7
    };

    for (const auto& c : cases)
    {
        Ruler r (1016, c.offset, 60);
        r.ruler.setSize (1016, 24);
        r.ruler.followPlotPane (r.canvas);
        const auto image = waveform_test::paintComponent (r.ruler);
        const auto& ticks = r.ruler.getContentPane().getTicks();
        ASSERT_EQ (ticks.major, 10.0);
        const auto labelBand = (int) std::floor (ticks.font.getHeight());
        const auto width = image.getWidth();

        const auto inked = [&] (int from, int to) { return inkIn (image, labelBand, from, to); };

        std::vector<WaveformScalePane::ContentPane::Mark> majors;
        for (auto& m : r.majors())
            if (m.x > -ticks.labelWidth && m.x < width + ticks.labelWidth)
                majors.push_back (m);
        ASSERT_GE (majors.size(), 3u) << c.offset;

        const auto& first = majors.front();
        const auto& last = majors.back();
        ASSERT_EQ (first.x >= 0, c.firstInside) << c.offset << " " << first.x;
        ASSERT_EQ (last.x < width, c.lastInside) << c.offset << " " << last.x;
        EXPECT_EQ (first.label, "01:00:00.000");
        EXPECT_EQ (last.label, "01:01:00.000");

        const auto whole = ticks.font.getStringWidthFloat (first.label);
        const auto [firstLeft, firstRight] = inked (0, (int) ((first.x + majors[1].x) / 2));
        const auto n = majors.size();
        const auto [lastLeft, lastRight] = inked ((int) ((majors[n - 2].x + last.x) / 2), width);

        if (c.firstInside)
        {
            EXPECT_LE (firstLeft, 2) << c.offset;
            EXPECT_GE (firstRight - firstLeft + 1, (int) (whole * 0.9f)) << c.offset;
        }
        else
        {
            // Cut at the edge, centred on its tick: no more than the half right of the tick shows.
            EXPECT_LE (firstRight, (int) std::ceil (first.x + whole / 2) + 1) << c.offset;
            EXPECT_LT (firstRight - firstLeft + 1, (int) (whole * 0.6f)) << c.offset;
        }

        if (c.lastInside)
        {
            EXPECT_GE (lastRight, width - 3) << c.offset;
            EXPECT_GE (lastRight - lastLeft + 1, (int) (whole * 0.9f)) << c.offset;
        }
        else
        {
            EXPECT_GE (lastLeft, (int) std::floor (last.x - whole / 2) - 1) << c.offset;
            EXPECT_LT (lastRight - lastLeft + 1, (int) (whole * 0.6f)) << c.offset;
        }
    }
}

TEST (WaveformScalePane, NoLabelEverReadsSixtySeconds)
{
    // Offsets a few to some dozens of major steps before whole minutes, at the finest steps.
    int minuteLabels = 0;

    // Canvases of 8000 px between the margins, at majors of 0.01 to 0.2 s.
    for (double len : { 0.8, 1.6, 4.0, 8.0, 16.0 })
    {
        for (int minute : { 1, 2, 59, 61, 600, 1441 })
        {
            for (int ticksBefore : { 5, 7, 13, 24, 40 })
            {
                WaveformScaleTicks probe;
                probe.update (len, 8000);
                const auto offset = minute * 60.0 - ticksBefore * probe.major;
                Ruler r (8016, offset, len);

                for (auto& mark : r.majors())
                {
                    ASSERT_FALSE (mark.label.endsWith (":60.000")) << mark.label << " offset " << offset;
                    minuteLabels += mark.label.endsWith (":00.000") ? 1 : 0;
                }
            }
        }
    }

    EXPECT_GE (minuteLabels, 100);
}

TEST (WaveformScalePane, OnlyTheClipIsMarked)
{
    Ruler r (1 << 20, 0, 3600);
    const juce::Rectangle<int> clip (500000, 0, 1000, 24);
    const auto marks = r.ruler.getContentPane().getMarks (clip);
    ASSERT_FALSE (marks.empty());
    const auto reach = r.ruler.getContentPane().getTicks().labelWidth + 1;

    for (auto& m : marks)
    {
        EXPECT_GE (m.x, clip.getX() - reach);
        EXPECT_LE (m.x, clip.getRight() + reach);
    }
}
} // namespace
