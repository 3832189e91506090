#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

/** The "Keymap" page of the settings window: the framework's key-mapping editor, with its
    "reset to defaults" button, editing the command manager's mappings directly. */
class KeyMapSettingsPane : public juce::Component
{
public:
    explicit KeyMapSettingsPane (juce::KeyPressMappingSet& mappings);
    ~KeyMapSettingsPane() override;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::KeyMappingEditorComponent& getEditor() noexcept { return editor; }

private:
    juce::KeyMappingEditorComponent editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMapSettingsPane)
};
