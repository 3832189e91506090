/*
 * Draws the waveform canvas of a WaveCutListView and turns mouse input on it into selection and
 * cursor requests. Every mapping between seconds and pixels goes through the cut list's length in
 * seconds, so setCutList must run first; without a positive length, times map to x 0 and drawing
 * and scrolling mostly stop. Each source file gets one thumbnail, and paint draws each segment's
 * slice of it over tiled lanes and grid lines, then shades the selection. The pane sizes itself
 * from its parent view, and it moves its own cursor only when setCursorPosition is called.
 */
#include "editor/WaveCutListPlotPane.h"

#include <cmath>

namespace
{
/** b - (b mod L) with the remainder's sign that of b: a negative b gives 0 when L > b. */
int snapToLane (int b, int laneHeight)
{
    return b - b % laneHeight;
}
} // namespace

WaveCutListView::PlotPane::PlotPane (juce::AudioFormatManager& fm)
    : laneTile (createLaneTile()), formatManager (fm)
{
    // The lane tile fills every column of the clip in paint, so nothing beneath needs drawing.
    setOpaque (true);
    cursorBar.setOpaque (true);
    addAndMakeVisible (cursorBar);
}

WaveCutListView::PlotPane::~PlotPane()
{
    // A running slide of the cursor bar is stopped before the bar is destroyed, and the thumbnails
    // stop reporting to this pane before they go.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (&cursorBar, false);
    removeAllThumbnails();
}

juce::Image WaveCutListView::PlotPane::createLaneTile()
{
    // A 16 px square of one colour, tiled over the lanes by paint.
    juce::Image tile (juce::Image::ARGB, 16, 16, false);
    tile.clear (tile.getBounds(), juce::Colour (0xff001010));
    return tile;
}

WaveCutListView* WaveCutListView::PlotPane::findParentView() const
{
    return findParentComponentOfClass<WaveCutListView>();
}

//==============================================================================
int WaveCutListView::PlotPane::timeToX (double t) const
{
    // The negated test also catches NaN. Example: width 1016 and length 10 s give (1000 * 5 / 10)
    // + 8 = 508 for t = 5.
    if (! (length > 0))
        return 0;

    return juce::roundToInt ((getWidth() - 2 * margin) * t / length) + margin;
}

double WaveCutListView::PlotPane::xToTime (int x) const
{
    const auto w = getWidth();
    // The inverse of timeToX: with width 1016 and length 10 s, x = 508 gives 500 * 10 / 1000 = 5
    // s, and any x below 8 gives a negative time.
    return w > 2 * margin ? (x - margin) * length / (w - 2 * margin) : 0.0;
}

//==============================================================================
void WaveCutListView::PlotPane::addThumbnail (const juce::File& file)
{
    const auto path = file.getFullPathName();

    // Thumbnails are keyed by full path, so a file used by several segments is read once.
    if (thumbnails.count (path) != 0)
        return;

    auto thumbnail = std::make_unique<WaveformThumbnail> (file, formatManager, thumbnailCache);
    // The pane listens before filling starts, so the changes the fill broadcasts lead to repaints.
    thumbnail->addChangeListener (this);
    thumbnail->startFilling();
    thumbnails.emplace (path, std::move (thumbnail));
}

void WaveCutListView::PlotPane::removeThumbnail (const juce::File& file)
{
    const auto found = thumbnails.find (file.getFullPathName());

    // An unknown file is ignored.
    if (found == thumbnails.end())
        return;

    found->second->removeChangeListener (this);
    thumbnails.erase (found);
}

void WaveCutListView::PlotPane::removeAllThumbnails()
{
    for (auto& entry : thumbnails)
        entry.second->removeChangeListener (this);

    thumbnails.clear();
}

WaveformThumbnail* WaveCutListView::PlotPane::getThumbnail (const juce::File& file) const
{
    const auto found = thumbnails.find (file.getFullPathName());
    return found != thumbnails.end() ? found->second.get() : nullptr;
}

void WaveCutListView::PlotPane::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    for (auto& entry : thumbnails)
    {
        // One repaint serves any of the pane's thumbnails; broadcasters that are not among them
        // are ignored.
        if (entry.second->isBroadcaster (source))
        {
            repaint();
            return;
        }
    }
}

