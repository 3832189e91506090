/*
 * Tests the zoom drag button by calling its mouse handlers directly and recording its callbacks as
 * text. Each drag case sets the step sizes, axis locking and vertical enablement, then presses at
 * (50, 50), drags through the offsets and releases. It compares the joined event list and checks
 * that the button no longer reports dragging. Other tests cover the right button, the painted
 * icon's opacity and the cursor, which becomes the parent's when no axis can drag.
 */
#include "editor/ZoomDragComponent.h"

#include "editor/WaveformTestSupport.h"
#include "support/WindowTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using waveform_test::leftButton;
using waveform_test::mouseEvent;

/** What the button reported, in order: "start", "end", "h+1", "v-2", ... */
struct Recorder
{
    // Replaces all four callbacks. A positive count gets an explicit plus because juce::String of
    // a negative number already carries its minus, so 2 and -2 read "h+2" and "h-2"; zero would
    // read "h0".
    explicit Recorder (ZoomDragComponent& zoom)
    {
        zoom.onDragStart = [this] { events.add ("start"); };
        zoom.onDragEnd = [this] { events.add ("end"); };
        zoom.onHorizontalSteps = [this] (int n) { events.add ("h" + juce::String (n > 0 ? "+" : "") + juce::String (n)); };
        zoom.onVerticalSteps = [this] (int n) { events.add ("v" + juce::String (n > 0 ? "+" : "") + juce::String (n)); };
    }

    juce::StringArray events;
};

/** Presses at (50, 50), drags through the offsets and releases. */
juce::StringArray drag (ZoomDragComponent& zoom, std::initializer_list<juce::Point<float>> offsets)
{
    Recorder recorder (zoom);
    const juce::Point<float> down (50, 50);
    zoom.mouseDown (mouseEvent (zoom, down, down, leftButton));

    for (auto offset : offsets)
        zoom.mouseDrag (mouseEvent (zoom, down + offset, down, leftButton, 1, true));

    // The release happens at the last drag position, or at the press point when no offsets are
    // given.
    zoom.mouseUp (mouseEvent (zoom, down + (offsets.size() > 0 ? *(offsets.end() - 1) : juce::Point<float>()), down, {}));
    return recorder.events;
}

struct DragCase
{
    const char* name;
    int horizontalStep, verticalStep;
    bool locking, vertical;
    std::initializer_list<juce::Point<float>> offsets;
    juce::StringArray expected;
};

// A trace of the first case with 8 px steps: at +4 the drag starts with no step, +8 is one step
// (h+1), +16 is two (one more h+1), +5 drops back to zero (h-2) and -8 is one step left (h-1).
// Vertical counts upward as positive, so -40 px at 32 px steps reports v+1. The third case starts
// at +6 with 2 px steps and reports only the one step on to +8.
TEST (ZoomDragComponent, DragsReportWholeStepsAwayFromThePressPoint)
{
    const DragCase cases[] = {
        { "8 px steps right, back and past the press point", 8, 32, true, true,
          { { 4, 0 }, { 8, 0 }, { 16, 0 }, { 5, 0 }, { -8, 0 } },
          { "start", "h+1", "h+1", "h-2", "h-1", "end" } },
        { "32 px steps up, then down", 8, 32, true, true,
          { { 0, -4 }, { 0, -40 }, { 0, 40 } }, { "start", "v+1", "v-2", "end" } },
        { "steps covered before the drag starts are not reported", 2, 32, true, true,
          { { 6, 0 }, { 8, 0 } }, { "start", "h+1", "end" } },
        { "locked to the first axis that stepped", 8, 32, true, true,
          { { 4, 0 }, { 9, 0 }, { 9, -40 }, { 17, -80 } }, { "start", "h+1", "h+1", "end" } },
        { "without locking both axes report", 8, 32, false, true,
          { { 4, 0 }, { 9, 0 }, { 9, -40 } }, { "start", "h+1", "v+1", "end" } },
        { "vertical disabled", 8, 32, true, false,
          { { 0, -40 }, { 0, -80 }, { 8, -80 } }, { "start", "h+1", "end" } },
        { "under 4 px nothing", 1, 1, true, true, { { 2, 2 }, { 3, 0 }, { 0, -3 } }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZoomDragComponent zoom;
        zoom.setSize (100, 100);
        zoom.setHorizontalStepSize (c.horizontalStep);
        zoom.setVerticalStepSize (c.verticalStep);
        zoom.setAxisLocking (c.locking);
        zoom.setVerticalDragEnabled (c.vertical);
        // Joining with spaces makes a failure print the whole sequence. An empty expected list
        // means not even start and end may fire.
        EXPECT_EQ (drag (zoom, c.offsets).joinIntoString (" "), c.expected.joinIntoString (" "));
        EXPECT_FALSE (zoom.isDragging());
    }
}

TEST (ZoomDragComponent, OtherButtonsDoNotDrag)
{
    ZoomDragComponent zoom;
    zoom.setSize (16, 16);
    Recorder recorder (zoom);
    const juce::Point<float> down (8, 8);
    const juce::ModifierKeys right (juce::ModifierKeys::rightButtonModifier);
    zoom.mouseDown (mouseEvent (zoom, down, down, right));
    zoom.mouseDrag (mouseEvent (zoom, down + juce::Point<float> (20, 0), down, right, 1, true));
    zoom.mouseUp (mouseEvent (zoom, down, down, {}));
    EXPECT_TRUE (recorder.events.isEmpty()) << recorder.events.joinIntoString (" ");
}

int countInk (const juce::Image& image)
{
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    return ink;
}

int maxAlpha (const juce::Image& image)
{
    int alpha = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());
    return alpha;
}

TEST (ZoomDragComponent, IconFollowsEnablementAndCursorFollowsTheAxes)
{
    ZoomDragComponent zoom;
    zoom.setSize (16, 16);
    zoom.setColour (juce::Label::textColourId, juce::Colours::white);

    const auto enabled = waveform_test::paintComponent (zoom);
    // With a white text colour, the enabled icon must draw more than 10 visible pixels, some at
    // full opacity; disabled, it still draws, but at alpha 128 or less.
    EXPECT_GT (countInk (enabled), 10);
    EXPECT_EQ (maxAlpha (enabled), 255);
    EXPECT_TRUE (zoom.canDrag());

    zoom.setVerticalDragEnabled (false);
    EXPECT_TRUE (zoom.canDrag());
    zoom.setHorizontalDragEnabled (false);
    EXPECT_FALSE (zoom.canDrag());
    // With both axes off the button cannot drag, and it shows the parent's cursor instead of its
    // own.
    EXPECT_EQ (zoom.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::ParentCursor));
    zoom.setHorizontalDragEnabled (true);

    zoom.setEnabled (false);
    const auto disabled = waveform_test::paintComponent (zoom);
    EXPECT_GT (countInk (disabled), 10);
    EXPECT_LE (maxAlpha (disabled), 128);
    EXPECT_FALSE (zoom.canDrag());
    EXPECT_EQ (zoom.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::ParentCursor));
}

TEST (ZoomDragComponent, ShowsTheDraggingHandCursorWhileItCanDrag)
{
    WAVORIUM_REQUIRE_DISPLAY();

    // Building the framework's hand cursor decodes a GIF, which must not stop the sanitizer build.
    ZoomDragComponent zoom;
    // A freshly built button has both axes on, so it can drag and shows the dragging hand.
    EXPECT_EQ (zoom.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));
}
} // namespace
