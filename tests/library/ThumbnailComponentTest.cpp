// The waveform cell: lanes drawn from thumbnails of real files, what a repeated call keeps, the
// shared cache and its file.

#include "app/AppContext.h"
#include "app/ThumbnailCacheFile.h"
#include "library/ThumbnailComponent.h"
#include "support/TestSupport.h"

namespace
{
using testing_support::TempFolder;

// Pixels are matched against these colours exactly, so a pixel blended toward another shade counts
// as neither waveform nor background.
const juce::Colour waveformColour (0xff00c080);
const juce::Colour backgroundColour (0xff001010);

/** A mono 24-bit 48 kHz file made by sox: a full-scale sine, or silence. */
juce::File soxFile (const juce::File& file, bool sine, double seconds = 1.0)
{
    // -n gives sox a null input. The output is 48000 Hz, one channel, 24 bits.
    juce::StringArray args { testing_support::findProgram ("sox"), "-D", "-n", "-r", "48000", "-c", "1", "-b", "24",
                             file.getFullPathName() };

    // sine selects synth with a 50 Hz square wave of the given length. Otherwise the null input is
    // trimmed to that length, which gives silence.
    if (sine)
        args.addArray ({ "synth", juce::String (seconds), "square", "50" });
    else
        args.addArray ({ "trim", "0", juce::String (seconds) });

    const auto result = testing_support::runProgram (args);
    // EXPECT rather than ASSERT, so the file is returned even when sox fails, and the test then
    // fails at its own checks.
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return file;
}

struct Services
{
    // Each Services keeps its settings in the given folder. It registers the formats so that
    // formatManager can open the test's audio files.
    explicit Services (const juce::File& folder)
        : context (folder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions(), 16)
    {
        AppContext::registerAudioFormats (context.formatManager);
    }

    AppContext context;
};

juce::Image render (juce::Component& component)
{
    // The image starts cleared, and paintEntireComponent draws the cell together with its
    // children, as on screen.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

bool waitLoaded (ThumbnailComponent& cell)
{
    // Pumps the message loop until the draw child stops loading, then hands back pumpUntil's
    // result, which the tests assert on.
    return testing_support::pumpUntil ([&] { return ! cell.getWaveformDraw().isLoading(); });
}

/** The rows of a column of the cell's image that show the waveform colour. */
juce::Array<int> litRows (const juce::Image& image, int x)
{
    juce::Array<int> rows;

    // Scans one column from top to bottom, so the result is in ascending order and getFirst and
    // getLast give the lit extent.
    for (int y = 0; y < image.getHeight(); ++y)
        if (image.getPixelAt (x, y) == waveformColour)
            rows.add (y);

    return rows;
}

class ThumbnailComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skips the fixture's tests when sox cannot be found, before any context is made.
        WAVORIUM_REQUIRE_PROGRAM ("sox");
        services = std::make_unique<Services> (settings.getFolder());
    }

    AppContext* context() { return &services->context; }

    // services is declared last, so it is destroyed before the folders holding its settings and
    // the audio files.
    TempFolder settings, files;
    std::unique_ptr<Services> services;
};

TEST_F (ThumbnailComponentTest, TwoFileSetShowsEachMemberInItsLane)
{
    const auto loud = soxFile (files["Take_TR01.wav"], true);
    const auto quiet = soxFile (files["Take_TR02.wav"], false);

    ThumbnailComponent cell (context());
    cell.setBounds (0, 0, 160, 42);
    // Two paths give two lanes, and the first path, the loud one, is expected in the upper lane.
    cell.setFiles (juce::StringArray { loud.getFullPathName(), quiet.getFullPathName() });
    ASSERT_TRUE (waitLoaded (cell));

    EXPECT_TRUE (cell.isOpaque());
    // Both start true, so the check passes only if the call sets each to false.
    bool self = true, children = true;
    cell.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children);
    // The draw child is inset one pixel at top and bottom: the cell has 42 rows and the draw child
    // 40.
    EXPECT_EQ (cell.getWaveformDraw().getBounds(), juce::Rectangle<int> (0, 1, 160, 40));

    const auto image = render (cell);
    // Draw child from y 1; its inner height 38 gives lanes 1..20 and 20..39, so cell rows 2..20 and 21..39.
    const auto rows = litRows (image, 80);
    // Column 80 is the middle of the 160-pixel cell.
    ASSERT_FALSE (rows.isEmpty());
    EXPECT_LE (rows.getLast(), 20);
    EXPECT_LE (rows.getFirst(), 3);
    EXPECT_GE (rows.getLast(), 19);
    EXPECT_LE (rows.getLast(), 20);
    EXPECT_EQ (rows.size(), rows.getLast() - rows.getFirst() + 1);   // lit top to bottom

    // The band above and below the draw child is the list's background; the inner margin is dark.
    EXPECT_NE (image.getPixelAt (80, 0), waveformColour);
    EXPECT_EQ (image.getPixelAt (1, 10), backgroundColour);

    // The silent lane stays dark: at most the framework's hairline through its middle.
    int dark = 0;

    // Rows 21 to 39 are the silent lane's 19 rows, so 18 dark rows leave room for one hairline
    // row.
    for (int y = 21; y <= 39; ++y)
        dark += image.getPixelAt (80, y) == backgroundColour ? 1 : 0;

    EXPECT_GE (dark, 18);
}

