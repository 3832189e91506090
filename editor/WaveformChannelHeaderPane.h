#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The channel numbers left of the waveform: a fixed clipping frame around a content pane that its
    owner moves and sizes in step with the view's canvas (followPlotPane), one label per lane. */
class WaveformChannelHeaderPane : public juce::Component
{
public:
    class ContentPane : public juce::Component
    {
    public:
        /** One channel number on a rounded plate that contrasts with the number. */
        class ChannelLabel : public juce::Label
        {
        public:
            ChannelLabel() = default;
            void paint (juce::Graphics&) override;

        private:
            JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelLabel)
        };

        ContentPane();
        ~ContentPane() override;

        void lookAndFeelChanged() override;
        void resized() override;
        void parentSizeChanged() override;

        /** Keeps the first n labels, appends "k" for the missing ones and lays them out. */
        void setChannelCount (int n);

        int getNumLabels() const noexcept { return labels.size(); }
        ChannelLabel* getLabel (int index) const noexcept { return labels[index]; }

    private:
        juce::OwnedArray<ChannelLabel> labels;
        juce::Colour labelColour;
        juce::Font labelFont;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentPane)
    };

    WaveformChannelHeaderPane();
    ~WaveformChannelHeaderPane() override;

    /** The content takes the canvas's y and height and the header's width. */
    void followPlotPane (const juce::Component& plotPane);

    ContentPane& getContentPane() noexcept { return content; }

private:
    ContentPane content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformChannelHeaderPane)
};