//==============================================================================
void WaveCutListView::PlotPane::setCutList (double rate, int channels, const WaveCutList& list, bool reset)
{
    sampleRate = rate;
    numChannels = channels;
    cutList = list;
    totalLength = WaveCutList::getTotalLength (cutList);
    // E.g. 441000 frames at 44100 Hz give 10 s; a rate of 0 gives length 0.
    length = sampleRate > 0 ? (double) totalLength / sampleRate : 0.0;

    // On reset the old thumbnails go first, so only the new list's files keep one; otherwise
    // existing thumbnails stay and new files are added to them.
    if (reset)
    {
        timeOffset = 0;
        removeAllThumbnails();
    }

    for (auto& segment : cutList)
        if (segment.source != nullptr)
            for (auto& file : segment.source->files)
                addThumbnail (file);

    // Ticks are laid out over the width inside the margins.
    ticks.update (length, getWidth() - 2 * margin);

    if (reset)
    {
        verticalZoomTable.clear();

        // Entry i multiplies the view's height so that n - i lanes fit in it: with 4 channels the
        // table is 1, 4/3, 2, 4, and the last entry makes one lane as tall as the view.
        for (int i = 0; i < numChannels; ++i)
            verticalZoomTable.add ((double) numChannels / (double) (numChannels - i));

        // A reset also clears the selection and both zooms before the size is worked out again.
        selectionStart = selectionEnd = 0;
        zoomFactor = 1.0;
        verticalZoomIndex = 0;
        wheelAccumulator = 0;
        updateSize();
    }

    repaint();
}

void WaveCutListView::PlotPane::setSources (WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource)
{
    // With no old source there is nothing to carry over, and the new source's files get no
    // thumbnails here.
    if (oldSource == nullptr)
        return;

    for (int i = 0; i < oldSource->files.size(); ++i)
    {
        // The new source's file at the same index takes the old file's place; a null new source
        // only drops the old thumbnails.
        const auto newFile = newSource != nullptr ? newSource->files[i] : juce::File();

        if (auto* old = getThumbnail (oldSource->files[i]))
        {
            // The copy holds the same samples: its thumbnail starts from the old levels instead of
            // reading the copy.
            old->stopFilling();

            if (newFile != juce::File() && newSource->numChannels == oldSource->numChannels
                && newSource->getLengthInFrames() == oldSource->getLengthInFrames())
                old->storeAs (newFile);

            // The old thumbnail goes whether or not its levels were stored.
            removeThumbnail (oldSource->files[i]);
        }

        // addThumbnail skips a file that already has a thumbnail.
        if (newFile != juce::File())
            addThumbnail (newFile);
    }

    repaint();
}

void WaveCutListView::PlotPane::setTimeOffset (double seconds)
{
    timeOffset = seconds;
    repaint();
}

void WaveCutListView::PlotPane::setSelection (juce::Range<double> selection)
{
    // Reversed ends are swapped and both clamped to [0, length]: (12, -1) with length 10 becomes
    // (0, 10). Unlike the mouse path, this does not call the view's onSelectionChanged.
    const auto a = juce::jmin (selection.getStart(), selection.getEnd());
    const auto b = juce::jmax (selection.getStart(), selection.getEnd());
    selectionStart = juce::jmax (0.0, a);
    selectionEnd = juce::jmax (selectionStart, juce::jmin (length, b));
    repaint();
}

//==============================================================================
double WaveCutListView::PlotPane::getZoom() const
{
    // Clamped on each call, as the bound moves with the view's width.
    return juce::jlimit (1.0, getUpperZoomBound(), zoomFactor);
}

double WaveCutListView::PlotPane::getUpperZoomBound() const
{
    if (auto* view = findParentView())
    {
        // E.g. a view 1016 px wide with a 16 px scroll bar gives 2^24 / 1000, about 16777.
        const auto unzoomed = view->getWidth() - view->getScrollBarThickness();

        if (unzoomed > 0)
            return juce::jmax (1.0, (double) maxWidth / unzoomed);
    }

    return 1.0;
}

void WaveCutListView::PlotPane::setZoom (double factor, double anchor, bool keepAnchor)
{
    // getX is the pane's offset in its parent, so this is where the anchor stands in that parent
    // before the resize.
    const auto anchorOnScreen = getX() + timeToX (anchor);

    zoomFactor = juce::jlimit (1.0, getUpperZoomBound(), factor);
    updateSize();

    // Scrolling so the anchor lands at its old offset keeps the time under the mouse still: at 5 s
    // of 10 and view position 0 it stands at 508; at zoom 2 the canvas is 2000 px, the anchor
    // moves to 1000, and the view scrolls to 492.
    if (keepAnchor)
        if (auto* view = findParentView())
            view->setViewPosition (timeToX (anchor) - anchorOnScreen, view->getViewPositionY());
}