TEST_F (ThumbnailComponentTest, ThreeLanesInThirtyTwoPixels)
{
    // The spans fit a start of 1 + floor(i × 28 / 3), each ending where the next begins: 1 + 9 =
    // 10, 1 + 18 = 19, and 1 + 28 = 29. The last lane therefore gets 10 rows and the others 9. A
    // 32-pixel cell gives a 30-pixel draw child, 28 inside its margins.
    EXPECT_EQ (ThumbnailComponent::WaveformDraw::laneSpan (0, 3, 28), juce::Range<int> (1, 10));
    EXPECT_EQ (ThumbnailComponent::WaveformDraw::laneSpan (1, 3, 28), juce::Range<int> (10, 19));
    EXPECT_EQ (ThumbnailComponent::WaveformDraw::laneSpan (2, 3, 28), juce::Range<int> (19, 29));

    const auto a = soxFile (files["Set_1.wav"], false);
    const auto b = soxFile (files["Set_2.wav"], true);
    const auto c = soxFile (files["Set_3.wav"], false);

    ThumbnailComponent cell (context());
    cell.setBounds (0, 0, 100, 32);
    cell.setFiles (juce::StringArray { a.getFullPathName(), b.getFullPathName(), c.getFullPathName() });
    ASSERT_TRUE (waitLoaded (cell));

    // The middle lane, 10..19 of the draw child, is 11..20 of the cell.
    const auto rows = litRows (render (cell), 50);
    ASSERT_FALSE (rows.isEmpty());
    // Only the middle, loud lane may light up, so every lit row must fall within its cell rows.
    EXPECT_GE (rows.getFirst(), 11);
    EXPECT_LE (rows.getLast(), 19);
}

TEST_F (ThumbnailComponentTest, NarrowCellsDrawOnlyTheirBackground)
{
    const auto loud = soxFile (files["a.wav"], true);

    // Each width must still finish loading. Width 0 is not rendered; the other widths must show no
    // waveform pixel in any column.
    for (int width : { 0, 1, 4 })
    {
        ThumbnailComponent cell (context());
        cell.setBounds (0, 0, width, 30);
        cell.setFiles (juce::StringArray { loud.getFullPathName() });
        ASSERT_TRUE (waitLoaded (cell));

        if (width == 0)
            continue;

        const auto image = render (cell);

        for (int x = 0; x < width; ++x)
            EXPECT_TRUE (litRows (image, x).isEmpty()) << "width " << width;
    }

    ThumbnailComponent tiny (context());
    // Height 1 leaves the draw child no rows, and nothing may be drawn even without waiting for
    // the load.
    tiny.setBounds (0, 0, 20, 1);   // draw child of height 0
    tiny.setFiles (juce::StringArray { loud.getFullPathName() });
    EXPECT_EQ (tiny.getWaveformDraw().getHeight(), 0);
    EXPECT_TRUE (litRows (render (tiny), 10).isEmpty());
}

TEST_F (ThumbnailComponentTest, SamePathKeepsItsThumbnailAnotherCaseIsAnotherFile)
{
    const auto lower = soxFile (files["take.wav"], true);
    const auto upper = soxFile (files["Take.wav"], false);

    ThumbnailComponent cell (context());
    cell.setBounds (0, 0, 100, 30);
    cell.setFiles (juce::StringArray { upper.getFullPathName() });
    ASSERT_TRUE (waitLoaded (cell));
    // The thumbnail pointer identifies the loaded data, and passing the same path again must keep
    // it rather than start over.
    auto* first = cell.getWaveformDraw().getThumbnail (0);

    cell.setFiles (juce::StringArray { upper.getFullPathName() });
    EXPECT_EQ (cell.getWaveformDraw().getThumbnail (0), first);

    // A path differing only by case is a different file and is loaded again; lower holds the
    // square wave.
    cell.setFiles (juce::StringArray { lower.getFullPathName() });
    EXPECT_EQ (cell.getWaveformDraw().getFiles()[0], lower.getFullPathName());
    ASSERT_TRUE (waitLoaded (cell));
    EXPECT_FALSE (litRows (render (cell), 50).isEmpty());   // take.wav's own sine, not Take.wav's silence
}

