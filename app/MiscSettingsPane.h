#pragma once

#include "app/AppContext.h"
#include "library/FileListModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Misc." page of the settings window: the colour scheme and three options of the file list.
    It reads the current values once, when it is made. */
class MiscSettingsPane : public juce::Component
{
public:
    MiscSettingsPane (AppContext* context, FileListModel* fileListModel);
    ~MiscSettingsPane() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    AppContext* const context;
    FileListModel* const fileListModel;
    juce::Label colourSchemeLabel;
    juce::ComboBox colourSchemeBox;
    juce::ToggleButton showUnsupportedButton { "Show unsupported files" };
    juce::ToggleButton recurseSubfoldersButton { "Automatically load items in subfolders" };
    juce::ToggleButton handleMultiMonoButton { "Display a set of multimono files as a single item" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiscSettingsPane)
};
