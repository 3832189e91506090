/*
 * Checks WaveFileOutput's static helpers and its two ways of writing. floatToInt is run against
 * readAsFloat, which models the editor's read, so each left-aligned integer must come back
 * unchanged; it is also run on out-of-range and NaN input. createFormatForFile and chooseBitDepth
 * are checked together, going from file name to format name to the depth each format settles on.
 * The last two tests open an output on memory streams and compare write with the encodeFrames then
 * writeFrames pair, which works only for a single WAV stream.
 */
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
    // Multiplies the integer by 1 / 0x7fffffff, so 1 << 30 reads as about 0.5 and the two extremes
    // land at about -1 and 1.
    juce::FloatVectorOperations::convertFixedToFloat (&f, &v, 1.0f / (float) 0x7fffffff, 1);
    return f;
}
} // namespace

TEST (WaveFileOutput, FloatToIntIsTheExactInverseOfTheRead)
{
    // Every 16-bit value, and 24-bit values across the range, in blocks with an odd tail.
    std::vector<int> values;

    // Each 16-bit code is shifted into the top 16 bits, the left-aligned form the read expects, so
    // -32768 becomes the lowest int.
    for (int v = -32768; v <= 32767; ++v)
        values.push_back (v * 65536);

    std::mt19937 random (7);
    std::uniform_int_distribution<int> v24 (-8388608, 8388607);

    for (int i = 0; i < 200001; ++i)
        values.push_back ((int) ((juce::uint32) v24 (random) << 8));

    // The two ends of the range: the lowest int and the highest left-aligned 24-bit value.
    values.push_back ((int) 0x80000000u);
    values.push_back (0x7fffff00);

    std::vector<float> floats (values.size());
    for (size_t i = 0; i < values.size(); ++i)
        floats[i] = readAsFloat (values[i]);

    std::vector<int> back (values.size());
    // All values go through one call, and the total of 65536 + 200001 + 2 = 265539 is odd.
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

    // 1.0, 1.5 and +infinity all give the same top value, which shows the input is clamped before
    // scaling. -1.0, -7.0 and -infinity all give the lowest int.
    EXPECT_EQ (out[0], 2147483520);
    EXPECT_EQ (out[1], 2147483520);
    EXPECT_EQ (out[2], std::numeric_limits<int>::min());
    EXPECT_EQ (out[3], std::numeric_limits<int>::min());
    EXPECT_EQ (out[4], 0);
    EXPECT_EQ (out[5], 2147483520);
    EXPECT_EQ (out[6], std::numeric_limits<int>::min());
    // 0.5 maps to exactly 2^30, the inverse of readAsFloat's result for 1 << 30.
    EXPECT_EQ (out[7], 1 << 30);
    EXPECT_EQ (out[8], 0);   // the scalar tail too
}

TEST (WaveFileOutput, FormatFollowsTheExtensionAndBitDepthWhatItOffers)
{
    struct Case { const char* name; const char* format; int requested; int chosen; };
    // The expected depths: WAV keeps 16, 24 and 32 and raises 12 to 16. AIFF lowers 32 to 24. FLAC
    // keeps 24, lowers 32 to 24 and raises 8 to 16. Ogg-Vorbis answers 32 for 16. The upper-case
    // .WAV and the .bwf name both give the WAV format.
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

    // A name with an unsupported extension, with no extension, or whose last extension is not
    // audio gives no format.
    for (auto name : { "/x/a.mp3", "/x/a", "/x/a.wav.txt" })
        EXPECT_EQ (WaveFileOutput::createFormatForFile (juce::File (name)), nullptr) << name;
}

