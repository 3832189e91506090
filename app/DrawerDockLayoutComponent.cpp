/*
 * Lays out a main component, a 14-pixel bar and a drawer along one side, and turns presses on the
 * bar into resizing, opening and closing. The SplitBar only forwards its mouse events and button
 * click through callbacks that the layout sets in its constructor. The layout keeps the open state
 * and the depth, copies the side and state into the bar, and has the bar rebuild its arrow
 * whenever either changes. Depths go through clampDepth, which records the chosen depth. resized
 * then re-fits the effective depth to the current extent before placing the three areas.
 */
#include "app/DrawerDockLayoutComponent.h"

#include "app/IconDrawable.h"
#include "app/LayoutSlot.h"
#include "app/SplitBarShades.h"

namespace
{
const char* const arrowLeft = "m0.26455 2.1167 3.7042-1.8521v3.7042z";
const char* const arrowRight = "m3.9688 2.1167-3.7042-1.8521v3.7042z";
const char* const arrowUp = "m2.1167 0.26455-1.8521 3.7042h3.7042z";
const char* const arrowDown = "m2.1167 3.9688-1.8521-3.7042h3.7042z";

const char* arrowPathFor (int dockSide, bool isOpen)
{
    // Open, the arrow points towards the dock side (it closes that way); closed, away from it.
    switch (dockSide)
    {
        case 0: return isOpen ? arrowLeft : arrowRight;
        case 1: return isOpen ? arrowRight : arrowLeft;
        case 2: return isOpen ? arrowUp : arrowDown;
        default: return isOpen ? arrowDown : arrowUp;
    }
}

// Sides 0 and 1 stand the bar upright, so depth, extent and drags run along x.
bool isVertical (int dockSide) { return dockSide == 0 || dockSide == 1; }

// The distance from the press at which the framework itself takes a press for a drag.
constexpr float dragThreshold = 4.0f;
} // namespace

//==============================================================================
DrawerDockLayoutComponent::SplitBar::SplitBar()
{
    // A press on the bar or its arrow leaves the keyboard focus in the pane the user works in.
    setMouseClickGrabsKeyboardFocus (false);
    openButton.setWantsKeyboardFocus (false);
    openButton.setMouseClickGrabsKeyboardFocus (false);
    openButton.setEdgeIndent (3);
    // The button has no action of its own; the layout's callback decides what a click does.
    openButton.onClick = [this] { if (onButtonClicked) onButtonClicked(); };
    addAndMakeVisible (openButton);
}

DrawerDockLayoutComponent::SplitBar::~SplitBar() = default;

// The path data from arrowPathFor is the only part of the document that varies with side and
// state.
juce::String DrawerDockLayoutComponent::SplitBar::getArrowSvg (int side, bool isOpenNow)
{
    return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4.2333\" height=\"4.2333\" viewBox=\"0 0 4.2333 4.2333\">"
                         "<path fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"#000000\" stroke-width=\"0.52917\" "
                         "stroke-linecap=\"round\" stroke-linejoin=\"round\" d=\"")
         + arrowPathFor (side, isOpenNow) + "\"/></svg>";
}

juce::String DrawerDockLayoutComponent::SplitBar::getArrowPath() const
{
    return arrowPathFor (dockSide, isOpen);
}

// Events are only forwarded, so the bar holds no drag state; an unset callback drops the event.
void DrawerDockLayoutComponent::SplitBar::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown (e);
}

void DrawerDockLayoutComponent::SplitBar::mouseDrag (const juce::MouseEvent& e)
{
    if (onMouseDrag)
        onMouseDrag (e);
}

void DrawerDockLayoutComponent::SplitBar::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onMouseDoubleClick)
        onMouseDoubleClick (e);
}

