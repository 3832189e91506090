#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The bold title at the left of the file list's filter and rename bars, on a darker rounded patch. */
class TitleLabel : public juce::Label
{
public:
    TitleLabel();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TitleLabel)
};
