/*
 * Exercises the cut-list view and its plot pane through a fixture that builds a 1032 × 416 px view
 * and records its cursor, selection and context-menu callbacks as text in a log. Tests either send
 * mouse, wheel and key events straight to the pane or set zoom, cursor and lists on the view. They
 * then compare the log, the selection, the scroll position or the zoom bounds with worked numbers.
 * Pixel tests paint the visible part into an image and tell waveform from background with
 * isWaveform and the two colour constants; several first wait until the thumbnails have loaded.
 */
#include "editor/WaveCutListPlotPane.h"
#include "editor/WaveformScalePane.h"

#include "editor/WaveCutListTestSupport.h"
#include "editor/WaveformTestSupport.h"
#include "support/ComponentTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using waveform_test::leftButton;
using waveform_test::LevelFormat;
using waveform_test::mouseEvent;
using waveform_test::rightButton;

// Expected colour of an empty lane: the empty-view test requires it at every sampled pixel.
const juce::Colour laneColour (0xff001010);
// Expected colour of a grid line where no waveform covers it.
const juce::Colour gridColour (0xff203030);

// Classifies a pixel as waveform by thresholds on its green and red channels, so lane, grid and
// waveform pixels can be told apart without knowing the exact waveform colour.
bool isWaveform (juce::Colour c)
{
    return c.getGreen() > 0x50 && c.getRed() < 0x40;
}

/** A view of 1032 × 416 px: with 16 px scroll bars its canvas starts 1016 px wide (1000 between
    the margins) and 400 px tall. */
struct ViewFixture : ::testing::Test
{
    // Each test gets a new fixture, so registered formats, the log and the temporary folder never
    // carry over between tests.
    ViewFixture()
    {
        // The level format is registered after the program's formats so that the ".lvl" files
        // written by levelSource can be opened.
        cut_list_test::registerFormats (formats);
        formats.registerFormat (new LevelFormat(), false);
        // Setting the bar thickness before the size gives the 1016 × 400 canvas that the expected
        // numbers assume: 1032 - 16 = 1016 wide, with 8 px margins leaving 1000 px for time at
        // zoom 1.
        view.setScrollBarThickness (16);
        view.setSize (1032, 416);

        // Times are logged with four decimals, so expected log strings such as "cursor 1.0000"
        // compare exactly even where the computed time carries rounding error.
        view.onCursorRequested = [this] (double t) { log.add ("cursor " + juce::String (t, 4)); };
        view.onSelectionChanged = [this] (const juce::Range<double>& r)
        { log.add ("select " + juce::String (r.getStart(), 4) + " " + juce::String (r.getEnd(), 4)); };
        view.onContextMenu = [this] (const juce::MouseEvent&) { log.add ("menu"); };
    }

    // The source is created over a single file, and its last argument is false, unlike the copy in
    // the temporary-copy test.
    WaveSourceFile::Ptr levelSource (const juce::String& name, int channels, juce::int64 length, int id, int shift)
    {
        return WaveSourceFile::create (formats, { LevelFormat::write (folder[name], channels, length, id, shift) }, false);
    }

    /** A 10 s, 2-channel recording. */
    void loadTenSeconds (int shift = 0)
    {
        // 480000 frames at 48000 Hz make 10 s, so at zoom 1 each second takes 100 px.
        source = levelSource ("ten.lvl", 2, 480000, 0, shift);
        ASSERT_NE (source, nullptr);
        // This sets the list on the view directly and does not update lastList, so list() and
        // waitForThumbnails do not see this list.
        view.setCutList (48000, 2, { { source, 0, 480000 } }, true);
    }

    // Pumps the message loop until every thumbnail that the pane has for a file of a segment in
    // lastList reports full loading, and fails the test if the timeout passes first; files without
    // a thumbnail are skipped.
    void waitForThumbnails()
    {
        auto& canvas = view.getPlotPane();
        ASSERT_TRUE (testing_support::pumpUntil ([&]
        {
            for (auto& segment : list())
                for (auto& file : segment.source->files)
                    if (auto* t = canvas.getThumbnail (file); t != nullptr && ! t->isFullyLoaded())
                        return false;
            return true;
        }, 60000));
    }

    // Returns a copy of the list last passed through setList.
    WaveCutList list() const { return lastList; }

    // Use this rather than view.setCutList whenever a test later needs list() or
    // waitForThumbnails.
    void setList (double rate, int channels, const WaveCutList& l, bool reset)
    {
        lastList = l;
        view.setCutList (rate, channels, l, reset);
    }

    /** The canvas's visible part, as the view shows it. */
    juce::Image paintVisible()
    {
        auto& canvas = view.getPlotPane();
        // The image is only as large as the view's visible area, not the whole canvas, so image x
        // equals canvas x minus the view position.
        juce::Image image (juce::Image::ARGB, view.getViewWidth(), view.getViewHeight(), true);
        juce::Graphics g (image);
        // Moving the origin by minus the scroll position puts the visible part of the canvas at
        // the image's top-left corner.
        g.setOrigin (-view.getViewPositionX(), -view.getViewPositionY());
        canvas.paintEntireComponent (g, false);
        return image;
    }

