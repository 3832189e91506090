/*
 * Tests a layout that places a main component, a drawer and a 14-pixel split bar along one of four
 * sides. The cases show side 0 is left, 1 right, 2 top and 3 bottom. It also tests the shades of
 * the bar lines in HorizontalSplitLayoutComponent. The Dock helper builds a 400 × 300 dock and
 * sends mouse events straight to the bar's handlers, so no window or real mouse is needed. The
 * cases cover placement, clamping the depth between the bar size and the extent, and drags that
 * resize, close and reopen the drawer. They also cover the drag threshold, the arrow path that
 * shows the next toggle, the button's place and the shades of the bar lines.
 */
#include "app/DrawerDockLayoutComponent.h"
#include "app/HorizontalSplitLayoutComponent.h"
#include "support/TestSupport.h"

namespace
{
using R = juce::Rectangle<int>;

/** A dock of 400 × 300 with a main component and a drawer, as its owner builds it. */
struct Dock
{
    // The size is set first, so the depth is clamped against the 400 × 300 extent from the start.
    explicit Dock (int side, int depth = 100)
    {
        dock.setSize (400, 300);
        dock.setDockSide (side);
        dock.setDrawerDepth (depth);
        dock.setMainComponent (&main);
        dock.setDrawerComponent (&drawer);
    }

    juce::MouseEvent mouse (juce::Point<float> down, juce::Point<float> now, int clicks = 1) const
    {
        // MouseEvent takes non-const component pointers, so the const helper casts the bar, which
        // then serves as both the event component and the originator.
        auto& bar = const_cast<DrawerDockLayoutComponent::SplitBar&> (dock.splitBar);
        // down is passed as the mouse-down position and mouseWasDragged is set whenever now
        // differs from it, so the bar sees the offset of the whole press.
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), now, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &bar, &bar, juce::Time::getCurrentTime(), down,
                                 juce::Time::getCurrentTime(), clicks, now != down);
    }

    /** A press on the bar and one drag by (dx, dy) from it. */
    void drag (float dx, float dy)
    {
        const juce::Point<float> down (5.0f, 5.0f);
        dock.splitBar.onMouseDown (mouse (down, down));
        // A single drag event, so the bar applies the full offset at once.
        dock.splitBar.onMouseDrag (mouse (down, down + juce::Point<float> (dx, dy)));
    }

    DrawerDockLayoutComponent dock;
    juce::Component main, drawer;
};
} // namespace

TEST (DrawerDockLayout, StartsOpenAtTheBarSizeUntilItsOwnerSetsADepth)
{
    DrawerDockLayoutComponent dock;
    // With no depth set, the dock is open on side 0 and reports the bar size, 14, as its depth.
    EXPECT_TRUE (dock.isOpen());
    EXPECT_EQ (dock.getDockSide(), 0);
    EXPECT_EQ (dock.getDrawerDepth(), 14);
    EXPECT_TRUE (dock.splitBar.isVisible());
    EXPECT_EQ (dock.splitBar.openButton.getName(), "open");
}

