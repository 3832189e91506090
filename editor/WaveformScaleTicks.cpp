/*
 * Picks major and minor tick steps from a fixed table for a time span over a pixel width, then
 * walks tick times as integer multiples of those steps. update must run first: until it succeeds,
 * isValid is false and both walks call nothing.
 */
#include "editor/WaveformScaleTicks.h"

#include "app/AppLookAndFeel.h"
#include "app/TextHelpers.h"

#include <cmath>
#include <limits>

namespace
{
struct Steps
{
    double major, minor;
};

// Rows ascend by major step, and each minor divides its major a whole number of times.
constexpr Steps stepTable[] = {
    { 0.01, 0.002 }, { 0.02, 0.005 }, { 0.05, 0.01 }, { 0.1, 0.02 }, { 0.2, 0.05 },
    { 0.5, 0.1 },    { 1, 0.2 },      { 2, 0.5 },     { 5, 1 },      { 10, 2 },
    { 30, 5 },       { 60, 10 },      { 120, 30 },    { 300, 60 },   { 600, 120 },
    { 1800, 300 },   { 3600, 600 },   { 7200, 1800 }, { 18000, 3600 }, { 36000, 7200 },
};

/** trunc (value) as a 64-bit integer, saturating instead of overflowing. */
juce::int64 truncToInt64 (double value)
{
    constexpr auto limit = 9.2e18;

    // The negated test also sends NaN to the lower limit.
    if (! (value > -limit))
        return -(juce::int64) limit;

    if (! (value < limit))
        return (juce::int64) limit;

    return (juce::int64) std::trunc (value);
}
} // namespace

WaveformScaleTicks::WaveformScaleTicks()
    : font (AppLookAndFeel::pointFont (juce::Font().getHeight() * 0.75f))
{
}

void WaveformScaleTicks::update (double len, int w)
{
    labelWidth = 0;
    major = 0;
    minor = 0;

    if (! (len > 0) || w < 0)
        return;

    labelWidth = (int) std::ceil (font.getStringWidthFloat (formatTime (0.0, false)));
    // The seconds that one and a half labels span. For example, a 40 px label and 10 s over 400 px
    // give 1.5, so row {2, 0.5} is chosen. A wider need keeps the last row.
    const auto x = labelWidth * 1.5 * len / w;
    auto row = std::size (stepTable) - 1;

    for (size_t i = 0; i < std::size (stepTable); ++i)
    {
        if (stepTable[i].major >= x)
        {
            row = i;
            break;
        }
    }

    major = stepTable[row].major;
    minor = stepTable[row].minor;
}

bool WaveformScaleTicks::isValid() const noexcept
{
    return labelWidth >= 1 && major > 0 && minor > 0;
}

void WaveformScaleTicks::forEachMajor (double first, double last, juce::int64 maxCount,
                                       const std::function<void (double)>& callback) const
{
    if (! isValid() || ! (first <= last) || maxCount < 1)
        return;

    const auto kFirst = truncToInt64 (first / major);
    // Adding a step less a tiny amount rounds up, yet an exact multiple stays put: last 2 with
    // major 1 gives k 2.
    const auto kLast = truncToInt64 ((last + major - 2.220446049250313e-16) / major);

    if (kLast < kFirst)
        return;

    // More majors than pixels draw nothing new: thin them, keeping whole multiples of the step.
    const auto span = (juce::uint64) kLast - (juce::uint64) kFirst;
    // For example, span 1000 and maxCount 100 give stride 11, visiting k 0, 11 … 990.
    const auto stride = (juce::int64) (span / (juce::uint64) maxCount) + 1;

    for (auto k = kFirst;; k += stride)
    {
        callback ((double) k * major);

        // Stops once the next stride would pass kLast.
        if ((juce::uint64) kLast - (juce::uint64) k < (juce::uint64) stride)
            break;
    }
}

void WaveformScaleTicks::forEachMinor (double u, const std::function<void (double)>& callback) const
{
    if (! isValid())
        return;

    // Rounded because the quotient of two doubles may land just off a whole number.
    const auto count = juce::roundToInt (major / minor);

    for (int i = 1; i < count; ++i)
        callback (u + i * minor);
}

juce::String WaveformScaleTicks::labelText (double u)
{
    return formatTime (juce::jmax (u, 0.0), false);
}