    // Members are built in declaration order, so formats and folder exist before the view that is
    // constructed from formats, and they are destroyed after it.
    juce::AudioFormatManager formats;
    testing_support::TempFolder folder;
    WaveSourceFile::Ptr source;
    WaveCutList lastList;
    WaveCutListView view { formats };
    juce::StringArray log;
};

//==============================================================================
struct MouseStep
{
    // The kind of mouse event and its x position in pane coordinates; every step uses y 50.
    enum Kind { down, drag, up, doubleClick } kind;
    float x;
};

struct MouseCase
{
    const char* name;
    // Horizontal zoom set before the steps run; at zoom z the canvas is z × 1016 px wide.
    double zoom;
    juce::ModifierKeys mods;
    std::vector<MouseStep> steps;
    const char* expectedLog;
    juce::Range<double> expectedSelection;
    // Expected horizontal scroll position after the steps, which shows whether a drag scrolled the
    // view.
    int expectedViewX;
};

// Each case runs on a freshly reset 10 s list at its own zoom, with the view scrolled to 0 and the
// log cleared.
TEST_F (ViewFixture, MouseSequencesGiveCallbacksSelectionAndViewPosition)
{
    loadTenSeconds();
    auto& canvas = view.getPlotPane();
    ASSERT_EQ (canvas.getWidth(), 1016);
    ASSERT_EQ (canvas.getHeight(), 400);
    using S = MouseStep;

    // At zoom 1 t(x) = (x - 8) / 100; at zoom 4 (x - 8) / 404.8.
    const std::vector<MouseCase> cases = {
        { "click", 1, leftButton, { { S::down, 108 }, { S::up, 108 } },
          "cursor 1.0000|select 1.0000 1.0000", { 1, 1 }, 0 },
        { "2 px jitter", 1, leftButton, { { S::down, 108 }, { S::drag, 110 }, { S::drag, 106 }, { S::up, 110 } },
          "cursor 1.0000|select 1.0000 1.0000", { 1, 1 }, 0 },
        { "3 px drag right", 1, leftButton, { { S::down, 108 }, { S::drag, 111 }, { S::up, 111 } },
          "cursor 1.0000|select 1.0000 1.0000|select 1.0000 1.0300|cursor 1.0000", { 1, 1.03 }, 0 },
        { "3 px drag left", 1, leftButton, { { S::down, 108 }, { S::drag, 105 }, { S::up, 105 } },
          "cursor 1.0000|select 1.0000 1.0000|select 0.9700 1.0000|cursor 0.9700", { 0.97, 1 }, 0 },
        { "double click", 1, leftButton, { { S::down, 508 }, { S::up, 508 }, { S::down, 508 }, { S::doubleClick, 508 }, { S::up, 508 } },
          "cursor 5.0000|select 5.0000 5.0000|cursor 5.0000|select 5.0000 5.0000|select 0.0000 10.0000", { 0, 10 }, 0 },
        { "right button", 1, rightButton, { { S::down, 108 }, { S::drag, 300 }, { S::up, 300 } }, "menu", { 0, 0 }, 0 },
        { "drag past the right edge", 4, leftButton, { { S::down, 8 }, { S::drag, 1100 } },
          "cursor 0.0000|select 0.0000 0.0000|select 0.0000 2.6976", { 0, 1092.0 / 404.8 }, 92 },
        { "drag left of the canvas", 1, leftButton, { { S::down, 208 }, { S::drag, -50 }, { S::up, -50 } },
          "cursor 2.0000|select 2.0000 2.0000|select 0.0000 2.0000|cursor 0.0000", { 0, 2 }, 0 },
    };

    // Per case: "2 px jitter" shows that movement of 2 px still counts as a click, whereas 3 px
    // makes a drag that adds a selection callback and, on release, a cursor at the selection's
    // start.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Resetting the list clears the previous case's selection, so for example the right-button
        // case expects selection (0, 0).
        view.setCutList (48000, 2, { { source, 0, 480000 } }, true);
        view.setZoom (c.zoom, 0);
        view.setViewPosition (0, 0);
        log.clear();

        // Holds the last mouse-down position; each later event is given it as its down position,
        // so the pane can measure drag distance from it.
        juce::Point<float> down;

        for (const auto& step : c.steps)
        {
            // The "drag past the right edge" case moves 1100 px at zoom 4: t = (1100 - 8) / 404.8
            // = 2.6976 s, and the view scrolls to 92 = 1100 + 8 - 1016.
            const juce::Point<float> at (step.x, 50);

            switch (step.kind)
            {
                case S::down: down = at; canvas.mouseDown (mouseEvent (canvas, at, down, c.mods)); break;
                // The trailing true marks the event as a drag, and doubleClick events pass a click
                // count of 2.
                case S::drag: canvas.mouseDrag (mouseEvent (canvas, at, down, c.mods, 1, true)); break;
                case S::up: canvas.mouseUp (mouseEvent (canvas, at, down, c.mods)); break;
                case S::doubleClick: canvas.mouseDoubleClick (mouseEvent (canvas, at, down, c.mods, 2)); break;
            }
        }

        // The whole callback sequence is compared as one string, so extra, missing or reordered
        // callbacks all fail the case.
        EXPECT_EQ (log.joinIntoString ("|"), juce::String (c.expectedLog));
        // Selections are compared within 1e-9 because times such as 1092 / 404.8 are not exact in
        // binary.
        EXPECT_NEAR (view.getSelection().getStart(), c.expectedSelection.getStart(), 1e-9);
        EXPECT_NEAR (view.getSelection().getEnd(), c.expectedSelection.getEnd(), 1e-9);
        EXPECT_EQ (view.getViewPositionX(), c.expectedViewX);
    }
}

