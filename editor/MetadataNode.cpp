/*
 * Parses the BWF time reference text into a signed 64-bit count that saturates instead of
 * overflowing.
 */
#include "editor/MetadataNode.h"

#include <limits>

juce::int64 parseBwfTimeReference (const juce::String& text)
{
    auto p = text.getCharPointer();

    while (! p.isEmpty() && p.isWhitespace())
        ++p;

    bool negative = false;

    // At most one sign is taken; a second one ends the parse with 0.
    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulated as a negative number, whose range includes the 64-bit minimum.
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    juce::int64 value = 0;
    bool saturated = false;

    for (; *p >= '0' && *p <= '9'; ++p)
    {
        const auto digit = (juce::int64) (*p - '0');

        if (saturated)
            continue;

        // Saturates when value * 10 - digit would pass the minimum; later digits are still
        // skipped.
        if (value < (lowest + digit) / 10)
        {
            saturated = true;
            value = lowest;
            continue;
        }

        value = value * 10 - digit;
    }

    if (negative)
        return value;

    // The minimum cannot be negated, so "9223372036854775808" and larger positive texts give the
    // maximum.
    if (value == lowest)
        return std::numeric_limits<juce::int64>::max();

    return -value;
}

juce::int64 getBwfTimeReference (const MetadataNode& node)
{
    return parseBwfTimeReference (node.getValue (bwfTimeReferenceKey));
}