void WaveCutListView::PlotPane::setVerticalZoomIndex (int index)
{
    verticalZoomIndex = juce::jlimit (0, juce::jmax (0, verticalZoomTable.size() - 1), index);
    // The wheel then counts on from the chosen index, and turning past either end builds up
    // nothing.
    wheelAccumulator = verticalZoomIndex;
    updateSize();
}

void WaveCutListView::PlotPane::updateSize()
{
    auto* view = findParentView();

    if (view == nullptr)
        return;

    const auto thickness = view->getScrollBarThickness();

    // A narrower view lowers the bound: a zoom taken at the old width must not widen the canvas
    // past 2^24 px, where float x positions stop advancing by whole pixels. The chosen factor is
    // kept, so a view squeezed for a moment comes back at the zoom the user chose.
    const auto width = juce::jlimit (0, maxWidth, juce::roundToInt ((view->getWidth() - thickness) * getZoom()));

    // With no table the factor is 1; an index outside the table gives 0 and so no height.
    const auto e = verticalZoomTable.isEmpty() ? 1.0
                                               : (juce::isPositiveAndBelow (verticalZoomIndex, verticalZoomTable.size())
                                                      ? verticalZoomTable[verticalZoomIndex] : 0.0);
    int height = 0;

    if (numChannels > 0)
    {
        // Integer division keeps the height a whole number of lanes: 300 px at factor 2 over 4
        // channels gives lanes of 150 and a height of 600; 300 px over 7 channels gives 42 and
        // leaves 6 px unused.
        laneHeight = juce::jmax (0, juce::roundToInt ((view->getHeight() - thickness) * e)) / numChannels;
        height = laneHeight * numChannels;
    }
    else
    {
        // Without channels there are no lanes and the canvas takes the view's height.
        laneHeight = 0;
        height = view->getHeight() - thickness;
    }

    setSize (width, juce::jmax (0, height));
}

void WaveCutListView::PlotPane::resized()
{
    // Cursor bar and ticks depend on the width, so both follow every resize.
    updateCursorBar();
    ticks.update (length, getWidth() - 2 * margin);
}

//==============================================================================
void WaveCutListView::PlotPane::updateCursorBar()
{
    cursorBar.setBounds (timeToX (cursor), 0, 1, getHeight());
}

void WaveCutListView::PlotPane::setCursorPosition (double t, bool follow, bool animate)
{
    // Clamped to [0, length]; the previous slide is cancelled so the bar starts from this
    // position.
    cursor = juce::jlimit (0.0, juce::jmax (0.0, length), t);
    updateCursorBar();

    auto& animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation (&cursorBar, false);

    if (animate)
    {
        if (follow && length > 0)
        {
            if (auto* view = findParentView())
            {
                const auto g = juce::roundToInt ((getWidth() - 2 * margin) * cursor / length);
                const auto vx = view->getViewPositionX();
                const auto vw = view->getViewWidth();

                // Jumps so the cursor stands 8 px inside the left edge when it is left of the view
                // or in its last eighth: with 800 px visible, from 700 px on.
                if (g + margin < vx || g + margin >= vx + vw - vw / 8)
                    view->setViewPosition (g, view->getViewPositionY());
            }
        }

        // The bar slides to the end at playback speed: from 4 s of 10 it takes 6000 ms.
        animator.animateComponent (&cursorBar, { timeToX (length), 0, 1, getHeight() }, 1.0f,
                                   juce::roundToInt ((length - cursor) * 1000.0), false, 1.0, 1.0);
    }
    else if (follow)
    {
        scrollToShow (cursor);
    }
}

void WaveCutListView::PlotPane::scrollToShow (double t)
{
    auto* view = findParentView();

    if (view == nullptr || ! (length > 0))
        return;

    const auto x = timeToX (t);
    const auto vx = view->getViewPositionX();
    const auto vw = view->getViewWidth();
    // m is the visible width less both margins; views under 17 px use 0.
    const auto m = vw >= 17 ? vw - 2 * margin : 0;

    // Past the right limit the view scrolls so x stands 8 px from the right edge (800 px visible,
    // x at 2000: position 1208); left of the view, so x stands 8 px from the left edge.
    if (x >= vx + m + margin)
        view->setViewPosition (x - m - margin, view->getViewPositionY());
    else if (x < vx + margin)
        view->setViewPosition (x - margin, view->getViewPositionY());
}

