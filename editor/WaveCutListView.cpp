/*
 * Viewport around the waveform canvas that forwards nearly every call to PlotPane and adds
 * lane-aligned vertical scrolling. scrollOneLane, the Up and Down keys, Shift with the wheel and
 * the vertical scroll bar all leave the view's top edge on a multiple of the canvas's lane height.
 * The plain vertical wheel is replayed with Shift added so the viewport scrolls sideways. The
 * scroll bar thumbs are shaded again on every resize, move and look-and-feel change, and
 * onViewChanged reports each move or resize of the canvas.
 */
#include "editor/WaveCutListView.h"

#include "editor/ScrollBarShade.h"
#include "editor/WaveCutListPlotPane.h"

WaveCutListView::WaveCutListView (juce::AudioFormatManager& formatManager)
    : juce::Viewport (juce::String())
{
    // Every drag on the canvas selects, whatever the pointer: no scrolling by dragging.
    setScrollOnDragMode (ScrollOnDragMode::never);
    setScrollBarsShown (true, true);
    getHorizontalScrollBar().setAutoHide (false);
    getVerticalScrollBar().setAutoHide (false);

    // Handed over with deleteWhenRemoved true, so the viewport owns and deletes the canvas;
    // plotPane only refers to it.
    plotPane = new PlotPane (formatManager);
    setViewedComponent (plotPane, true);
}

WaveCutListView::~WaveCutListView()
{
    // The callbacks are emptied before the base Viewport and its canvas are destroyed.
    onCursorRequested = nullptr;
    onSelectionChanged = nullptr;
    onContextMenu = nullptr;
    onViewChanged = nullptr;
}

void WaveCutListView::setCutList (double sampleRate, int numChannels, const WaveCutList& list, bool reset)
{
    plotPane->setCutList (sampleRate, numChannels, list, reset);
}

void WaveCutListView::setSources (WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource)
{
    plotPane->setSources (oldSource, newSource);
}

void WaveCutListView::setTimeOffset (double seconds) { plotPane->setTimeOffset (seconds); }
void WaveCutListView::setSelection (const juce::Range<double>& selection) { plotPane->setSelection (selection); }
juce::Range<double> WaveCutListView::getSelection() const { return plotPane->getSelection(); }

void WaveCutListView::setCursorPosition (double seconds, bool follow, bool animate)
{
    plotPane->setCursorPosition (seconds, follow, animate);
}

double WaveCutListView::getCursorPosition() const { return plotPane->getCursorPosition(); }
void WaveCutListView::setZoom (double factor, double anchorSeconds) { plotPane->setZoom (factor, anchorSeconds, true); }
double WaveCutListView::getZoom() const { return plotPane->getZoom(); }
// Zoom factors run from 1 up to the canvas's upper bound.
juce::Range<double> WaveCutListView::getZoomRange() const { return { 1.0, plotPane->getUpperZoomBound() }; }
void WaveCutListView::setVerticalZoomIndex (int index) { plotPane->setVerticalZoomIndex (index); }
int WaveCutListView::getVerticalZoomIndex() const { return plotPane->getVerticalZoomIndex(); }

juce::Range<int> WaveCutListView::getVerticalZoomIndexRange() const
{
    // The last valid index of the table; an empty table gives the range 0 to 0.
    return { 0, juce::jmax (0, plotPane->getVerticalZoomTable().size() - 1) };
}

juce::Range<double> WaveCutListView::getVisibleTimeRange() const { return plotPane->getVisibleTimeRange(); }

WaveCutListView::PlotPaneAndMargins WaveCutListView::getPlotPaneAndMargins() const noexcept
{
    // Both margins are the canvas's single margin value.
    return { *plotPane, PlotPane::margin, PlotPane::margin };
}

//==============================================================================
void WaveCutListView::scrollOneLane (int direction)
{
    const auto lane = plotPane->getLaneHeight();

    if (lane <= 0)
        return;

    const auto y = getViewPositionY();
    // Up rounds y - 1 down and Down rounds y + 2 * lane - 1 down: with lane 100, y 200 goes to 100
    // or 300. At y 0, Up gives b -1, and since % keeps the sign, -1 - (-1) leaves 0.
    const auto b = direction < 0 ? y - 1 : y + 2 * lane - 1;
    setViewPosition (getViewPositionX(), b - b % lane);
}