TEST_F (ThumbnailComponentTest, CacheFileGivesANewCellItsWaveformAtOnce)
{
    const auto loud = soxFile (files["a.wav"], true);
    const juce::StringArray paths { loud.getFullPathName() };

    {
        // The block destroys this cell before the cache is written, so only the context's shared
        // cache carries the waveform.
        ThumbnailComponent cell (context());
        cell.setBounds (0, 0, 100, 30);
        cell.setFiles (paths);
        ASSERT_TRUE (waitLoaded (cell));
    }

    const auto cacheFile = settings["thumbnails.dat"];
    writeThumbnailCacheFile (context()->thumbnailCache, cacheFile);

    TempFolder otherSettings;
    // The fresh context lives in another settings folder and gets the waveform only through the
    // cache file read into it.
    Services fresh (otherSettings.getFolder());
    readThumbnailCacheFile (fresh.context.thumbnailCache, cacheFile);

    ThumbnailComponent cell (&fresh.context);
    cell.setBounds (0, 0, 100, 30);
    cell.setFiles (paths);
    // Right after setFiles, with no pumping, the cell is not loading, so the waveform came from
    // the cache that was read.
    EXPECT_FALSE (cell.getWaveformDraw().isLoading());   // no reading at all
    EXPECT_FALSE (litRows (render (cell), 50).isEmpty());
}

TEST_F (ThumbnailComponentTest, RewrittenFileIsAnalysedAgain)
{
    const auto file = soxFile (files["a.wav"], true);
    // Source carries the path and the modification time in milliseconds, which the cell compares
    // on the next setFiles.
    ThumbnailComponent::Source source { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(), 48000 };

    ThumbnailComponent cell (context());
    cell.setBounds (0, 0, 100, 30);
    cell.setFiles (juce::Array<ThumbnailComponent::Source> { source });
    ASSERT_TRUE (waitLoaded (cell));
    EXPECT_FALSE (litRows (render (cell), 50).isEmpty());

    soxFile (file, false);
    // Pushing the time 5 seconds forward makes source.modified differ from its first value,
    // whatever time the rewrite itself left behind.
    file.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (5));
    source.modified = file.getLastModificationTime().toMilliseconds();

    cell.setFiles (juce::Array<ThumbnailComponent::Source> { source });
    ASSERT_TRUE (waitLoaded (cell));
    // Silence is now drawn, so the file was analysed again rather than taken from the entry for
    // the old time.
    EXPECT_TRUE (litRows (render (cell), 50).isEmpty());
}

TEST_F (ThumbnailComponentTest, LongFilesKeepEntriesSmall)
{
    // From 0 to 48000 frames the step stays at 128. Thirty minutes at 48 kHz is 86,400,000 frames
    // and gets 5274; two hours is 345,600,000 frames and gets 21094.
    EXPECT_EQ (ThumbnailLoader::samplesPerThumbSample (0), 128);
    EXPECT_EQ (ThumbnailLoader::samplesPerThumbSample (48000), 128);
    EXPECT_EQ (ThumbnailLoader::samplesPerThumbSample (48000LL * 1800), 5274);
    EXPECT_EQ (ThumbnailLoader::samplesPerThumbSample (48000LL * 7200), 21094);
    // The block sizes fit the largest multiple of the step not above 65536 frames, and at least
    // one step: 128 × 512 = 65536, 21094 × 3 = 63282, and 100000 alone.
    EXPECT_EQ (ThumbnailLoader::blockFrames (128), 65536);
    EXPECT_EQ (ThumbnailLoader::blockFrames (21094), 63282);
    EXPECT_EQ (ThumbnailLoader::blockFrames (100000), 100000);
}

TEST_F (ThumbnailComponentTest, UnreadableFileDrawsNothingAndStopsLoading)
{
    // Text saved under a .wav name: loading must end, and nothing may be drawn.
    const auto text = files["notes.wav"];
    text.replaceWithText ("not audio");

    ThumbnailComponent cell (context());
    cell.setBounds (0, 0, 100, 30);
    cell.setFiles (juce::StringArray { text.getFullPathName() });
    ASSERT_TRUE (waitLoaded (cell));
    EXPECT_TRUE (litRows (render (cell), 50).isEmpty());
}
} // namespace