void DrawerDockLayoutComponent::SplitBar::lookAndFeelChanged()
{
    // The arrow is rebuilt from dockSide and isOpen each time, so setting those fields shows
    // nothing until this runs. setDockSide and setOpenState call it for that reason.
    auto arrow = createRecolouredIcon (getArrowSvg (dockSide, isOpen),
                                       getLookAndFeel().findColour (juce::Label::textColourId));
    openButton.setImages (arrow.get());
    openButton.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
}

void DrawerDockLayoutComponent::SplitBar::paint (juce::Graphics& g)
{
    const auto c = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    const SplitBarShades shades (c);
    const int w = getWidth();
    const int h = getHeight();
    const bool vertical = isVertical (dockSide);

    g.fillAll (c);

    // The grip: the middle 40 % of the thickness, 4 pixels clear of the button and the far end.
    const juce::Colour from (juce::Colours::black.withAlpha ((juce::uint8) 0x40));
    const juce::Colour to (juce::Colours::white.withAlpha ((juce::uint8) 0x40));

    if (vertical)
    {
        // The button takes the first w pixels of an upright bar after a 4-pixel gap, so the grip
        // starts 4 past that. With w 14 and h 300, start is 22 and length is 300 - 18 - 8 = 274,
        // ending 4 short of the far end.
        const int start = juce::jmin (h, w + 4) + 4;
        const int length = juce::jmax (0, h - juce::jmin (h, w + 4) - 8);
        const float x0 = (float) w * 0.3f, x1 = (float) w * 0.7f;
        g.setGradientFill (juce::ColourGradient (from, x0, 0.0f, to, x1, 0.0f, false));
        g.fillRect (juce::Rectangle<float> (x0, (float) start, x1 - x0, (float) length));
    }
    else
    {
        // On a lying bar the button sits at the right end, so the grip runs from x 4 to 4 pixels
        // before it. With h 14 and w 300, length is 274, ending at 278, just before the button at
        // 282.
        const int length = juce::jmax (0, w - juce::jmin (w, h + 4) - 8);
        const float y0 = (float) h * 0.3f, y1 = (float) h * 0.7f;
        g.setGradientFill (juce::ColourGradient (from, 0.0f, y0, to, 0.0f, y1, false));
        g.fillRect (juce::Rectangle<float> (4.0f, y0, (float) length, y1 - y0));
    }

    // Draws a one-pixel line across the bar at the given offset from its left or top edge.
    auto line = [&] (int position, juce::Colour colour)
    {
        g.setColour (colour);

        if (vertical)
            g.fillRect (position, 0, 1, h);
        else
            g.fillRect (0, position, w, 1);
    };

    // Side 1 mirrors side 0 with the dark and light shades exchanged, and side 3 does the same for
    // side 2.
    switch (dockSide)
    {
        case 0:  line (0, shades.dark); line (1, shades.light); line (w - 1, shades.dark); break;
        case 1:  line (0, shades.light); line (w - 2, shades.dark); line (w - 1, shades.light); break;
        case 2:  line (0, shades.dark); line (1, shades.light); line (h - 1, shades.dark); break;
        default: line (0, shades.light); line (h - 2, shades.dark); line (h - 1, shades.light); break;
    }
}

void DrawerDockLayoutComponent::SplitBar::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    if (isVertical (dockSide))
    {
        // An upright bar puts a button w wide 4 pixels from the top, its height shrinking to fit h
        // less 8. Below 9 pixels of height there is no room, and the size becomes 0 instead of
        // negative.
        const int side = h < 9 ? 0 : juce::jmin (w, h - 8);
        openButton.setBounds (0, 4, w, side);
    }
    else
    {
        // A lying bar puts the button 4 pixels in from the right end, so with w 300 and h 14 it
        // spans x 282 to 296. jmax keeps the size at 0 when w is under 8.
        const int side = juce::jmax (0, juce::jmin (h, w - 8));
        openButton.setBounds (w - 4 - side, 0, side, h);
    }
}

