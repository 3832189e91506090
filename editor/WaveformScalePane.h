#pragma once

#include "editor/WaveformScaleTicks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The time ruler above the waveform: a fixed clipping frame around a content pane that its owner
    moves and sizes in step with the view's canvas (followPlotPane), so that the ruler's major ticks
    stand above the canvas's grid lines. Labels show the displayed time (time offset + position). */
class WaveformScalePane : public juce::Component
{
public:
    class ContentPane : public juce::Component
    {
    public:
        ContentPane();
        ~ContentPane() override;

        void paint (juce::Graphics&) override;
        void resized() override;
        void parentSizeChanged() override;

        /** Stores the values and updates the ticks for the content's width less its margins. */
        void setTimeRange (double timeOffset, double length, double sampleRate);
        void setMargins (int left, int right);

        /** One tick the paint draws: its unrounded x and, for a major, its label. */
        struct Mark
        {
            double x = 0;
            bool isMajor = false;
            juce::String label;
        };

        /** The ticks and labels that reach into the clip, majors each followed by their minors. */
        std::vector<Mark> getMarks (juce::Rectangle<int> clip) const;

        const WaveformScaleTicks& getTicks() const noexcept { return ticks; }
        /** The unrounded x of a displayed time. */
        double timeToX (double displayedTime) const;

        const juce::Colour backgroundColour { 0xff202020 };
        const juce::Colour textColour { 0xffc0c0c0 };

    private:
        void updateTicks();
        void drawLabel (juce::Graphics&, const Mark&, int baseline) const;

        WaveformScaleTicks ticks;
        double timeOffset = 0;
        double length = 0;
        double sampleRate = 0;
        int leftMargin = 0;
        int rightMargin = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentPane)
    };

    WaveformScalePane();
    ~WaveformScalePane() override;

    void setTimeRange (double timeOffset, double length, double sampleRate);
    /** The content takes the canvas's x and width and the ruler's height. */
    void followPlotPane (const juce::Component& plotPane);

    ContentPane& getContentPane() noexcept { return content; }

private:
    ContentPane content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformScalePane)
};