// With no channels and no frames, a click at x 300 still reports time 0, and the visible time
// range is the empty range.
TEST_F (ViewFixture, EmptyViewReportsZeroAndPaintsOneLane)
{
    view.setCutList (0, 0, {}, true);
    auto& canvas = view.getPlotPane();
    const juce::Point<float> at (300, 20);
    canvas.mouseDown (mouseEvent (canvas, at, at, leftButton));
    EXPECT_EQ (log.joinIntoString ("|"), "cursor 0.0000|select 0.0000 0.0000");
    EXPECT_EQ (view.getVisibleTimeRange(), juce::Range<double>());

    // The check samples every 7th pixel across the full visible area and starts at x 3 to step
    // over the cursor bar.
    const auto image = paintVisible();
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 3; x < image.getWidth(); x += 7)   // the cursor bar stands at x 0
            ASSERT_EQ (image.getPixelAt (x, y), laneColour) << x << "," << y;
}

// Vertical zoom index 1 gives two lanes of 400 px each, so the view shows exactly one lane at a
// time and valid tops are 0 and 400.
TEST_F (ViewFixture, KeysAndScrollBarKeepTheTopOnALaneBoundary)
{
    loadTenSeconds();
    view.setVerticalZoomIndex (1);   // 2 lanes of 400 px: the canvas is 800 px tall
    ASSERT_EQ (view.getPlotPane().getLaneHeight(), 400);
    ASSERT_EQ (view.getPlotPane().getHeight(), 800);

    const juce::KeyPress up (juce::KeyPress::upKey), down (juce::KeyPress::downKey);
    // Up at the top still returns true and leaves the view at 0, so plain arrow keys are consumed
    // even when they cannot move.
    EXPECT_TRUE (view.keyPressed (up));
    EXPECT_EQ (view.getViewPositionY(), 0);
    EXPECT_TRUE (view.keyPressed (down));
    EXPECT_EQ (view.getViewPositionY(), 400);
    EXPECT_TRUE (view.keyPressed (up));
    EXPECT_EQ (view.getViewPositionY(), 0);

    // Arrow keys with Ctrl or Shift are not handled, return false and do not scroll.
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (view.keyPressed (juce::KeyPress (juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_EQ (view.getViewPositionY(), 0);

    // Moving the bar to 150 ends with the view at 400, not at 150, so the top lands on a lane
    // boundary.
    view.scrollBarMoved (&view.getVerticalScrollBar(), 150);
    EXPECT_EQ (view.getViewPositionY(), 400);
    view.scrollBarMoved (&view.getVerticalScrollBar(), 0);
    EXPECT_EQ (view.getViewPositionY(), 0);

    // Shift and the wheel step lanes; the plain wheel scrolls sideways.
    view.setZoom (4, 0);
    auto& canvas = view.getPlotPane();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = -0.5f;
    const juce::Point<float> at (100, 100);
    // A negative deltaY with Shift steps down one lane, from 0 to 400.
    canvas.mouseWheelMove (mouseEvent (canvas, at, at, juce::ModifierKeys (juce::ModifierKeys::shiftModifier)), wheel);
    EXPECT_EQ (view.getViewPositionY(), 400);
    canvas.mouseWheelMove (mouseEvent (canvas, at, at, {}), wheel);
    EXPECT_GT (view.getViewPositionX(), 0);
    EXPECT_EQ (view.getViewPositionY(), 400);
}

// The zoom has a lower bound of 1 and an upper bound of 2^24 / 1016 ≈ 16513, so the canvas never
// exceeds 2^24 px.
TEST_F (ViewFixture, ZoomIsBoundedAndKeepsItsAnchor)
{
    loadTenSeconds();
    auto& canvas = view.getPlotPane();

    // A request below 1 is clamped to 1, which leaves the canvas at 1016 px.
    view.setZoom (0.25, 5);
    EXPECT_EQ (view.getZoom(), 1.0);
    EXPECT_EQ (canvas.getWidth(), 1016);

    const auto bound = (double) (1 << 24) / 1016;
    EXPECT_DOUBLE_EQ (view.getZoomRange().getEnd(), bound);

    // The anchor keeps its column.
    for (double anchor : { 0.0, 3.3, 7.77, 10.0 })
    {
        // Each anchor is tested from the same start: zoom 1, then zoom 2.5, then a further ×3.7
        // about the anchor, so earlier anchors leave no scroll offset behind.
        view.setZoom (1, 0);
        view.setZoom (2.5, anchor);
        const auto before = canvas.getX() + canvas.timeToX (anchor);
        view.setZoom (view.getZoom() * 3.7, anchor);
        // The anchor's x on screen is the canvas offset plus its x within the canvas; it must stay
        // within 1 px across the zoom change.
        EXPECT_NEAR (canvas.getX() + canvas.timeToX (anchor), before, 1.0) << anchor;
    }

    // A request far past the bound is clamped to the bound exactly.
    view.setZoom (1e12, 5);
    EXPECT_DOUBLE_EQ (view.getZoom(), bound);
    EXPECT_LE (canvas.getWidth(), 1 << 24);
    const auto x = view.getViewPositionX();
    // Zooming further at the bound changes neither the zoom nor the scroll position.
    view.setZoom (view.getZoom() * 2, 5);
    EXPECT_DOUBLE_EQ (view.getZoom(), bound);
    EXPECT_EQ (view.getViewPositionX(), x);

    // A wider view lowers the bound; the canvas stays within 2^24 px.
    view.setSize (2032, 416);
    EXPECT_LE (canvas.getWidth(), 1 << 24);
    EXPECT_DOUBLE_EQ (view.getZoom(), (double) (1 << 24) / 2016);
    EXPECT_LE (canvas.getWidth(), 1 << 24);
}

// With Alt alone, a wheel delta of 1 multiplies the zoom by 1.1 and keeps the time under the
// pointer at its column; x 308 is 8 + 3 × 100, i.e. 3 s at zoom 1.
TEST_F (ViewFixture, AltWheelZoomsAtThePointerAndAltShiftWheelZoomsVertically)
{
    loadTenSeconds();
    auto& canvas = view.getPlotPane();
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 1.0f;
    const juce::Point<float> at (308, 100);   // 3 s
    const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);

    canvas.mouseWheelMove (mouseEvent (canvas, at, at, alt), wheel);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.1);
    EXPECT_NEAR (canvas.getX() + canvas.timeToX (3.0), 308, 1.0);

    // Alt and Shift: the accumulator grows by twice the delta; a whole step changes the index.
    wheel.deltaY = 0.2f;
    const juce::ModifierKeys altShift (juce::ModifierKeys::altModifier | juce::ModifierKeys::shiftModifier);
    // The first Alt+Shift event leaves the vertical index at 0; the second raises it to 1, and
    // neither changes the horizontal zoom of 1.1.
    canvas.mouseWheelMove (mouseEvent (canvas, at, at, altShift), wheel);
    EXPECT_EQ (view.getVerticalZoomIndex(), 0);
    canvas.mouseWheelMove (mouseEvent (canvas, at, at, altShift), wheel);
    EXPECT_EQ (view.getVerticalZoomIndex(), 1);
    EXPECT_DOUBLE_EQ (canvas.getWheelAccumulator(), 1.0);
    EXPECT_DOUBLE_EQ (view.getZoom(), 1.1);
}

// Needs a real window because the wheel events go through the peer to the scroll bar components
// rather than straight to the pane.
TEST_F (ViewFixture, WheelOverAScrollBarMovesOnlyThatScrollBar)
{
    WAVORIUM_REQUIRE_DISPLAY();
    loadTenSeconds();
    // Zoom 8 and two tall lanes let the view scroll both ways, and x 3000 lies away from both
    // ends.
    view.setZoom (8, 5);
    view.setVerticalZoomIndex (1);
    view.setViewPosition (3000, 0);
    view.addToDesktop (0);
    view.setVisible (true);
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return view.isShowing() && view.getPeer() != nullptr; }));
    // The extra pumping lets layout and pending messages settle before the first wheel event.
    testing_support::pumpFor (100);

    auto& vertical = view.getVerticalScrollBar();
    auto& horizontal = view.getHorizontalScrollBar();
    // The scroll bars tell the viewport of their moves asynchronously.
    auto wheelOver = [] (juce::Component& c, juce::Point<int> at)
    {
        testing_support::sendWheel (c, at, -0.5f);
        testing_support::pumpFor (50);
    };

    // A wheel over the vertical bar moves only y, and x stays at 3000.
    wheelOver (vertical, vertical.getLocalBounds().getCentre());
    EXPECT_EQ (view.getViewPositionX(), 3000) << "the waveform does not scroll sideways";
    EXPECT_GT (view.getViewPositionY(), 0);

    const auto y = view.getViewPositionY();
    // A wheel over the horizontal bar moves only x.
    wheelOver (horizontal, horizontal.getLocalBounds().getCentre());
    EXPECT_EQ (view.getViewPositionY(), y);
    const auto x = view.getViewPositionX();
    EXPECT_NE (x, 3000);

    // Over the waveform the wheel still scrolls sideways, once.
    auto& canvas = view.getPlotPane();
    // The canvas point is the view position plus an offset, i.e. a point inside the visible area
    // in canvas coordinates.
    wheelOver (canvas, { view.getViewPositionX() + 100, y + 50 });
    EXPECT_GT (view.getViewPositionX(), x);
    EXPECT_EQ (view.getViewPositionY(), y);
    view.removeFromDesktop();
}

