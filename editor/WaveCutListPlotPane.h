#pragma once

#include "editor/WaveCutListView.h"
#include "editor/WaveformScaleTicks.h"
#include "editor/WaveformThumbnail.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <map>

/** The canvas of the waveform view. Time maps to x with 8 px margins on both sides; its width is
    the view's width times the zoom factor (at most 2^24 px), its height a whole number of lanes.
    One thumbnail per source file, filled from the canvas's own cache, serves every segment of that
    file. Painting reads and draws only what its clip shows. */
class WaveCutListView::PlotPane : public juce::Component,
                                  public juce::ChangeListener
{
public:
    /** The 1 px play cursor; clicks go through it to the canvas. */
    class CursorBar : public juce::Component
    {
    public:
        CursorBar() { setInterceptsMouseClicks (false, false); }
        void paint (juce::Graphics& g) override { g.fillAll (colour); }

        const juce::Colour colour { 0xffff7f0e };

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CursorBar)
    };

    static constexpr int margin = 8;
    static constexpr int maxWidth = 1 << 24;

    explicit PlotPane (juce::AudioFormatManager& formatManager);
    ~PlotPane() override;

    void setCutList (double sampleRate, int numChannels, const WaveCutList& list, bool reset);
    void setSources (WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource);
    void setTimeOffset (double seconds);
    double getTimeOffset() const noexcept { return timeOffset; }
    void setSelection (juce::Range<double> selection);
    juce::Range<double> getSelection() const noexcept { return { selectionStart, selectionEnd }; }
    void setCursorPosition (double seconds, bool follow, bool animate);
    double getCursorPosition() const noexcept { return cursor; }
    void setZoom (double factor, double anchorSeconds, bool keepAnchor);
    /** The chosen factor as far as the view's width allows it now. */
    double getZoom() const;
    /** max (1, 2^24 / the view's width less its scroll-bar thickness). */
    double getUpperZoomBound() const;
    void setVerticalZoomIndex (int index);
    int getVerticalZoomIndex() const noexcept { return verticalZoomIndex; }
    const juce::Array<double>& getVerticalZoomTable() const noexcept { return verticalZoomTable; }
    double getWheelAccumulator() const noexcept { return wheelAccumulator; }
    /** Width and height from the view's size, the zoom factor and the vertical zoom. */
    void updateSize();
    /** Scrolls so that the time lies at least 8 px inside the visible area. */
    void scrollToShow (double seconds);
    juce::Range<double> getVisibleTimeRange() const;

    int getLaneHeight() const noexcept { return laneHeight; }
    double getLength() const noexcept { return length; }
    int getNumChannels() const noexcept { return numChannels; }
    int timeToX (double seconds) const;
    /** Unclamped; 0 when the canvas is no wider than its margins. */
    double xToTime (int x) const;
    const WaveformScaleTicks& getTicks() const noexcept { return ticks; }
    /** The x of every grid line inside the clip. */
    std::vector<int> getGridLines (juce::Rectangle<int> clip) const;
    /** The thumbnail of a file (its full path, case-sensitive), or nullptr. */
    WaveformThumbnail* getThumbnail (const juce::File& file) const;
    int getNumThumbnails() const noexcept { return (int) thumbnails.size(); }
    CursorBar& getCursorBar() noexcept { return cursorBar; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    static juce::Image createLaneTile();
    WaveCutListView* findParentView() const;
    void updateCursorBar();
    void setSelectionFromPixels (int x1, int x2);
    void moveCursorToPixel (int x);
    void addThumbnail (const juce::File& file);
    void removeThumbnail (const juce::File& file);
    void removeAllThumbnails();
    void paintWaveforms (juce::Graphics& g, juce::Rectangle<int> clip);

    const juce::Image laneTile;
    const juce::Colour gridColour { 0xff203030 };
    const juce::Colour waveformColour { 0xff20a685 };
    juce::AudioFormatManager& formatManager;
    juce::AudioThumbnailCache thumbnailCache { 128 };
    std::map<juce::String, std::unique_ptr<WaveformThumbnail>> thumbnails;
    double sampleRate = 0;
    int numChannels = 0;
    WaveCutList cutList;
    juce::int64 totalLength = 0;
    double timeOffset = 0;
    double length = 0;
    double selectionStart = 0, selectionEnd = 0;
    double cursor = 0;
    double zoomFactor = 1.0;
    juce::Array<double> verticalZoomTable;
    double wheelAccumulator = 0;
    int verticalZoomIndex = 0;
    int laneHeight = 0;
    WaveformScaleTicks ticks;
    CursorBar cursorBar;
    int mouseDownX = 0;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlotPane)
};