TEST (DrawerDockLayout, PlacesDrawerBarAndMainComponentOnEachSide)
{
    struct Case
    {
        int side;
        bool open;
        R drawer, bar, main;
    };

    // For side 0 open, the depth of 100 holds the 86-pixel drawer plus the 14-pixel bar, and the
    // main component takes the remaining 300. When closed, the drawer shrinks to zero width at the
    // edge. Sides 1 and 3 mirror this from the far edge.
    const Case cases[] = {
        { 0, true,  R (0, 0, 86, 300),    R (86, 0, 14, 300),   R (100, 0, 300, 300) },
        { 0, false, R (0, 0, 0, 300),     R (0, 0, 14, 300),    R (14, 0, 386, 300) },
        { 1, true,  R (314, 0, 86, 300),  R (300, 0, 14, 300),  R (0, 0, 300, 300) },
        { 1, false, R (400, 0, 0, 300),   R (386, 0, 14, 300),  R (0, 0, 386, 300) },
        { 2, true,  R (0, 0, 400, 86),    R (0, 86, 400, 14),   R (0, 100, 400, 200) },
        { 2, false, R (0, 0, 400, 0),     R (0, 0, 400, 14),    R (0, 14, 400, 286) },
        { 3, true,  R (0, 214, 400, 86),  R (0, 200, 400, 14),  R (0, 0, 400, 200) },
        { 3, false, R (0, 300, 400, 0),   R (0, 286, 400, 14),  R (0, 0, 400, 286) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.side) + (c.open ? " open" : " closed"));
        Dock d (c.side);
        d.dock.setOpen (c.open);
        EXPECT_EQ (d.drawer.getBounds(), c.drawer);
        EXPECT_EQ (d.dock.splitBar.getBounds(), c.bar);
        EXPECT_EQ (d.main.getBounds(), c.main);
        EXPECT_EQ (d.dock.getDrawerDepth(), 100) << "closing keeps the depth";
    }
}

TEST (DrawerDockLayout, DepthsAreKeptWithinTheBarAndTheExtent)
{
    Dock d (2);
    // A depth below the bar size rises to 14, which leaves a drawer of zero height with only the
    // bar showing.
    d.dock.setDrawerDepth (0);
    EXPECT_EQ (d.dock.getDrawerDepth(), 14);
    EXPECT_EQ (d.drawer.getHeight(), 0);
    EXPECT_EQ (d.main.getBounds(), R (0, 14, 400, 286));

    // 5000 stops at the 300-pixel height, so the drawer gets 300 - 14 = 286.
    d.dock.setDrawerDepth (5000);
    EXPECT_EQ (d.dock.getDrawerDepth(), 300);
    EXPECT_EQ (d.drawer.getBounds(), R (0, 0, 400, 286));
    EXPECT_EQ (d.main.getHeight(), 0) << "past the extent the main component gets nothing";

    // A side of the other axis clamps to the new extent.
    d.dock.setDockSide (0);
    // The 400 width still allows 300 on side 0. After the dock shrinks to 200 wide, side 1 clamps
    // the depth to 200.
    EXPECT_EQ (d.dock.getDrawerDepth(), 300);
    d.dock.setSize (200, 300);
    d.dock.setDockSide (1);
    EXPECT_EQ (d.dock.getDrawerDepth(), 200);
    EXPECT_EQ (d.main.getWidth(), 0);
}