// Widths of 16 px or less leave no room for a canvas once the 16 px scroll bar is subtracted;
// after restoring 1032 px, the zoom must still be 3 and the canvas 3 × 1016 = 3048 px.
TEST_F (ViewFixture, SqueezingTheViewForAMomentKeepsTheChosenZoom)
{
    loadTenSeconds();
    auto& canvas = view.getPlotPane();
    view.setZoom (3, 5);

    // The split lets the editor side shrink to a few pixels, less than the scroll bar.
    for (int width : { 16, 10, 0, 40 })
    {
        view.setSize (width, 416);
        view.setSize (1032, 416);
        EXPECT_DOUBLE_EQ (view.getZoom(), 3.0) << width;
        EXPECT_EQ (canvas.getWidth(), 3048) << width;
    }
}

// Ten minutes is 28,800,000 frames; the single click at frame 8,192,005 must show as exactly one
// tall column, within 1 px of where timeToX places it, at every zoom step from 1 to the bound.
TEST_F (ViewFixture, OneClickInATenMinuteRecordingShowsInOneColumnAtEveryZoomStep)
{
    // Silence with one sample at 0.9, just past the start of a coarse thumbnail entry.
    constexpr juce::int64 length = 48000 * 600;
    constexpr juce::int64 click = 8192 * 1000 + 5;
    const auto file = folder["click.wav"];
    {
        juce::WavAudioFormat wav;
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        // The stream is released only after the writer exists; if creation fails, the unique_ptr
        // still owns and deletes it.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        juce::AudioBuffer<float> block (1, 1 << 16);

        // Blocks of 65536 frames are written, and the final write is shortened by jmin so that
        // exactly length frames reach the file.
        for (juce::int64 f = 0; f < length; f += block.getNumSamples())
        {
            block.clear();
            // The click is set only in the block that contains its frame, at its offset within
            // that block.
            if (click >= f && click < f + block.getNumSamples())
                block.setSample (0, (int) (click - f), 0.9f);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, (int) juce::jmin ((juce::int64) block.getNumSamples(), length - f)));
        }
    }

    source = WaveSourceFile::create (formats, { file }, false);
    ASSERT_NE (source, nullptr);
    setList (48000, 1, { { source, 0, length } }, true);
    // Uses setList rather than view.setCutList so that waitForThumbnails sees this file.
    waitForThumbnails();

    auto& canvas = view.getPlotPane();
    const auto bound = view.getZoomRange().getEnd();
    // Stepping by 2^(1/16) from 1 to about 16513 takes about 14 × 16 ≈ 224 steps, which the final
    // check requires to be above 200.
    const auto step = std::pow (2.0, 1.0 / 16.0);   // one step of the zoom commands
    int steps = 0;

    for (double zoom = 1.0; zoom <= bound; zoom *= step, ++steps)
    {
        view.setZoom (zoom, 0);
        const auto x = canvas.timeToX ((double) click / 48000.0);
        const auto h = canvas.getHeight();
        juce::Image image (juce::Image::RGB, 64, h, true);
        {
            juce::Graphics g (image);
            // Shifting the origin by 32 - x paints a 64 px strip with the click's expected column
            // at image column 32.
            g.setOrigin (32 - x, 0);
            canvas.paintEntireComponent (g, false);
        }

        // Columns drawn up into the top quarter of the lane: only the click reaches there.
        juce::Array<int> tall;

        // Only the top quarter of the lane is scanned; a column counts once, at its first waveform
        // pixel.
        for (int c = 0; c < image.getWidth(); ++c)
            for (int y = 0; y < h / 4; ++y)
                if (isWaveform (image.getPixelAt (c, y)))
                {
                    tall.add (c);
                    break;
                }

        // The failure message gives frames per column as length divided by the timed width, i.e.
        // the canvas width minus the 16 px of margins.
        ASSERT_EQ (tall.size(), 1) << "zoom " << zoom << " (" << (double) length / (canvas.getWidth() - 16)
                                   << " frames per column)";
        EXPECT_LE (std::abs (tall[0] - 32), 1) << "zoom " << zoom;
    }

    EXPECT_GT (steps, 200);
}

