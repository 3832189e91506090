/*
 * Non-finite products give 0, and finite ones are clamped to ±9.2e18, below the int64 limit,
 * before the cast.
 */
#include "editor/SecondsToFrames.h"

#include <cmath>
#include <limits>

juce::int64 secondsToFrames (double seconds, double sampleRate)
{
    const auto product = seconds * sampleRate;

    if (! std::isfinite (product))
        return 0;

    constexpr double limit = 9.2e18;   // inside the range of int64
    const auto clamped = juce::jlimit (-limit, limit, product);
    const auto nearest = std::round (clamped);
    const auto magnitude = std::abs (nearest);
    const auto ulp = std::nextafter (magnitude, std::numeric_limits<double>::infinity()) - magnitude;

    // A product of 0.99999999999999989, one ulp below 1, rounds to 1 rather than truncating to 0.
    if (std::abs (clamped - nearest) <= 4.0 * ulp)
        return (juce::int64) nearest;

    return (juce::int64) clamped;
}