//==============================================================================
DrawerDockLayoutComponent::DrawerDockLayoutComponent()
{
    // Still without a size: both clamps end at the bar size.
    clampDepth (drawerDepth);
    clampDepth (200);
    // Sets the flag and the arrow without a layout pass, since there is no size yet.
    setOpenState (true);
    addAndMakeVisible (splitBar);

    splitBar.onMouseDown = [this] (const juce::MouseEvent& e) { barPressed (e); };
    splitBar.onMouseDrag = [this] (const juce::MouseEvent& e) { barDragged (e); };
    // A double click and the arrow button do the same thing.
    splitBar.onMouseDoubleClick = [this] (const juce::MouseEvent&) { toggle(); };
    splitBar.onButtonClicked = [this] { toggle(); };
}

DrawerDockLayoutComponent::~DrawerDockLayoutComponent() = default;

int DrawerDockLayoutComponent::getExtent() const noexcept
{
    return isVertical (dockSide) ? getWidth() : getHeight();
}

void DrawerDockLayoutComponent::clampDepth (int wanted)
{
    // The order of jmin and jmax lets the bar size win when the extent is smaller: extent 10 with
    // wanted 50 gives 14. Both depths are set, so the new value is also the one that comes back
    // when the dock grows.
    chosenDepth = juce::jmax (barSize, juce::jmin (wanted, getExtent()));
    drawerDepth = chosenDepth;
}

void DrawerDockLayoutComponent::fitDepthToExtent()
{
    // Only drawerDepth is narrowed. For example, chosen 300 in an extent of 200 gives 200 now, and
    // 300 again once the extent reaches 300.
    drawerDepth = juce::jmax (barSize, juce::jmin (chosenDepth, getExtent()));
}

void DrawerDockLayoutComponent::setMainComponent (juce::Component* component)
{
    replaceLayoutSlot (*this, mainComponent, component);
}

void DrawerDockLayoutComponent::setDrawerComponent (juce::Component* component)
{
    replaceLayoutSlot (*this, drawerComponent, component);
}

void DrawerDockLayoutComponent::setDockSide (int side)
{
    dockSide = side;
    splitBar.dockSide = side;
    splitBar.setMouseCursor (isVertical (side) ? juce::MouseCursor::LeftRightResizeCursor
                                               : juce::MouseCursor::UpDownResizeCursor);
    // The cursor and the arrow depend on the side, so the arrow is rebuilt and the layout redone
    // at once.
    splitBar.lookAndFeelChanged();
    resized();
}

void DrawerDockLayoutComponent::setDrawerDepth (int depth)
{
    clampDepth (depth);
    resized();
}

void DrawerDockLayoutComponent::setOpenState (bool shouldBeOpen)
{
    open = shouldBeOpen;
    splitBar.isOpen = shouldBeOpen;
    // No layout pass here: setOpen and barDragged call resized themselves afterwards.
    splitBar.lookAndFeelChanged();
}

void DrawerDockLayoutComponent::setOpen (bool shouldBeOpen)
{
    setOpenState (shouldBeOpen);
    resized();
}

void DrawerDockLayoutComponent::toggle()
{
    setOpen (! open);
}

void DrawerDockLayoutComponent::barPressed (const juce::MouseEvent&)
{
    // The depth at the press is kept, so each drag event measures from it and not from the
    // previous event.
    dragStartDepth = drawerDepth;
    barDragging = false;
    openedByDrag = false;
}