// With four channels, lane height at index 0 is 400 / 4 = 100 px, and table entries scale it up to
// 400 px at factor 4.
TEST_F (ViewFixture, VerticalZoomTableForFourChannels)
{
    const auto four = levelSource ("four.lvl", 4, 48000, 0, 0);
    view.setCutList (48000, 4, { { four, 0, 48000 } }, true);
    auto& canvas = view.getPlotPane();

    const auto& table = canvas.getVerticalZoomTable();
    ASSERT_EQ (table.size(), 4);
    EXPECT_DOUBLE_EQ (table[0], 1.0);
    EXPECT_DOUBLE_EQ (table[1], 4.0 / 3.0);
    EXPECT_DOUBLE_EQ (table[2], 2.0);
    EXPECT_DOUBLE_EQ (table[3], 4.0);
    EXPECT_EQ (view.getVerticalZoomIndexRange(), juce::Range<int> (0, 3));

    EXPECT_EQ (canvas.getLaneHeight(), 100);
    view.setVerticalZoomIndex (3);
    EXPECT_EQ (canvas.getLaneHeight(), 400);
    // Four lanes of 400 px make the canvas 1600 px tall.
    EXPECT_EQ (canvas.getHeight(), 1600);
    // Indices outside 0..3 are clamped to the nearest end.
    view.setVerticalZoomIndex (9);
    EXPECT_EQ (view.getVerticalZoomIndex(), 3);
    view.setVerticalZoomIndex (-2);
    EXPECT_EQ (view.getVerticalZoomIndex(), 0);
}

