#include "app/TextHelpers.h"

#include <cmath>
#include <cstdio>
#include <limits>

const juce::String illegalFileNameCharacters ("\"<>|:*?\\/");

namespace
{
// Formatted through the framework's stream formatting, which does not follow the C locale
// (setlocale), so the decimal point is always '.'.
juce::String formatFixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String pad2 (long long value)
{
    return juce::String (value).paddedLeft ('0', 2);
}

// C's atoi without overflow: white space, one sign, digits; saturates at the int range.
long long readInteger (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;

    bool negative = false;

    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    long long value = 0;

    while (p.isDigit())
    {
        value = juce::jmin<long long> (value * 10 + (p.getAndAdvance() - '0'), std::numeric_limits<int>::max());
    }

    return negative ? -value : value;
}

// strtod's syntax (white space, sign, digits, fraction, exponent), independent of the C locale.
double readDecimal (juce::String::CharPointerType p)
{
    while (p.isWhitespace())
        ++p;

    auto start = p;

    if (*p == '+' || *p == '-')
        ++p;

    bool anyDigit = false;

    while (p.isDigit()) { ++p; anyDigit = true; }

    if (*p == '.')
    {
        ++p;
        while (p.isDigit()) { ++p; anyDigit = true; }
    }

    if (! anyDigit)
        return 0.0;

    if (*p == 'e' || *p == 'E')
    {
        auto exponent = p;
        ++exponent;

        if (*exponent == '+' || *exponent == '-')
            ++exponent;

        if (exponent.isDigit())
        {
            p = exponent;
            while (p.isDigit())
                ++p;
        }
    }

    // CharacterFunctions::readDoubleValue always takes '.' as the decimal point.
    auto numberText = juce::String (start, p);
    auto value = numberText.getDoubleValue();
    return std::isfinite (value) ? value : (value > 0 ? std::numeric_limits<double>::max() : 0.0);
}
} // namespace

juce::String formatTime (double seconds, bool compact)
{
    if (! std::isfinite (seconds) || seconds < 0)
        seconds = 0;

    // More hours than an int holds cannot be shown; saturate there.
    constexpr double maxSeconds = (double) std::numeric_limits<int>::max() * 3600.0;
    seconds = juce::jmin (seconds, maxSeconds);

    // Rounded once, to the millisecond, before the time is split: rounding the seconds after the
    // minutes are taken off would show a time just short of a minute as "0:60.000". The
    // microsecond comes first, so a time a division left a hair under half a millisecond rounds
    // as its exact value does.
    const auto micros = std::llround (seconds * 1.0e6);
    const auto millis = (micros + 500) / 1000;

    const auto hours = millis / 3600000;
    const auto minutes = millis / 60000 % 60;
    const auto secondsText = juce::String (millis / 1000 % 60) + "." + juce::String (millis % 1000).paddedLeft ('0', 3);

    if (! compact || hours != 0)
        return pad2 (hours) + ":" + pad2 (minutes) + ":" + secondsText.paddedLeft ('0', 6);

    if (minutes != 0)
        return juce::String (minutes) + ":" + secondsText.paddedLeft ('0', 6);

    return secondsText;
}

double parseTime (const juce::String& text)
{
    auto trimmed = text.trim();

    if (trimmed.startsWithChar (':') || trimmed.startsWithChar ('.'))
        trimmed = "0" + trimmed;

    juce::StringArray tokens;

    if (trimmed.isNotEmpty())
        tokens.addTokens (trimmed, ":", {});

    long long hours = 0, minutes = 0;
    double seconds = 0;

    if (tokens.size() >= 3)
    {
        hours = readInteger (tokens[0].getCharPointer());
        minutes = readInteger (tokens[1].getCharPointer());
        seconds = readDecimal (tokens[2].getCharPointer());
    }
    else if (tokens.size() == 2)
    {
        minutes = readInteger (tokens[0].getCharPointer());
        seconds = readDecimal (tokens[1].getCharPointer());
    }
    else if (tokens.size() == 1)
    {
        seconds = readDecimal (tokens[0].getCharPointer());
    }

    hours = juce::jmax (0LL, hours);
    minutes = juce::jmax (0LL, minutes);
    seconds = juce::jmax (0.0, seconds);

    // In 64 bits with the fields saturated, so long digit runs cannot wrap negative.
    return (double) ((hours * 60 + minutes) * 60) + seconds;
}

juce::String formatFileSize (juce::int64 bytes)
{
    if (bytes < 1024)
        return juce::String (bytes) + " bytes";

    struct Unit { juce::int64 limit; double divisor; const char* name; };

    static constexpr juce::int64 kb = 1024, mb = kb * 1024, gb = mb * 1024, tb = gb * 1024;
    const Unit units[] = { { mb, (double) kb, " KB" }, { gb, (double) mb, " MB" }, { tb, (double) gb, " GB" },
                           { std::numeric_limits<juce::int64>::max(), (double) tb, " TB" } };

    for (const auto& unit : units)
    {
        if (bytes < unit.limit || unit.divisor == (double) tb)
        {
            auto text = formatFixed ((double) bytes / unit.divisor, 3).substring (0, 4);

            if (text.endsWithChar ('.'))
                text = text.dropLastCharacters (1);

            return text + unit.name;
        }
    }

    return {};
}

juce::String stripFileExtension (const juce::String& fileName)
{
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot < 0 ? fileName : fileName.substring (0, dot);
}

bool containsIllegalFileNameCharacters (const juce::String& name)
{
    return name.containsAnyOf (illegalFileNameCharacters);
}