juce::Range<double> WaveCutListView::PlotPane::getVisibleTimeRange() const
{
    auto* view = findParentView();
    const auto w = getWidth();

    // An empty range when the view is missing, nothing is loaded, or the canvas is no wider than
    // its margins.
    if (view == nullptr || ! (length > 0) || w <= 2 * margin)
        return {};

    const auto vx = view->getViewPositionX();
    const auto vw = view->getViewWidth();

    if (vw <= 0 || view->getViewHeight() <= 0)
        return {};

    // The view's left and right edges go through the xToTime mapping, clamped to [0, length].
    const auto start = juce::jmax (0.0, (vx - margin) * length / (w - 2 * margin));
    const auto end = juce::jmax (start, juce::jmin (length, (vx + vw - margin) * length / (w - 2 * margin)));
    return { start, end };
}

//==============================================================================
void WaveCutListView::PlotPane::setSelectionFromPixels (int x1, int x2)
{
    const auto t1 = xToTime (x1);
    const auto t2 = xToTime (x2);
    // The ends can come in either order; the result is passed to the view's onSelectionChanged.
    selectionStart = juce::jmax (0.0, juce::jmin (t1, t2));
    selectionEnd = juce::jmax (selectionStart, juce::jmin (length, juce::jmax (t1, t2)));

    if (auto* view = findParentView())
        if (view->onSelectionChanged)
            view->onSelectionChanged ({ selectionStart, selectionEnd });

    repaint();
}

void WaveCutListView::PlotPane::moveCursorToPixel (int x)
{
    // The cursor is only requested: the bar moves when the owner calls setCursorPosition back.
    if (auto* view = findParentView())
        if (view->onCursorRequested)
            view->onCursorRequested (juce::jlimit (0.0, juce::jmax (0.0, length), xToTime (x)));
}

void WaveCutListView::PlotPane::mouseDown (const juce::MouseEvent& e)
{
    // A right click opens the context menu and leaves cursor and selection alone.
    if (e.mods.isRightButtonDown())
    {
        if (auto* view = findParentView())
            if (view->onContextMenu)
                view->onContextMenu (e);

        return;
    }

    mouseDownX = e.x;
    dragging = false;
    moveCursorToPixel (e.x);
    // A plain click collapses the selection at the click, so nothing is shaded.
    setSelectionFromPixels (e.x, e.x);
}

void WaveCutListView::PlotPane::mouseDrag (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown())
        return;

    // A drag starts after 3 px and stays on until the next press, even if the mouse comes back.
    if (std::abs (e.x - mouseDownX) >= 3)
        dragging = true;

    if (dragging)
    {
        setSelectionFromPixels (mouseDownX, e.x);
        // The view scrolls with the mouse so the selection can grow past the visible part.
        scrollToShow (xToTime (e.x));
    }
}

void WaveCutListView::PlotPane::mouseUp (const juce::MouseEvent& e)
{
    if (e.mods.isRightButtonDown() || ! dragging)
        return;

    // After a drag the cursor goes to the selection's left end; a plain click already moved it in
    // mouseDown.
    moveCursorToPixel (juce::jmin (e.x, mouseDownX));
}

void WaveCutListView::PlotPane::mouseDoubleClick (const juce::MouseEvent&)
{
    // Selects the whole list and reports it.
    selectionStart = 0;
    selectionEnd = juce::jmax (length, 0.0);

    if (auto* view = findParentView())
        if (view->onSelectionChanged)
            view->onSelectionChanged ({ selectionStart, selectionEnd });

    repaint();
}

void WaveCutListView::PlotPane::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Alt with Shift steps the vertical zoom, Alt alone zooms horizontally; other wheel moves go
    // on to Component's default, which hands them to the parent.
    if (e.mods.isAltDown() && length > 0)
    {
        if (e.mods.isShiftDown())
        {
           #if JUCE_MAC
            wheelAccumulator += 4.0 * wheel.deltaX;
           #else
            wheelAccumulator += 2.0 * wheel.deltaY;
           #endif

            // The accumulator keeps fractions: outside macOS, from 0, deltas of 0.2 give 0.4 and
            // then 0.8, which rounds to index 1.
            if (juce::roundToInt (wheelAccumulator) != verticalZoomIndex)
                setVerticalZoomIndex (juce::roundToInt (wheelAccumulator));
        }
        else
        {
            // Zooms by 1.1 per wheel unit around the time under the mouse; a canvas under 17 px
            // anchors at 0.
            const auto anchor = getWidth() < 17 ? 0.0 : xToTime (e.x);
            setZoom (getZoom() * std::pow (1.1, (double) wheel.deltaY), anchor, true);
        }

        return;
    }

    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