// At zoom 4 the 10 s take 4048 px, so time t lies at x = 8 + 404.8 t.
TEST_F (ViewFixture, CursorFollowsAndTurnsThePage)
{
    loadTenSeconds();
    view.setZoom (4, 0);   // 4048 px for 10 s
    auto& canvas = view.getPlotPane();

    // A time past the end is clamped to 10 s, which puts the bar at 8 + 4048 = 4056; the false
    // flag leaves the scroll position at 0.
    view.setCursorPosition (20, false, false);
    EXPECT_EQ (view.getCursorPosition(), 10.0);
    EXPECT_EQ (canvas.getCursorBar().getBounds(), juce::Rectangle<int> (4056, 0, 1, 400));
    EXPECT_EQ (view.getViewPositionX(), 0);

    // 5 s maps to x 2032; following scrolls to 1024, so x 2032 ends 8 px inside the 1016 px view's
    // right edge.
    view.setCursorPosition (5, true, false);   // x 2032: ends 8 px inside the right edge
    EXPECT_EQ (view.getViewPositionX(), 2032 - 1000 - 8);

    // 1 s maps to x 412.8, rounded to 413; following scrolls to 405, so the cursor stands 8 px
    // inside the left edge.
    view.setCursorPosition (1, true, false);   // x 412.8 -> 413: 8 px inside the left edge
    EXPECT_EQ (view.getViewPositionX(), 413 - 8);

    // Playing: the page turns so that the cursor lands 8 px in, and the bar glides to the end.
    view.setCursorPosition (6, true, true);
    EXPECT_EQ (view.getViewPositionX(), juce::roundToInt (4048 * 0.6));
    EXPECT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating (&canvas.getCursorBar()));
    // A later non-playing position stops the running animation of the cursor bar.
    view.setCursorPosition (3, false, false);
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&canvas.getCursorBar()));
}

TEST_F (ViewFixture, VisibleTimeRange)
{
    loadTenSeconds();
    EXPECT_EQ (view.getVisibleTimeRange(), juce::Range<double> (0, 10));
    view.setZoom (4, 0);
    view.setViewPosition (1000, 0);
    const auto range = view.getVisibleTimeRange();
    // At zoom 4 and scroll 1000, the visible 1016 px span canvas x 1000 to 2016, each minus the 8
    // px margin and divided by 404.8 px/s.
    EXPECT_NEAR (range.getStart(), (1000 - 8) / 404.8, 1e-9);
    EXPECT_NEAR (range.getEnd(), (2016 - 8) / 404.8, 1e-9);
}

TEST_F (ViewFixture, ScrollBarThumbsAreGreyWhileTheyCannotScroll)
{
    loadTenSeconds();
    const auto thumb = view.getLookAndFeel().findColour (juce::ScrollBar::thumbColourId);
    // At zoom 1 nothing can scroll, so the horizontal thumb uses the look-and-feel colour with
    // zero saturation.
    EXPECT_EQ (view.getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId), thumb.withSaturation (0));
    view.setZoom (2, 0);
    EXPECT_EQ (view.getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId), thumb);
    // At zoom 2 the horizontal bar can scroll and gets its normal colour, while the single lane
    // still fits vertically and that thumb stays grey.
    EXPECT_EQ (view.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), thumb.withSaturation (0));
    EXPECT_EQ (view.getScrollOnDragMode(), juce::Viewport::ScrollOnDragMode::never);
}

//==============================================================================
TEST_F (ViewFixture, TwoSegmentsOfOneFileShareOneThumbnail)
{
    source = levelSource ("one.lvl", 1, 480000, 0, 0);
    // Two segments of 100000 frames each, taken from one file, share one thumbnail and each fill
    // half of the 1000 px timed width.
    setList (48000, 1, { { source, 0, 100000 }, { source, 300000, 400000 } }, true);
    auto& canvas = view.getPlotPane();
    EXPECT_EQ (canvas.getNumThumbnails(), 1);
    waitForThumbnails();

    // Each segment takes half of the canvas; both halves show the waveform about the lane's middle.
    const auto image = paintVisible();
    // x 20 and 400 lie in the first half and x 600 and 1000 in the second, all sampled on the
    // lane's middle row 200.
    for (int x : { 20, 400, 600, 1000 })
        EXPECT_TRUE (isWaveform (image.getPixelAt (x, 200))) << x;

    // An edit that drops the second segment keeps the thumbnail.
    setList (48000, 1, { { source, 0, 100000 } }, false);
    EXPECT_EQ (canvas.getNumThumbnails(), 1);
}

