#pragma once

#include "editor/WaveCutList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The waveform of the edited recording: a scrolling container whose one viewed component, the
    canvas (PlotPane), draws the cut list as one continuous waveform with a lane per channel, the time
    grid, the selection and the play cursor.

    The view knows neither the document nor the player: its owner feeds it and hears from it through
    the four callbacks. Every operation forwards to the canvas. Message thread only.
*/
class WaveCutListView : public juce::Viewport
{
public:
    class PlotPane;

    explicit WaveCutListView (juce::AudioFormatManager& formatManager);
    ~WaveCutListView() override;

    /** The user clicked a time (seconds). */
    std::function<void (double)> onCursorRequested;
    /** The user changed the selection (seconds). */
    std::function<void (const juce::Range<double>&)> onSelectionChanged;
    /** The right mouse button was pressed on the canvas. */
    std::function<void (const juce::MouseEvent&)> onContextMenu;
    /** The canvas moved or changed size. */
    std::function<void()> onViewChanged;

    /** A new list (reset: a new document) or an edited one (no reset: zoom and position stay). */
    void setCutList (double sampleRate, int numChannels, const WaveCutList& list, bool reset);
    /** The document's temporary copy replaced a source: its files take over the old files' thumbnails. */
    void setSources (WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource);
    void setTimeOffset (double seconds);
    void setSelection (const juce::Range<double>& selection);
    juce::Range<double> getSelection() const;
    void setCursorPosition (double seconds, bool follow, bool animate);
    double getCursorPosition() const;
    /** Clamps the factor to the zoom range and keeps the anchor's time under the same column. */
    void setZoom (double factor, double anchorSeconds);
    double getZoom() const;
    juce::Range<double> getZoomRange() const;
    void setVerticalZoomIndex (int index);
    int getVerticalZoomIndex() const;
    juce::Range<int> getVerticalZoomIndexRange() const;
    juce::Range<double> getVisibleTimeRange() const;

    PlotPane& getPlotPane() const noexcept { return *plotPane; }

    struct PlotPaneAndMargins
    {
        PlotPane& plotPane;
        int leftMargin, rightMargin;
    };
    PlotPaneAndMargins getPlotPaneAndMargins() const noexcept;

    /** Snaps y down to a lane boundary after moving one lane up (direction < 0) or down. */
    void scrollOneLane (int direction);

    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;

private:
    void updateScrollBarColours();

    PlotPane* plotPane = nullptr;   // owned by the viewport as its viewed component

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListView)
};
