/*
 * Hosts the framework's key-mapping editor inset 16 pixels on each side and keeps its colours in
 * step with the look and feel.
 */
#include "app/KeyMapSettingsPane.h"

KeyMapSettingsPane::KeyMapSettingsPane (juce::KeyPressMappingSet& mappings)
    : editor (mappings, true)
{
    addAndMakeVisible (editor);
    // Called once here so the editor has its colours before it is first shown; later look-and-feel
    // changes call it again.
    lookAndFeelChanged();
}

KeyMapSettingsPane::~KeyMapSettingsPane() = default;

void KeyMapSettingsPane::lookAndFeelChanged()
{
    const auto text = findColour (juce::KeyMappingEditorComponent::textColourId);
    const auto background = findColour (juce::KeyMappingEditorComponent::backgroundColourId);
    // Also gives the editor's tree view that background.
    editor.setColours (background, text);
}

void KeyMapSettingsPane::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void KeyMapSettingsPane::resized()
{
    // Clamped so a page narrower than 32 pixels gives the editor zero size, not a negative one.
    editor.setBounds (16, 16, juce::jmax (0, getWidth() - 32), juce::jmax (0, getHeight() - 32));
}
