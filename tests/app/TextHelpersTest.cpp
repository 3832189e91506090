/*
 * Tests the text helpers: formatTime in its compact and full forms, parseTime, formatFileSize,
 * stripFileExtension and the illegal file-name character check. Cases cover rounding to the
 * millisecond and its carries, negative, non-finite and huge inputs, and saturation of long digit
 * runs. They also cover round trips from formatting to parsing and independence from the C
 * locale's decimal point.
 */
#include "app/TextHelpers.h"

#include <gtest/gtest.h>
#include <clocale>
#include <limits>

TEST (TextHelpers, FormatTime)
{
    struct Case { double seconds; const char* compact; const char* full; };
    // Compact drops zero hours and minutes and pads only fields after the first; full always shows
    // hh:mm:ss.mmm. Rounding carries: 59.9996 becomes 1:00.000 while 59.9994 stays 59.999.
    // Negative and non-finite inputs print as zero, and 360000 s shows three hour digits.
    const Case cases[] = {
        { 3725.5,    "01:02:05.500",  "01:02:05.500" },
        { 125.25,    "2:05.250",      "00:02:05.250" },
        { 5.5,       "5.500",         "00:00:05.500" },
        { -3,        "0.000",         "00:00:00.000" },
        { 360000,    "100:00:00.000", "100:00:00.000" },
        { 59.9996,   "1:00.000",      "00:01:00.000" },
        { 3599.9996, "01:00:00.000",  "01:00:00.000" },
        { 59.9994,   "59.999",        "00:00:59.999" },
        { 0,         "0.000",         "00:00:00.000" },
        { 60,        "1:00.000",      "00:01:00.000" },
        { std::numeric_limits<double>::quiet_NaN(), "0.000", "00:00:00.000" },
        { -std::numeric_limits<double>::infinity(), "0.000", "00:00:00.000" },
        { std::numeric_limits<double>::infinity(),  "0.000", "00:00:00.000" },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (formatTime (c.seconds, true), c.compact) << c.seconds;
        EXPECT_EQ (formatTime (c.seconds, false), c.full) << c.seconds;
    }
}

// Lengths of n samples around minute and hour boundaries, against the text worked out in integers
// (the millisecond rounded half up, then split).
TEST (TextHelpers, FormatTimeOfSampleCountsAroundMinuteBoundaries)
{
    const auto expected = [] (long long samples, long long rate, bool compact)
    {
        // Adding rate before dividing by 2*rate rounds half up. For 2645999 samples at 44100 Hz:
        // (5291998000 + 44100) / 88200 = 60000 ms, shown as 1:00.000.
        const auto millis = (2 * samples * 1000 + rate) / (2 * rate);
        const auto h = millis / 3600000, m = millis / 60000 % 60, s = millis / 1000 % 60, ms = millis % 1000;
        const auto sms = juce::String (s) + "." + juce::String (ms).paddedLeft ('0', 3);

        // Full form, or compact with nonzero hours: two-digit hours and minutes, and seconds
        // padded to six characters as ss.mmm.
        if (! compact || h != 0)
            return juce::String (h).paddedLeft ('0', 2) + ":" + juce::String (m).paddedLeft ('0', 2) + ":" + sms.paddedLeft ('0', 6);

        // Compact without hours: minutes unpadded if any, otherwise only seconds.millis.
        return m != 0 ? juce::String (m) + ":" + sms.paddedLeft ('0', 6) : sms;
    };

    for (const long long rate : { 44100LL, 48000LL })
    {
        for (const long long minute : { 1LL, 2LL, 59LL, 60LL, 61LL, 600LL })
        {
            const auto boundary = minute * 60 * rate;

            // 201 sample counts around each boundary, in both forms, at both rates.
            for (auto samples = boundary - 100; samples <= boundary + 100; ++samples)
                for (auto compact : { true, false })
                    ASSERT_EQ (formatTime ((double) samples / (double) rate, compact), expected (samples, rate, compact))
                        << samples << " samples at " << rate << " Hz";
        }
    }
}

TEST (TextHelpers, FormatTimeOfHugeValuesSaturatesAndStaysPositive)
{
    // Each value lies far beyond what the hour field can hold, so all three must give the same
    // saturated text.
    for (auto seconds : { 1.0e30, std::numeric_limits<double>::max(), 9.3e18 })
    {
        auto text = formatTime (seconds, false);
        EXPECT_FALSE (text.startsWithChar ('-')) << text;
        EXPECT_EQ (text, formatTime (std::numeric_limits<double>::max(), false));
        // Saturated hours print as the largest int.
        EXPECT_TRUE (text.startsWith (juce::String (std::numeric_limits<int>::max()))) << text;
    }
}