void DrawerDockLayoutComponent::barDragged (const juce::MouseEvent& e)
{
    // A click that slips a pixel is still a click (a double click toggles).
    if (! barDragging)
    {
        // Nothing changes until the pointer is 4 pixels from the press. Once past that, smaller
        // movements count, because barDragging stays set.
        if (e.mouseDownPosition.getDistanceFrom (e.position) < dragThreshold)
            return;

        barDragging = true;
    }

    // Both positions are relative to where the bar is now, so their difference is the mouse's own
    // movement even though the bar moves with the drag.
    const auto offset = e.position - e.mouseDownPosition;
    int distance = 0;

    // The sign makes a positive distance always mean a move away from the dock side, into the main
    // area. For side 1 that is a move left, and for side 3 a move up.
    switch (dockSide)
    {
        case 0:  distance = juce::roundToInt (offset.x); break;
        case 1:  distance = juce::roundToInt (-offset.x); break;
        case 2:  distance = juce::roundToInt (offset.y); break;
        default: distance = juce::roundToInt (-offset.y); break;
    }

    // A drawer opened by this press is as deep as the drag is long.
    const int wanted = openedByDrag ? distance : dragStartDepth + distance;

    if (open)
    {
        // Dragging back to the bar size or less closes the drawer. For example, start depth 200
        // and a drag of -190 give 10, so it closes and keeps depth 200.
        if (wanted <= barSize)
        {
            // Closed again: it keeps the depth it had when the press began.
            clampDepth (dragStartDepth);
            setOpenState (false);
        }
        else
        {
            clampDepth (wanted);
        }
    }
    else
    {
        // Opening to no more than the bar would show nothing and lose the depth: it stays closed.
        if (distance <= barSize)
            return;

        // From here on, wanted is the distance alone. Dragging back to 14 or less in the same
        // press closes the drawer again with the depth it had before the press, which
        // dragStartDepth holds.
        openedByDrag = true;
        setOpenState (true);
        clampDepth (distance);
    }

    resized();
}

void DrawerDockLayoutComponent::lookAndFeelChanged()
{
    // The layout paints only its background, so a new look needs only a repaint here.
    repaint();
}

void DrawerDockLayoutComponent::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void DrawerDockLayoutComponent::resized()
{
    // Whatever the dock's size, the bar stays on screen; the chosen depth comes back as it grows.
    fitDepthToExtent();

    const int w = getWidth();
    const int h = getHeight();
    const int extent = getExtent();
    // A closed drawer lays out as depth barSize, leaving drawerDepth untouched for the next open.
    const int depth = open ? drawerDepth : barSize;
    // The depth counts the bar. With extent 500 and depth 200, the drawer gets 186, the bar 14 and
    // the main component the remaining 300.
    const int drawerSize = juce::jmax (0, juce::jmin (extent, depth - barSize));
    // When the extent is below the bar size, the bar takes what there is and the main area gets 0.
    const int bar = juce::jmax (0, juce::jmin (barSize, extent - drawerSize));
    const int rest = juce::jmax (0, extent - drawerSize - bar);

    juce::Rectangle<int> drawerArea, barArea, mainArea;

    switch (dockSide)
    {
        // Sides 0 and 2 place drawer, bar and main from the origin onwards. Sides 1 and 3 put the
        // drawer at the far end with the bar just before it.
        case 0:
            drawerArea = { 0, 0, drawerSize, h };
            barArea = { drawerSize, 0, bar, h };
            mainArea = { drawerSize + bar, 0, rest, h };
            break;
        case 1:
            drawerArea = { w - drawerSize, 0, drawerSize, h };
            barArea = { w - drawerSize - bar, 0, bar, h };
            mainArea = { 0, 0, rest, h };
            break;
        case 2:
            drawerArea = { 0, 0, w, drawerSize };
            barArea = { 0, drawerSize, w, bar };
            mainArea = { 0, drawerSize + bar, w, rest };
            break;
        default:
            drawerArea = { 0, h - drawerSize, w, drawerSize };
            barArea = { 0, h - drawerSize - bar, w, bar };
            mainArea = { 0, 0, w, rest };
            break;
    }

    // Either component may be unset; the bar is placed in every case.
    if (drawerComponent != nullptr)
        drawerComponent->setBounds (drawerArea);

    splitBar.setBounds (barArea);

    if (mainComponent != nullptr)
        mainComponent->setBounds (mainArea);
}
