#include "editor/WaveFileOutput.h"
#include "support/TestSupport.h"

#include <limits>
#include <random>

namespace
{
/** What the editor's read makes of a left-aligned integer sample. */
float readAsFloat (int v)
{
    float f = 0;
    juce::FloatVectorOperations::convertFixedToFloat (&f, &v, 1.0f / (float) 0x7fffffff, 1);
    return f;
}
} // namespace

TEST (WaveFileOutput, FloatToIntIsTheExactInverseOfTheRead)
{
    // Every 16-bit value, and 24-bit values across the range, in blocks with an odd tail.
    std::vector<int> values;

    for (int v = -32768; v <= 32767; ++v)
        values.push_back (v * 65536);

    std::mt19937 random (7);
    std::uniform_int_distribution<int> v24 (-8388608, 8388607);

    for (int i = 0; i < 200001; ++i)
        values.push_back ((int) ((juce::uint32) v24 (random) << 8));

    values.push_back ((int) 0x80000000u);
    values.push_back (0x7fffff00);

    std::vector<float> floats (values.size());
    for (size_t i = 0; i < values.size(); ++i)
        floats[i] = readAsFloat (values[i]);

    std::vector<int> back (values.size());
    WaveFileOutput::floatToInt (floats.data(), back.data(), (int) floats.size());

    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ (back[i], values[i]) << "at " << i;
}

TEST (WaveFileOutput, FloatToIntClampsAndTurnsNaNIntoSilence)
{
    const float in[] = { 1.0f, 1.5f, -1.0f, -7.0f, std::numeric_limits<float>::quiet_NaN(),
                         std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         0.5f, std::numeric_limits<float>::quiet_NaN() };
    int out[9] = {};
    WaveFileOutput::floatToInt (in, out, 9);

    EXPECT_EQ (out[0], 2147483520);
    EXPECT_EQ (out[1], 2147483520);
    EXPECT_EQ (out[2], std::numeric_limits<int>::min());
    EXPECT_EQ (out[3], std::numeric_limits<int>::min());
    EXPECT_EQ (out[4], 0);
    EXPECT_EQ (out[5], 2147483520);
    EXPECT_EQ (out[6], std::numeric_limits<int>::min());
    EXPECT_EQ (out[7], 1 << 30);
    EXPECT_EQ (out[8], 0);   // the scalar tail too
}

TEST (WaveFileOutput, FormatFollowsTheExtensionAndBitDepthWhatItOffers)
{
    struct Case { const char* name; const char* format; int requested; int chosen; };
    const Case cases[] = {
        { "/x/a.wav",  "WAV file",        24, 24 },
        { "/x/a.WAV",  "WAV file",        32, 32 },
        { "/x/a.bwf",  "WAV file",        16, 16 },
        { "/x/a.wav",  "WAV file",        12, 16 },
        { "/x/a.aif",  "AIFF file",       16, 16 },
        { "/x/a.aiff", "AIFF file",       32, 24 },
        { "/x/a.flac", "FLAC file",       24, 24 },
        { "/x/a.flac", "FLAC file",       32, 24 },
        { "/x/a.flac", "FLAC file",        8, 16 },
        { "/x/a.ogg",  "Ogg-Vorbis file", 16, 32 },
    };

    for (const auto& c : cases)
    {
        auto format = WaveFileOutput::createFormatForFile (juce::File (c.name));
        ASSERT_NE (format, nullptr) << c.name;
        EXPECT_EQ (format->getFormatName(), c.format) << c.name;
        EXPECT_EQ (WaveFileOutput::chooseBitDepth (*format, c.requested), c.chosen) << c.name;
    }

    for (auto name : { "/x/a.mp3", "/x/a", "/x/a.wav.txt" })
        EXPECT_EQ (WaveFileOutput::createFormatForFile (juce::File (name)), nullptr) << name;
}