TEST (DrawerDockLayout, DraggingTheBarResizesClosesAndOpensTheDrawer)
{
    {
        SCOPED_TRACE ("open, dragged to the bar size or less: closed, the arrow reopens at the old depth");
        Dock d (2, 120);
        // Dragging up 106 from a depth of 120 reaches 14, the bar size. This closes the drawer and
        // keeps 120 as the depth for reopening.
        d.drag (0.0f, -106.0f);
        EXPECT_FALSE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 120);
        EXPECT_EQ (d.dock.splitBar.getBounds(), R (0, 0, 400, 14));
        d.dock.splitBar.openButton.triggerClick();
        // The button's click is delivered asynchronously, so the message loop is pumped until the
        // dock reports open, with 2000 as the limit.
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return d.dock.isOpen(); }, 2000));
        EXPECT_EQ (d.dock.getDrawerDepth(), 120);
        EXPECT_EQ (d.main.getY(), 120);
    }
    {
        SCOPED_TRACE ("open, dragged: each side counts away from its edge");
        // A 30-pixel move toward the main component turns 100 into 130 on every side: right or
        // down for sides 0 and 2, left or up for 1 and 3.
        const struct { int side; float dx, dy; } cases[] = {
            { 0, 30.0f, 0.0f }, { 1, -30.0f, 0.0f }, { 2, 0.0f, 30.0f }, { 3, 0.0f, -30.0f },
        };

        for (auto& c : cases)
        {
            Dock d (c.side, 100);
            d.drag (c.dx, c.dy);
            EXPECT_TRUE (d.dock.isOpen());
            EXPECT_EQ (d.dock.getDrawerDepth(), 130) << "side " << c.side;
        }
    }
    {
        SCOPED_TRACE ("closed: less than a pixel does nothing, 120 opens at 120");
        Dock d (2, 100);
        d.dock.setOpen (false);
        // A 0.4-pixel move leaves the drawer closed. A 120-pixel move then opens it with the
        // dragged distance as the new depth, not the former 100.
        d.drag (0.0f, 0.4f);
        EXPECT_FALSE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        d.drag (0.0f, 120.0f);
        EXPECT_TRUE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 120);
        EXPECT_EQ (d.main.getY(), 120);
    }
    {
        SCOPED_TRACE ("closed, opened by a drag and dragged back in the same press: closed at its former depth");
        Dock d (2, 100);
        d.dock.setOpen (false);
        const juce::Point<float> down (5.0f, 5.0f);
        // Within one press the depth follows the offset. 60 opens at 60, and going back to 10,
        // under the bar size, closes it and restores 100. Moving to 70 reopens it at 70.
        d.dock.splitBar.onMouseDown (d.mouse (down, down));
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 60.0f)));
        EXPECT_EQ (d.dock.getDrawerDepth(), 60);
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 10.0f)));
        EXPECT_FALSE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 70.0f)));
        EXPECT_TRUE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 70);
    }
    {
        SCOPED_TRACE ("past the extent the main component gets nothing");
        Dock d (3, 100);
        // Side 3 deepens upward, and -1000 clamps to the 300 height.
        d.drag (0.0f, -1000.0f);
        EXPECT_EQ (d.dock.getDrawerDepth(), 300);
        EXPECT_EQ (d.main.getHeight(), 0);
    }
}

