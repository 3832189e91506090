/*
 * Checks that secondsToFrames turns a time back into whole frames. Each whole frame n at four
 * common rates comes back exactly, for every n up to a million and for counts past 2^31, 2^32 and
 * 2^40. Times between frames truncate toward zero, and a zero rate, infinity or NaN all give 0.
 */
#include "editor/SecondsToFrames.h"

#include <gtest/gtest.h>

#include <limits>

TEST (SecondsToFrames, WholeFramesConvertBackExactly)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        juce::int64 misses = 0;

        for (juce::int64 n = 0; n <= 1000000; ++n)
            misses += secondsToFrames ((double) n / rate, rate) != n ? 1 : 0;

        EXPECT_EQ (misses, 0);

        for (juce::int64 n : { (juce::int64) 1 << 31, ((juce::int64) 1 << 31) + 7, ((juce::int64) 1 << 32) - 1,
                               ((juce::int64) 1 << 32) + 1, ((juce::int64) 1 << 32) + 480009, (juce::int64) 1 << 40,
                               ((juce::int64) 1 << 40) + 12345 })
            EXPECT_EQ (secondsToFrames ((double) n / rate, rate), n) << n;
    }
}

TEST (SecondsToFrames, TimesBetweenFramesTruncate)
{
    // 10 s minus 0.4 of a frame at 48 kHz is 479999.6 frames, so truncation gives 479999, not the
    // rounded 480000. Likewise -1.5 frames gives -1, not -2.
    const struct { double seconds, rate; juce::int64 frames; } cases[] = {
        { 0.0, 48000.0, 0 },
        { 1.5 / 48000.0, 48000.0, 1 },
        { 0.99999 / 48000.0, 48000.0, 0 },
        { 10.0 - 0.4 / 48000.0, 48000.0, 479999 },
        { 2.0, 44100.0, 88200 },
        { 1.0, 0.0, 0 },
        { -1.5 / 48000.0, 48000.0, -1 },
        { std::numeric_limits<double>::infinity(), 48000.0, 0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (secondsToFrames (c.seconds, c.rate), c.frames) << c.seconds << " s at " << c.rate;
}