TEST (TextHelpers, ParseTime)
{
    struct Case { const char* text; double seconds; };
    // Hour and minute fields count only their integer part ("1.5:30" is 60+30=90). A negative
    // field counts as nothing ("1:-5:10" is 3600+10). Seconds take a fraction or exponent
    // ("0:0:1e2" is 100). Fields after the third are ignored ("1:2:3:4" is 3723), and text that is
    // not a number gives 0.
    const Case cases[] = {
        { "1:02:03.5", 3723.5 }, { "2:30", 150 }, { "  45.25  ", 45.25 }, { ":30", 30 }, { ".5", 0.5 },
        { "1.5:30", 90 }, { "1:-5:10", 3610 }, { "-5", 0 }, { "abc", 0 }, { "", 0 }, { "1:2:3:4", 3723 },
        { "::", 0 }, { "0:0:1e2", 100 }, { "00:01:00.000", 60 },
        // long digit runs saturate instead of wrapping negative
        { "99999999999999999999:0:0", (double) std::numeric_limits<int>::max() * 3600.0 },
        { "0:99999999999999999999:0", (double) std::numeric_limits<int>::max() * 60.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (parseTime (c.text), c.seconds) << c.text;

    // A seconds field that overflows a double must give neither a negative result nor NaN, which
    // would fail this comparison.
    EXPECT_GE (parseTime ("0:0:1e400"), 0.0);
}

TEST (TextHelpers, FormatTimeRoundTripsThroughParseTime)
{
    // The tolerance is half a millisecond, the rounding step of formatTime.
    for (auto seconds : { 0.0, 0.001, 59.5, 61.25, 3599.999, 3600.0, 86399.5 })
        for (auto compact : { true, false })
            EXPECT_NEAR (parseTime (formatTime (seconds, compact)), seconds, 0.0005);
}

TEST (TextHelpers, FormatFileSize)
{
    struct Case { juce::int64 bytes; const char* text; };
    // Below 1024 the raw count with "bytes". Above it, digits are dropped rather than rounded in
    // most cases (1535 bytes is 1.499 KB, shown as 1.49). The unit changes only at an exact power
    // of 1024, so 1073741823 is still in MB.
    const Case cases[] = {
        { 0, "0 bytes" }, { 1, "1 bytes" }, { 1023, "1023 bytes" }, { -5, "-5 bytes" },
        { 1024, "1.00 KB" }, { 1535, "1.49 KB" }, { 1536, "1.50 KB" }, { 10240, "10.0 KB" },
        { 102400, "100 KB" }, { 1048575, "1023 KB" }, { 1048576, "1.00 MB" }, { 5000000, "4.76 MB" },
        { 1073741823, "1024 MB" }, { 1073741824, "1.00 GB" }, { 1099511627776LL, "1.00 TB" },
        { std::numeric_limits<juce::int64>::max(), "8388 TB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (formatFileSize (c.bytes), c.text) << c.bytes;
}

TEST (TextHelpers, NumbersDoNotFollowTheCLocale)
{
    const auto* previous = std::setlocale (LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";

    // Either locale gives a comma decimal point. If neither can be set, the previous locale is
    // restored and the test is skipped.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") == nullptr && std::setlocale (LC_NUMERIC, "fr_FR.UTF-8") == nullptr)
    {
        // Make a locale with a ',' decimal point from the C locale is impossible; test what we can.
        std::setlocale (LC_ALL, saved.c_str());
        GTEST_SKIP() << "no locale with a comma decimal point is installed";
    }

    EXPECT_EQ (formatTime (5.5, false), "00:00:05.500");
    EXPECT_EQ (formatFileSize (1536), "1.50 KB");
    EXPECT_DOUBLE_EQ (parseTime ("1:02:03.5"), 3723.5);
    // Restores the saved locale so later tests run under the one they started with.
    std::setlocale (LC_ALL, saved.c_str());
}

TEST (TextHelpers, StripFileExtension)
{
    EXPECT_EQ (stripFileExtension ("take1.wav"), "take1");
    EXPECT_EQ (stripFileExtension ("a.b.wav"), "a.b");
    EXPECT_EQ (stripFileExtension ("noext"), "noext");
    // A name that is only an extension strips to empty.
    EXPECT_EQ (stripFileExtension (".wav"), "");
}

TEST (TextHelpers, IllegalFileNameCharacters)
{
    EXPECT_EQ (illegalFileNameCharacters, "\"<>|:*?\\/");

    for (auto* bad : { "take:1", "a/b", "a\\b", "q?", "s*", "p|", "<x", "x>", "\"q\"" })
        EXPECT_TRUE (containsIllegalFileNameCharacters (bad)) << bad;

    // Only the listed characters count; reserved names, trailing dots or spaces, and tabs all
    // pass.
    for (auto* good : { "take 1.wav", "trailing.", "trailing ", "CON", "tab\there" })
        EXPECT_FALSE (containsIllegalFileNameCharacters (good)) << good;
}