// Writes a mono 24-bit WAV at 48 kHz holding the same value in every frame; the writer takes the
// released output stream.
juce::File writeDcWav (const juce::File& file, float value, int frames)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000, 1, 24, {}, 0));
    juce::AudioBuffer<float> buffer (1, frames);
    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), value, frames);
    writer->writeFromAudioSampleBuffer (buffer, 0, frames);
    return file;
}

TEST_F (ViewFixture, MultiMonoMembersDrawInTheirOwnBands)
{
    const auto a = writeDcWav (folder["Take_1.wav"], 0.5f, 48000);
    const auto b = writeDcWav (folder["Take_2.wav"], -0.5f, 48000);
    // Two mono files given together become one 2-channel source, and the pane keeps one thumbnail
    // per file.
    source = WaveSourceFile::create (formats, { a, b }, false);
    ASSERT_NE (source, nullptr);
    ASSERT_EQ (source->numChannels, 2);
    setList (48000, 2, { { source, 0, 48000 } }, true);
    EXPECT_EQ (view.getPlotPane().getNumThumbnails(), 2);
    waitForThumbnails();

    // Band 0 is y 0-200 (middle 100), band 1 y 200-400 (middle 300); +0.5 lies 50 px above its
    // middle and -0.5 50 px below.
    const auto image = paintVisible();
    juce::Array<int> rows;
    for (int y = 0; y < 400; ++y)
        if (isWaveform (image.getPixelAt (500, y)))
            rows.add (y);

    ASSERT_FALSE (rows.isEmpty());
    // Each row must lie within a few pixels of 50 (band 0, +0.5) or of 350 (band 1, -0.5).
    for (auto y : rows)
        EXPECT_TRUE ((y >= 46 && y <= 52) || (y >= 347 && y <= 353)) << y;
    // Rows in both bands show that each file is drawn in its own band.
    EXPECT_LT (rows.getFirst(), 200);
    EXPECT_GT (rows.getLast(), 200);
}

TEST_F (ViewFixture, GridLinesAndRulerMajorsFallOnWholeMultiplesOfDisplayedTime)
{
    loadTenSeconds();
    // Displayed times start at 36000.5 s, so lines must fall on whole multiples of the major tick
    // in displayed time rather than in time from the list's start.
    view.setTimeOffset (36000.5);
    waitForThumbnails();
    auto& canvas = view.getPlotPane();
    const auto& ticks = canvas.getTicks();
    ASSERT_TRUE (ticks.isValid());

    WaveformScalePane ruler;
    // The ruler is 1016 px wide with the same 8 px margins as the canvas, so its mark x values are
    // directly comparable to the grid lines.
    ruler.setSize (1016, 24);
    ruler.getContentPane().setMargins (8, 8);

    for (double zoom : { 1.0, 3.7 })
    {
        view.setZoom (zoom, 5);
        // The ruler follows the pane's geometry and is given the same offset, 10 s length and 48
        // kHz rate.
        ruler.followPlotPane (canvas);
        ruler.setTimeRange (36000.5, 10, 48000);

        const auto visible = view.getViewArea();
        const auto lines = canvas.getGridLines (visible);
        ASSERT_GE (lines.size(), 3u);

        for (auto x : lines)
        {
            // Within a pixel's time of a whole multiple of the major step.
            const auto u = 36000.5 + canvas.xToTime (x);
            const auto k = std::round (u / ticks.major);
            // The tolerance is one pixel's worth of time: 10 s divided by the timed width.
            EXPECT_NEAR (u, k * ticks.major, 10.0 / (canvas.getWidth() - 16)) << x;
        }

        std::vector<int> majors;
        // Only major marks whose rounded x falls inside the visible area are compared, since the
        // grid lines were computed for that area only.
        for (auto& mark : ruler.getContentPane().getMarks (visible))
            if (mark.isMajor && juce::roundToInt (mark.x) >= visible.getX() && juce::roundToInt (mark.x) < visible.getRight())
                majors.push_back (juce::roundToInt (mark.x));
        EXPECT_EQ (majors, lines) << zoom;

        // The lines are painted where the waveform leaves the lane free.
        const auto image = paintVisible();
        for (auto x : lines)
            EXPECT_EQ (image.getPixelAt (x - visible.getX(), 3), gridColour) << x;
    }
}

TEST_F (ViewFixture, HugeTimeOffsetAtMaximumZoomPaints)
{
    loadTenSeconds();
    // The offset is 9.2e18 frames' worth of seconds at 48 kHz, close to the int64 limit, combined
    // with maximum zoom.
    view.setTimeOffset (9.2e18 / 48000);
    view.setZoom (1e12, 5);
    auto& canvas = view.getPlotPane();
    ASSERT_LE (canvas.getWidth(), 1 << 24);

    const auto lines = canvas.getGridLines (view.getViewArea());
    // The number of lines must not exceed the view's width in pixels, and painting must still
    // produce the full 1016 px image.
    EXPECT_LE ((int) lines.size(), view.getViewWidth());
    const auto image = paintVisible();
    EXPECT_EQ (image.getWidth(), 1016);
}