// Frames encoded in one place and written in another (as a save does on two threads) make the same
// file, byte for byte, as writing the channels directly: every depth, float, several layouts, blocks
// of uneven sizes.
TEST (WaveFileOutput, EncodedFramesWriteTheSameFileAsTheChannels)
{
    std::mt19937 random (33);
    // The range reaches slightly beyond ±1, so both paths must agree on clamping too.
    std::uniform_real_distribution<float> value (-1.1f, 1.1f);

    for (const int bits : { 8, 16, 24, 32 })
        for (const int channels : { 1, 2, 3, 8 })
        {
            SCOPED_TRACE (juce::String (bits) + " bits, " + juce::String (channels) + " channels");
            juce::AudioBuffer<float> signal (channels, 5003);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    signal.setSample (c, i, value (random));

            // A NaN in the very first sample checks that both paths turn it into the same bytes.
            signal.setSample (0, 0, std::numeric_limits<float>::quiet_NaN());

            juce::StringPairArray metadata;
            metadata.set ("bwav description", "Encoded frames");
            juce::MemoryBlock direct, encoded;

            // The same setup runs once per memory block, so any difference between the two files
            // comes only from the write path.
            for (auto* bytes : { &direct, &encoded })
            {
                WaveFileOutput output;
                std::vector<std::unique_ptr<juce::OutputStream>> streams;
                streams.push_back (std::make_unique<juce::MemoryOutputStream> (*bytes, false));
                ASSERT_TRUE (output.open (WaveFileOutput::createFormatForFile (juce::File ("/x.wav")), std::move (streams),
                                          48000.0, channels, bits, metadata));
                // One frame is the channel count times the bytes per sample; for example, 3
                // channels at 24 bits make 9 bytes.
                ASSERT_EQ (output.getFrameBytes(), channels * bits / 8);
                std::vector<char> block ((size_t) (output.getFrameBytes() * 2000 + 1));

                // Block sizes grow as n * 7 + 3, capped at 2000: 1, 10, 73, 514, then 2000 each
                // time.
                for (int done = 0, n = 1; done < signal.getNumSamples(); done += n, n = juce::jmin (2000, n * 7 + 3))
                {
                    // The last block is clamped to the frames left. After 598 frames and two
                    // blocks of 2000, only 405 remain.
                    n = juce::jmin (n, signal.getNumSamples() - done);
                    std::vector<const float*> from;

                    for (int c = 0; c < channels; ++c)
                        from.push_back (signal.getReadPointer (c, done));

                    if (bytes == &direct)
                    {
                        ASSERT_TRUE (output.write (from.data(), n));
                    }
                    else
                    {
                        output.encodeFrames (from.data(), n, block.data());
                        ASSERT_TRUE (output.writeFrames (block.data(), n));
                    }
                }
            }

            EXPECT_TRUE (direct == encoded);
            // Each file holds more than the raw sample bytes, because it also carries a header and
            // the metadata.
            EXPECT_GT (direct.getSize(), (size_t) (5003 * channels * bits / 8));
        }
}

TEST (WaveFileOutput, OnlyOneWavFileTakesEncodedFrames)
{
    juce::MemoryBlock a, b;
    std::vector<std::unique_ptr<juce::OutputStream>> two;
    two.push_back (std::make_unique<juce::MemoryOutputStream> (a, false));
    two.push_back (std::make_unique<juce::MemoryOutputStream> (b, false));
    WaveFileOutput set;
    ASSERT_TRUE (set.open (WaveFileOutput::createFormatForFile (juce::File ("/x.wav")), std::move (two), 48000.0, 2, 24, {}));
    // With two streams, a set of files, the output reports no frame size, and writeFrames refuses
    // even a single frame.
    EXPECT_EQ (set.getFrameBytes(), 0);
    const char frame[7] = {};
    EXPECT_FALSE (set.writeFrames (frame, 1));

    std::vector<std::unique_ptr<juce::OutputStream>> one;
    one.push_back (std::make_unique<juce::MemoryOutputStream> (a, false));
    WaveFileOutput aiff;
    ASSERT_TRUE (aiff.open (WaveFileOutput::createFormatForFile (juce::File ("/x.aif")), std::move (one), 48000.0, 2, 24, {}));
    // An AIFF output with one stream is refused in the same way.
    EXPECT_EQ (aiff.getFrameBytes(), 0);
    EXPECT_FALSE (aiff.writeFrames (frame, 1));
}