TEST (DrawerDockLayout, TheBarStaysOnScreenWhateverTheSizeAndTheDepthComesBack)
{
    // With 120 pixels across, a depth of 250 clamps to 120. The bar then sits 14 inside the
    // drawer's extent: at 106 for sides 0 and 2, and at 0 for sides 1 and 3.
    const struct { int side; int w, h; R smallBar; } cases[] = {
        { 0, 120, 300, R (106, 0, 14, 300) },
        { 1, 120, 300, R (0, 0, 14, 300) },
        { 2, 400, 120, R (0, 106, 400, 14) },
        { 3, 400, 120, R (0, 0, 400, 14) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        Dock d (c.side, 250);
        d.dock.setSize (c.w, c.h);
        EXPECT_EQ (d.dock.getDrawerDepth(), 120);
        EXPECT_EQ (d.dock.splitBar.getBounds(), c.smallBar);

        d.dock.setSize (5, 5);
        EXPECT_EQ (d.dock.getDrawerDepth(), 14) << "never below the bar";

        d.dock.setSize (400, 300);
        EXPECT_EQ (d.dock.getDrawerDepth(), 250) << "the chosen depth comes back";
        // Growing back restores the chosen 250, so the drawer is 250 - 14 = 236 deep across the
        // full 300 or 400.
        EXPECT_EQ (d.drawer.getBounds().getWidth() * d.drawer.getBounds().getHeight(),
                   236 * (c.side < 2 ? 300 : 400));

        // Closed while small, it opens at the depth the size allows, and at the chosen one once grown.
        d.dock.setSize (c.w, c.h);
        d.dock.setOpen (false);
        // Reopening while small shows 120 but keeps 250 as the choice, which returns once the size
        // allows it.
        d.dock.setOpen (true);
        EXPECT_EQ (d.dock.getDrawerDepth(), 120);
        d.dock.setSize (400, 300);
        EXPECT_EQ (d.dock.getDrawerDepth(), 250);
    }

    {
        SCOPED_TRACE ("a depth set or dragged while small is the new choice");
        Dock d (2, 250);
        d.dock.setSize (400, 120);
        // At height 120 the depth shows 120, and dragging up 40 gives 80. This replaces 250 as the
        // choice and stays after the dock grows.
        d.drag (0.0f, -40.0f);
        EXPECT_EQ (d.dock.getDrawerDepth(), 80);
        d.dock.setSize (400, 300);
        EXPECT_EQ (d.dock.getDrawerDepth(), 80);
    }
}

TEST (DrawerDockLayout, APressBecomesADragOnlyPastTheFrameworksThreshold)
{
    const juce::Point<float> down (5.0f, 5.0f);

    {
        SCOPED_TRACE ("closed: slips of up to 3 pixels leave it closed, the double click opens at the former depth");
        Dock d (2, 100);
        d.dock.setOpen (false);
        const auto closedArrow = d.dock.splitBar.getArrowPath();

        for (float slip : { 1.0f, 2.0f, 3.0f, 2.9f })
        {
            d.dock.splitBar.onMouseDown (d.mouse (down, down));
            d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, slip)));
            // Each press also moves 1 pixel across the axis the depth follows, and that move must
            // not count as a drag either.
            d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (1.0f, slip)));
            EXPECT_FALSE (d.dock.isOpen()) << slip;
            EXPECT_EQ (d.dock.splitBar.getArrowPath(), closedArrow);
            EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        }

        // A double click toggles the drawer, so the closed dock opens at its former depth of 100.
        d.dock.splitBar.onMouseDoubleClick (d.mouse (down, down + juce::Point<float> (0.0f, 1.0f), 2));
        EXPECT_TRUE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        EXPECT_EQ (d.main.getY(), 100);
    }
    {
        SCOPED_TRACE ("closed: a drag no deeper than the bar opens nothing");
        Dock d (2, 100);
        d.dock.setOpen (false);
        // 14 pixels reach only the bar size and open nothing, while 15 opens at 15.
        d.drag (0.0f, 14.0f);
        EXPECT_FALSE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        d.drag (0.0f, 15.0f);
        EXPECT_TRUE (d.dock.isOpen());
        EXPECT_EQ (d.dock.getDrawerDepth(), 15);
    }
    {
        SCOPED_TRACE ("open: a slip keeps the depth; once past the threshold every pixel counts");
        Dock d (2, 100);
        d.dock.splitBar.onMouseDown (d.mouse (down, down));
        // 3 pixels keep 100. Once 4 pixels pass the threshold, the depth follows the whole offset:
        // 4 gives 104, and coming back to 1 gives 101 rather than 100.
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 3.0f)));
        EXPECT_EQ (d.dock.getDrawerDepth(), 100);
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 4.0f)));
        EXPECT_EQ (d.dock.getDrawerDepth(), 104);
        d.dock.splitBar.onMouseDrag (d.mouse (down, down + juce::Point<float> (0.0f, 1.0f)));
        EXPECT_EQ (d.dock.getDrawerDepth(), 101);
    }
}

TEST (DrawerDockLayout, TheArrowShowsWhereTheNextToggleMovesTheBar)
{
    const char* left = "m0.26455 2.1167 3.7042-1.8521v3.7042z";
    const char* right = "m3.9688 2.1167-3.7042-1.8521v3.7042z";
    const char* up = "m2.1167 0.26455-1.8521 3.7042h3.7042z";
    const char* down = "m2.1167 3.9688-1.8521-3.7042h3.7042z";

    // Each side's open and closed states must show different path strings out of the four above.
    const struct { int side; const char* open; const char* closed; } cases[] = {
        { 0, left, right }, { 1, right, left }, { 2, up, down }, { 3, down, up },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.side);
        Dock d (c.side);
        EXPECT_EQ (d.dock.splitBar.getArrowPath(), c.open);
        EXPECT_NE (d.dock.splitBar.openButton.getNormalImage(), nullptr);

        // A double click closes the drawer and the button's handler, called directly, reopens it.
        // The arrow must follow each change.
        d.dock.splitBar.onMouseDoubleClick (d.mouse ({ 5.0f, 5.0f }, { 5.0f, 5.0f }, 2));
        EXPECT_FALSE (d.dock.isOpen());
        EXPECT_EQ (d.dock.splitBar.getArrowPath(), c.closed);

        d.dock.splitBar.onButtonClicked();
        EXPECT_TRUE (d.dock.isOpen());
        EXPECT_EQ (d.dock.splitBar.getArrowPath(), c.open);
    }
}

