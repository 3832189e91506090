/*
 * Tests WaveformThumbnail against the synthetic level format, whose samples are known in closed
 * form. The fixture registers that format, fills a thumbnail by pumping the message loop until
 * filling ends, and recomputes the expected min/max pairs from LevelFormat::sample, quantized the
 * same way as the stored levels. The cases cover fills of a range past 2^31 frames, choosing a
 * level from frames per column, building columns from stored entries or from raw samples, reuse
 * through the shared cache and storeAs, and an unreadable file.
 */
#include "editor/WaveformThumbnail.h"

#include "editor/WaveCutListTestSupport.h"
#include "editor/WaveformTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace
{
using waveform_test::LevelFormat;
using waveform_test::quantized;

struct ThumbnailFixture : ::testing::Test
{
    // The false argument registers the level format without making it the default format.
    ThumbnailFixture() { formats.registerFormat (new LevelFormat(), false); }

    void fill (WaveformThumbnail& thumbnail, juce::Range<juce::int64> range = {})
    {
        // An empty range, the default, asks for the whole file to be filled.
        if (range.isEmpty())
            thumbnail.startFilling();
        else
            thumbnail.startFilling (range);

        // A fatal assertion inside this helper returns only from fill, so a timeout reports a
        // failure while the calling test carries on.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! thumbnail.isFilling(); }, 120000));
    }

    /** The min and max of a level file's samples over frames [a, b). */
    static std::pair<int, int> expected (int shift, int channel, juce::int64 a, juce::int64 b)
    {
        auto lo = LevelFormat::sample (shift, channel, a), hi = lo;
        // With shift > 0 the signal is flat over each 1 << shift frames, so one sample per step is
        // enough when a lies on a step boundary.
        const auto step = shift > 0 ? (juce::int64) 1 << shift : 1;

        for (auto f = a; f < b; f += step)
        {
            lo = juce::jmin (lo, LevelFormat::sample (shift, channel, f));
            hi = juce::jmax (hi, LevelFormat::sample (shift, channel, f));
        }

        return quantized (lo, hi);
    }

    /** What a level stores over the entries covering [a, b): the union of each entry's levels. */
    static std::pair<int, int> expectedStored (int shift, int channel, juce::int64 a, juce::int64 b, juce::int64 entry)
    {
        // The pair starts inverted so that the first entry's levels replace it. If no entry starts
        // before b, it comes back as {127, -128}.
        std::pair<int, int> result { 127, -128 };

        // The first entry is the one containing a: for a = 300 and entry = 128 it starts at 256.
        for (auto e = a / entry * entry; e < b; e += entry)
        {
            const auto levels = expected (shift, channel, e, e + entry);
            result.first = juce::jmin (result.first, levels.first);
            result.second = juce::jmax (result.second, levels.second);
        }

        return result;
    }

    // Reduces a Column to its min and max so it can be compared with the expected pairs.
    static std::pair<int, int> pairOf (WaveformThumbnail::Column c) { return { c.min, c.max }; }

    juce::AudioFormatManager formats;
    testing_support::TempFolder folder;
    // The cache holds up to 16 thumbnails and is shared by every thumbnail in a test, which is
    // what lets finished levels be found again.
    juce::AudioThumbnailCache cache { 16 };
};

TEST_F (ThumbnailFixture, RangeFillPastTwoToThe31HoldsItsLevels)
{
    constexpr juce::int64 two31 = (juce::int64) 1 << 31;
    // Two channels, 2^31 + 2^20 frames, id 1, and shift 7, so the signal is flat over each 128
    // frames.
    const auto file = LevelFormat::write (folder["long.lvl"], 2, two31 + (1 << 20), 1, 7);
    WaveformThumbnail thumbnail (file, formats, cache);
    ASSERT_EQ (thumbnail.getNumChannels(), 2);
    ASSERT_EQ (thumbnail.getNumLevels(), 4);

    // The range spans 65536 frames on each side of 2^31, so the entries cross the 32-bit boundary.
    const juce::Range<juce::int64> range (two31 - (1 << 16), two31 + (1 << 16));
    fill (thumbnail, range);

    for (int ch = 0; ch < 2; ++ch)
    {
        // Every entry of level 0 around and past 2^31, and every whole entry of level 1.
        for (auto f = range.getStart(); f < range.getEnd(); f += 128)
            ASSERT_EQ (pairOf (thumbnail.getStoredLevels (0, ch, f, f + 128)), expected (7, ch, f, f + 128)) << f;

        // The loop step gives level 1 entries of 8192 frames.
        for (auto f = range.getStart(); f < range.getEnd(); f += 8192)
            ASSERT_EQ (pairOf (thumbnail.getStoredLevels (1, ch, f, f + 8192)), expected (7, ch, f, f + 8192)) << f;
    }

    // Nothing was filled beyond the range.
    EXPECT_TRUE (thumbnail.getStoredLevels (0, 0, range.getEnd() + 128, range.getEnd() + 256).isEmpty());
    // Filling only a range does not count as a full load.
    EXPECT_FALSE (thumbnail.isFullyLoaded());
}

TEST_F (ThumbnailFixture, ColumnsComeFromTheFinestLevelOrTheSamples)
{
    const juce::int64 length = 1 << 20;
    const auto file = LevelFormat::write (folder["a.lvl"], 1, length, 2, 7);
    WaveformThumbnail thumbnail (file, formats, cache);
    ASSERT_EQ (thumbnail.getNumLevels(), 3);
    fill (thumbnail);
    ASSERT_TRUE (thumbnail.isFullyLoaded());

    // The coarsest level with at least eight entries per column (four of the finest); the samples
    // below 4 × 128 frames.
    EXPECT_EQ (thumbnail.chooseLevel (1), -1);
    EXPECT_EQ (thumbnail.chooseLevel (511), -1);
    EXPECT_EQ (thumbnail.chooseLevel (512), 0);
    EXPECT_EQ (thumbnail.chooseLevel (65535), 0);
    EXPECT_EQ (thumbnail.chooseLevel (65536), 1);
    EXPECT_EQ (thumbnail.chooseLevel (4194303), 1);
    EXPECT_EQ (thumbnail.chooseLevel (4194304), 2);
    EXPECT_EQ (thumbnail.chooseLevel (1e12), 2);

    // 65536 frames per column: level 1; 16384, about 1050 and 700 (columns not on entry
    // boundaries): level 0. Each entry counts in the one column where it starts (the first column
    // also takes the entry it starts inside of).
    for (int width : { 16, 64, 999, 1498 })
    {
        const auto perColumn = length / width;
        // For width 16 there are 65536 frames per column, which uses 8192-frame entries. Widths
        // 64, 999 and 1498 use 128-frame entries.
        const auto entry = perColumn >= 65536 ? 8192 : 128;
        const auto columns = thumbnail.getColumns (width, 0, length, 0, width);
        ASSERT_EQ (columns.size(), 1u);

        for (int j = 0; j < width; ++j)
        {
            const auto a = j * length / width, b = (j + 1) * length / width;
            // Columns after the first round a up to an entry boundary, and the end is rounded up
            // too. For width 999 and j = 1, a = 1049 becomes 1152 and b = 2099 becomes 2176.
            const auto first = j == 0 ? a : (a + entry - 1) / entry * entry;
            const auto end = (b + entry - 1) / entry * entry;
            ASSERT_EQ (pairOf (columns[0][(size_t) j]), expectedStored (7, 0, first, end, entry))
                << width << " " << j;
        }
    }

    // 300 frames per column: from the samples (constant over each 128 frames here).
    {
        // 1048576 / 3495 gives about 300 frames per column, below the 512 threshold, so the
        // columns come from the samples.
        const auto columns = thumbnail.getColumns (3495, 0, length, 0, 3495);

        for (int j = 0; j < 3495; ++j)
        {
            const auto a = j * length / 3495, b = (j + 1) * length / 3495;
            auto lo = LevelFormat::sample (7, 0, a), hi = lo;

            // Takes the sample at a, then the first frame of each later 128-frame block up to b,
            // since every block is flat.
            for (auto f = (a / 128 + 1) * 128; f < b; f += 128)
            {
                lo = juce::jmin (lo, LevelFormat::sample (7, 0, f));
                hi = juce::jmax (hi, LevelFormat::sample (7, 0, f));
            }

            ASSERT_EQ (pairOf (columns[0][(size_t) j]), quantized (lo, hi)) << j;
        }
    }

    // 64 frames per column: from the samples themselves (a file read per paint).
    const auto before = LevelFormat::framesRead (2).load();
    // 64000 frames over 1000 columns gives 64 per column. Only columns 100 to 299 are asked for.
    const auto columns = thumbnail.getColumns (1000, 5000, 69000, 100, 300);
    // At most the frames of the 200 requested columns, plus one column of slack, may be read.
    EXPECT_LE (LevelFormat::framesRead (2).load() - before, 200 * 64 + 64);

    for (int j = 100; j < 300; ++j)
        ASSERT_EQ (pairOf (columns[0][(size_t) (j - 100)]), expected (7, 0, 5000 + j * 64, 5000 + (j + 1) * 64)) << j;
}

TEST_F (ThumbnailFixture, FinishedLevelsComeBackFromTheCacheAndPassToACopy)
{
    // Shift 0 makes every frame differ. Both files have 3 << 19 = 1572864 frames, and the
    // different ids keep their read counts apart.
    const auto original = LevelFormat::write (folder["b.lvl"], 2, 3 << 19, 3, 0);
    const auto copy = LevelFormat::write (folder["b-copy.lvl"], 2, 3 << 19, 4, 0);   // the same samples

    auto first = std::make_unique<WaveformThumbnail> (original, formats, cache);
    fill (*first);
    ASSERT_TRUE (first->isFullyLoaded());
    const auto reference = first->getColumns (500, 0, 3 << 19, 0, 500);

    // Shown again: nothing is read.
    const auto readBefore = LevelFormat::framesRead (3).load();
    // A new thumbnail of the same file is fully loaded at once, so startFilling ends immediately
    // and reads nothing.
    WaveformThumbnail again (original, formats, cache);
    EXPECT_TRUE (again.isFullyLoaded());
    again.startFilling();
    EXPECT_FALSE (again.isFilling());
    EXPECT_EQ (LevelFormat::framesRead (3).load(), readBefore);

    // The copy starts from the original's levels and is never read.
    first->storeAs (copy);
    // The original thumbnail is destroyed before the copy is opened, so the copy's levels can only
    // come from what storeAs left.
    first.reset();
    const auto copyBefore = LevelFormat::framesRead (4).load();
    WaveformThumbnail copied (copy, formats, cache);
    EXPECT_TRUE (copied.isFullyLoaded());
    copied.startFilling();
    EXPECT_FALSE (copied.isFilling());

    for (int ch = 0; ch < 2; ++ch)
        for (size_t j = 0; j < 500; ++j)
            ASSERT_EQ (pairOf (copied.getColumns (500, 0, 3 << 19, 0, 500)[(size_t) ch][j]), pairOf (reference[(size_t) ch][j]));

    // The copy's read count is unchanged after building 1000 columns.
    EXPECT_EQ (LevelFormat::framesRead (4).load(), copyBefore);
}

TEST_F (ThumbnailFixture, UnreadableFileDrawsNothing)
{
    const auto file = folder["broken.lvl"];
    // A file holding only "2" cannot be read as a level file, so the thumbnail has no channels and
    // filling ends immediately.
    file.replaceWithText ("2");
    WaveformThumbnail thumbnail (file, formats, cache);
    EXPECT_EQ (thumbnail.getNumChannels(), 0);
    thumbnail.startFilling();
    EXPECT_FALSE (thumbnail.isFilling());
    EXPECT_TRUE (thumbnail.getColumns (100, 0, 1000, 0, 100).empty());

    juce::Image image (juce::Image::ARGB, 100, 50, true);
    juce::Graphics g (image);
    // Drawing an empty thumbnail is only required to return. The image is not checked.
    thumbnail.drawChannels (g, image.getBounds(), 0, 1000, { 0, 100 });
}
} // namespace