std::vector<int> WaveCutListView::PlotPane::getGridLines (juce::Rectangle<int> clip) const
{
    std::vector<int> lines;
    const auto w = getWidth();

    if (! (length > 0) || ! ticks.isValid() || clip.isEmpty())
        return lines;

    const auto a = w > 2 * margin ? xToTime (clip.getX()) : 0.0;
    const auto b = w > 2 * margin ? xToTime (clip.getRight()) : 0.0;

    // Ticks work in offset time, so the clip's times are shifted by timeOffset there and back;
    // lines outside the clip's columns are dropped.
    ticks.forEachMajor (timeOffset + a, timeOffset + b, 2 * (juce::int64) clip.getWidth() + 2, [&] (double u)
    {
        const auto x = juce::roundToInt ((w - 2 * margin) * (u - timeOffset) / length) + margin;

        if (x >= clip.getX() && x < clip.getRight())
            lines.push_back (x);
    });

    return lines;
}

void WaveCutListView::PlotPane::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();
    const auto h = getHeight();
    // With no channels the background is still one lane.
    const auto lanes = juce::jmax (1, numChannels);

    if (! clip.isEmpty())
    {
        g.setFillType (juce::FillType (laneTile, {}));

        for (int k = 0; k < lanes; ++k)
        {
            // Lane k spans k*h/lanes to (k+1)*h/lanes, so lanes tile the height with no gap: h =
            // 301 over 2 lanes gives 0-150 and 150-301.
            const auto top = k * h / lanes;
            g.fillRect (clip.getX(), top, clip.getWidth(), (k + 1) * h / lanes - top);
        }
    }

    // With nothing loaded only the background is drawn.
    if (! (length > 0))
        return;

    g.setColour (gridColour);

    for (auto x : getGridLines (clip))
        g.fillRect (x, clip.getY(), 1, clip.getHeight());

    paintWaveforms (g, clip);

    // The selection is shaded in translucent white over the waveforms.
    if (selectionStart != selectionEnd)
    {
        const auto x1 = timeToX (selectionStart);
        g.setColour (juce::Colour (0x40ffffff));
        g.fillRect (x1, 0, timeToX (selectionEnd) - x1, h);
    }
}

void WaveCutListView::PlotPane::paintWaveforms (juce::Graphics& g, juce::Rectangle<int> clip)
{
    if (cutList.empty() || totalLength <= 0)
        return;

    const auto h = getHeight();
    const auto span = (double) (getWidth() - 2 * margin);
    const juce::Range<int> clipColumns (clip.getX(), clip.getRight());
    g.setColour (waveformColour);
    juce::int64 p = 0;

    for (auto& segment : cutList)
    {
        // Both ends come from running frame counts, so rounding never builds up and segments abut:
        // 3 segments of 100 frames over a 1000 px span go 8-341, 341-675, 675-1008.
        const auto v = juce::roundToInt ((double) p * span / (double) totalLength) + margin;
        p += segment.getLength();
        const auto w = juce::roundToInt ((double) p * span / (double) totalLength) + margin;

        // Segments under a pixel wide or without a source are skipped.
        if (w - v <= 0 || segment.source == nullptr)
            continue;

        // Only the clip's columns of the segment are read and drawn.
        const auto columns = clipColumns.getIntersectionWith ({ v, w });

        if (columns.isEmpty())
            continue;

        const auto& files = segment.source->files;
        const auto f = files.size();

        for (int i = 0; i < f; ++i)
        {
            // Each file of the source takes an equal band of the full height, split like the lanes
            // in paint.
            const auto top = i * h / f;
            const juce::Rectangle<int> band (v, top, w - v, (i + 1) * h / f - top);

            // Bands outside the clip's rows are not drawn.
            if (! band.getVerticalRange().intersects (clip.getVerticalRange()))
                continue;

            if (auto* thumbnail = getThumbnail (files[i]))
                thumbnail->drawChannels (g, band, segment.start, segment.end, columns);
        }
    }
}