TEST (DrawerDockLayout, TheButtonSitsAtTheTopOrTheRightEndOfTheBar)
{
    Dock top (2);
    // The 14-pixel button sits at x 382, which is 400 - 382 - 14 = 4 pixels from the right end of
    // the horizontal bar. On side 0's vertical bar it sits 4 pixels below the top.
    EXPECT_EQ (top.dock.splitBar.openButton.getBounds(), R (382, 0, 14, 14));
    Dock left (0);
    EXPECT_EQ (left.dock.splitBar.openButton.getBounds(), R (0, 4, 14, 14));
}

TEST (DrawerDockLayout, BarsDrawTheirEdgeLinesInShadesOfTheirColour)
{
    // 0xff506070 with each channel moved by 1/1.1 towards white and towards black, truncated.
    const juce::Colour c (0xff506070), light (0xff5f6e7d), dark (0xff485765);

    juce::LookAndFeel_V4 lf;
    // Setting the same colour under both ids means the expected shades hold whichever of the two
    // ids a bar reads.
    lf.setColour (juce::ResizableWindow::backgroundColourId, c);
    lf.setColour (juce::ListBox::backgroundColourId, c);

    auto render = [] (juce::Component& component)
    {
        // A cleared ARGB image the size of the component, so each pixel checked is one the
        // component painted.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        return image;
    };

    // Non-negative offsets count from the bar's near edge and negative ones from the far edge. For
    // side 1, a thickness of 14 turns -2 into column 12.
    const struct { int side; int lines[3]; juce::Colour colours[3]; } cases[] = {
        { 0, { 0, 1, -1 },  { dark, light, dark } },
        { 1, { 0, -2, -1 }, { light, dark, light } },
        { 2, { 0, 1, -1 },  { dark, light, dark } },
        { 3, { 0, -2, -1 }, { light, dark, light } },
    };

    for (auto& k : cases)
    {
        SCOPED_TRACE (k.side);
        Dock d (k.side);
        d.dock.setLookAndFeel (&lf);
        auto& bar = d.dock.splitBar;
        const bool vertical = k.side < 2;
        const auto image = render (bar);
        const int thickness = vertical ? bar.getWidth() : bar.getHeight();
        const int along = vertical ? bar.getHeight() - 2 : 2;   // clear of the button and the grip

        for (int i = 0; i < 3; ++i)
        {
            const int at = k.lines[i] >= 0 ? k.lines[i] : thickness + k.lines[i];
            const auto pixel = vertical ? image.getPixelAt (at, along) : image.getPixelAt (along, at);
            EXPECT_EQ (pixel.getARGB(), k.colours[i].getARGB()) << "line at " << at;
        }

        d.dock.setLookAndFeel (nullptr);
    }

    // The split's 5-pixel bar: dark, light, the colour, dark, light.
    HorizontalSplitLayoutComponent split;
    split.setLookAndFeel (&lf);
    split.setSize (300, 100);
    // Item 0 is fixed at 100 and item 2 prefers 195, which leaves the bar the 5 pixels starting at
    // x 100 that the assertion checks.
    split.layout.setItemLayout (0, 100, -1.0, 100);
    split.layout.setItemLayout (2, 10, -1.0, 195);
    split.resized();
    ASSERT_EQ (split.splitBar.getBounds(), R (100, 0, 5, 100));
    const auto image = render (split.splitBar);
    const juce::Colour expected[] = { dark, light, c, dark, light };

    for (int x = 0; x < 5; ++x)
        EXPECT_EQ (image.getPixelAt (x, 50).getARGB(), expected[x].getARGB()) << x;

    split.setLookAndFeel (nullptr);
}