void WaveCutListView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The viewport also hears its scroll bars' wheel events, which they have already used; only the
    // vertical wheel over the horizontal bar, which that bar ignores, scrolls sideways as elsewhere.
    const auto overHorizontalBar = e.eventComponent == &getHorizontalScrollBar() && wheel.deltaX == 0.0f;

    // Alt with the wheel, and wheel events from other children, are left unhandled here.
    if ((e.eventComponent != this && ! overHorizontalBar) || e.mods.isAltDown())
        return;

    // Shift with the wheel steps one lane, up for a positive delta; the Mac build reads deltaX
    // instead of deltaY.
    if (e.mods.isShiftDown())
    {
       #if JUCE_MAC
        const auto delta = wheel.deltaX;
       #else
        const auto delta = wheel.deltaY;
       #endif
        scrollOneLane (delta > 0 ? -1 : 1);
        return;
    }

    // The vertical wheel scrolls horizontally: the viewport's handling with Shift held.
    const juce::MouseEvent shifted (e.source, e.position, e.mods.withFlags (juce::ModifierKeys::shiftModifier),
                                    e.pressure, e.orientation, e.rotation, e.tiltX, e.tiltY,
                                    e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition,
                                    e.mouseDownTime, e.getNumberOfClicks(), e.mouseWasDraggedSinceMouseDown());

    // An event the viewport doesn't use goes to Component's default handling, which passes it to
    // the parent.
    if (! useMouseWheelMoveIfNeeded (shifted, wheel))
        juce::Component::mouseWheelMove (shifted, wheel);
}

bool WaveCutListView::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Any modifier leaves the key unhandled here.
    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::upKey || key.getKeyCode() == juce::KeyPress::downKey)
    {
        // Without lanes the arrow keys are not consumed.
        if (plotPane->getLaneHeight() <= 0)
            return false;

        scrollOneLane (key.getKeyCode() == juce::KeyPress::upKey ? -1 : 1);
        return true;
    }

    return juce::Viewport::keyPressed (key);
}

void WaveCutListView::scrollBarMoved (juce::ScrollBar* bar, double newRangeStart)
{
    // The horizontal bar scrolls as usual.
    if (bar != &getVerticalScrollBar())
    {
        juce::Viewport::scrollBarMoved (bar, newRangeStart);
        return;
    }

    // The top edge stays on a lane boundary: the smallest one not above the bar's position.
    const auto lane = plotPane->getLaneHeight();

    if (lane < 1)
        return;

    // Rounds up to the next boundary: with lane 100, a bar at 230 gives b 329 and y 300, while 300
    // stays 300.
    const auto b = juce::roundToInt (newRangeStart) + lane - 1;
    const auto y = b - b % lane;
    setViewPosition (getViewPositionX(), y);
    // The bar takes the snapped value without notification, so this handler is not entered again.
    bar->setCurrentRange (y, bar->getCurrentRangeSize(), juce::dontSendNotification);
}

//==============================================================================
void WaveCutListView::updateScrollBarColours()
{
    const auto thumb = getLookAndFeel().findColour (juce::ScrollBar::thumbColourId);

    // Both bars get the same thumb shading from the current look-and-feel colour.
    for (auto* bar : { &getHorizontalScrollBar(), &getVerticalScrollBar() })
        shadeScrollBarThumb (*bar, thumb);
}

void WaveCutListView::componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized)
{
    juce::Viewport::componentMovedOrResized (component, wasMoved, wasResized);
    updateScrollBarColours();

    // Called after the base handling, so the owner sees the new view position.
    if (onViewChanged)
        onViewChanged();
}

void WaveCutListView::resized()
{
    juce::Viewport::resized();
    updateScrollBarColours();

    // The check covers a resize made before the constructor has created the canvas.
    if (plotPane != nullptr)
        plotPane->updateSize();
}

void WaveCutListView::lookAndFeelChanged()
{
    juce::Viewport::lookAndFeelChanged();
    updateScrollBarColours();
}