TEST_F (ViewFixture, FramesPastTwoToThe31AreDrawnExactlyAtOneFramePerPixel)
{
    constexpr juce::int64 two31 = (juce::int64) 1 << 31;
    // The file runs 2^20 frames past 2^31, so every frame index in the segment is beyond the
    // 32-bit signed range.
    source = levelSource ("long.lvl", 1, two31 + (1 << 20), 5, 0);
    // A 2032 px view gives 2000 px between margins, matching the 2000-frame segment at one frame
    // per pixel.
    view.setSize (2032, 416);   // 2000 px between the margins
    setList (48000, 1, { { source, two31 + 1000, two31 + 3000 } }, true);
    auto& canvas = view.getPlotPane();
    ASSERT_EQ (canvas.getWidth(), 2016);

    auto* thumbnail = canvas.getThumbnail (source->files[0]);
    ASSERT_NE (thumbnail, nullptr);
    // Each of the 2000 columns must hold one frame, with min and max equal to that frame's
    // quantized level.
    const auto columns = thumbnail->getColumns (2000, two31 + 1000, two31 + 3000, 0, 2000);

    for (int j = 0; j < 2000; ++j)
    {
        const auto v = LevelFormat::sample (0, 0, two31 + 1000 + j);
        const auto q = waveform_test::quantized (v, v);
        ASSERT_EQ (columns[0][(size_t) j].min, q.first) << j;
        ASSERT_EQ (columns[0][(size_t) j].max, q.second) << j;
    }

    // And painted there: each column's rectangle at its level in the one lane (middle 200).
    const auto image = paintVisible();
    // Maps the quantized level scale to the 400 px lane: y is the middle row 200 minus the level's
    // midpoint times 400 / 256.
    const auto vscale = 400.0 / 256.0;

    // Column 0 is skipped because the cursor bar covers it, and every 7th column is sampled.
    for (int j = 1; j < 2000; j += 7)   // the cursor bar stands on column 0
    {
        const auto v = LevelFormat::sample (0, 0, two31 + 1000 + j);
        const auto q = waveform_test::quantized (v, v);
        const auto y = juce::roundToInt (200 - (q.first + q.second) * 0.5 * vscale);
        EXPECT_TRUE (isWaveform (image.getPixelAt (8 + j, y))) << j;
    }
}

TEST_F (ViewFixture, TemporaryCopyTakesOverTheThumbnailWithoutBeingRead)
{
    // 4800 frames per column: drawn from the thumbnail, not from the samples.
    source = levelSource ("orig.lvl", 2, 4800000, 6, 0);
    setList (48000, 2, { { source, 0, 4800000 } }, true);
    waitForThumbnails();
    const auto before = paintVisible();

    // The copy: the same samples in another file, as the document's temporary copy.
    auto copy = WaveSourceFile::create (formats, { LevelFormat::write (folder["copy.lvl"], 2, 4800000, 7, 0) }, true);
    ASSERT_NE (copy, nullptr);
    const auto readBefore = LevelFormat::framesRead (7).load();

    // After handing the sources over, the pane must have no thumbnail for the original file and a
    // fully loaded one for the copy, without having read the copy.
    view.setSources (source, copy);
    setList (48000, 2, { { copy, 0, 2400000 }, { copy, 2400000, 4800000 } }, false);
    auto& canvas = view.getPlotPane();
    EXPECT_EQ (canvas.getThumbnail (source->files[0]), nullptr);
    ASSERT_NE (canvas.getThumbnail (copy->files[0]), nullptr);
    EXPECT_TRUE (canvas.getThumbnail (copy->files[0])->isFullyLoaded());

    // Pumping gives any background reading a chance to happen before the read counter is checked.
    testing_support::pumpFor (200);
    const auto after = paintVisible();
    EXPECT_EQ (LevelFormat::framesRead (7).load(), readBefore);

    // The copy's list splits the recording into two segments covering the same frames, so the
    // painted image must match pixel for pixel.
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST_F (ViewFixture, PaintReadsOnlyTheClip)
{
    // 8 frames per pixel at the widest canvas: columns come from the file's samples.
    source = levelSource ("clip.lvl", 1, (juce::int64) 8 << 24, 8, 0);
    setList (48000, 1, { { source, 0, (juce::int64) 8 << 24 } }, true);
    view.setZoom (1e12, 0);
    auto& canvas = view.getPlotPane();
    // Stopping the thumbnail's filling keeps background reading out of the frame count.
    canvas.getThumbnail (source->files[0])->stopFilling();

    // Scrolling to the middle makes the clip a small part of the canvas, away from both ends.
    view.setViewPosition (canvas.getWidth() / 2, 0);
    const auto readBefore = LevelFormat::framesRead (8).load();
    paintVisible();
    const auto read = LevelFormat::framesRead (8).load() - readBefore;
    EXPECT_GT (read, 0);
    // Reads are allowed only for the visible width plus one column on each side, at 8 frames per
    // column.
    EXPECT_LE (read, 8 * (view.getViewWidth() + 2));
}
} // namespace
