/*
 * Builds the normalize dialog's content and shows it modally. The pane holds the chosen level as a
 * linear gain in level, and the slider shows it in percent or decibels. Switching units re-derives
 * the slider from level, not from the slider. Normalize saves the level and unit to the settings
 * and closes with 1, while Cancel closes with 0. showNormalizeDialog builds the window and hands
 * the pane to the caller's callback before the window is deleted.
 */
#include "editor/NormalizeParamsPane.h"

#include "editor/DecibelScale.h"

#include <cmath>

namespace
{
constexpr const char* settingsKey = "Normalization";
}

// The default is 10^-0.15, about 0.708, which is -3 dB.
NormalizeParamsPane::NormalizeParamsPane (juce::PropertySet& settingsToUse)
    : settings (settingsToUse), level ((float) std::pow (10.0, -0.15))
{
    label.setJustificationType (juce::Justification::centredRight);
    label.setText ("Normalize to", juce::dontSendNotification);
    addAndMakeVisible (label);

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 64, 20);
    // Each slider move keeps level in step, so a unit switch starts from what the user set.
    slider.onValueChange = [this] { level = getLevel(); };
    addAndMakeVisible (slider);

    percentToggle.setRadioGroupId (1);
    percentToggle.onClick = [this] { setPercentMode (true); };
    addAndMakeVisible (percentToggle);

    decibelToggle.setRadioGroupId (1);
    decibelToggle.onClick = [this] { setPercentMode (false); };
    addAndMakeVisible (decibelToggle);

    normalizeButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    normalizeButton.onClick = [this]
    {
        level = getLevel();
        // Saved like "0.5,1" for 50 percent shown in percent; %g keeps six significant digits.
        settings.setValue (settingsKey, juce::String::formatted ("%g,%d", (double) level,
                                                                 percentToggle.getToggleState() ? 1 : 0));
        closeDialog (1);
    };
    addAndMakeVisible (normalizeButton);

    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.onClick = [this] { closeDialog (0); };
    addAndMakeVisible (cancelButton);

    bool percent = false;
    const auto parts = juce::StringArray::fromTokens (settings.getValue (settingsKey), ",", {});

    // Anything but two comma-separated parts keeps the -3 dB default in decibels, and a
    // non-numeric first part reads as 0.
    if (parts.size() == 2)
    {
        level = (float) parts[0].getDoubleValue();
        percent = parts[1].getIntValue() != 0;
    }

    // Runs after parsing because setPercentMode reads level to place the slider.
    setPercentMode (percent);
    setSize (400, 136);
}

NormalizeParamsPane::~NormalizeParamsPane() = default;

void NormalizeParamsPane::setPercentMode (bool percent)
{
    // Level is copied first and restored last, so slider changes during the range and value reset
    // cannot alter it. For example, 0.5 shows as -6.0 dB after the 0.1 step rounds it, yet level
    // stays 0.5.
    const auto remembered = level;

    percentToggle.setToggleState (percent, juce::dontSendNotification);
    decibelToggle.setToggleState (! percent, juce::dontSendNotification);

    if (percent)
    {
        label.setText ("Normalize to (%)", juce::dontSendNotification);
        slider.setRange (0.0, 100.0, 0.1);
        // Level 0.5 shows as 50.
        slider.setValue (remembered * 100.0, juce::dontSendNotification);
    }
    else
    {
        label.setText ("Normalize to (dB)", juce::dontSendNotification);
        slider.setRange (silenceDecibels, 0.0, 0.1);
        slider.setValue (gainToDecibels (remembered), juce::dontSendNotification);
    }

    level = remembered;
}

bool NormalizeParamsPane::isPercentMode() const
{
    return percentToggle.getToggleState();
}

float NormalizeParamsPane::getLevel() const
{
    const auto v = slider.getValue();

    // In percent, 50 gives 0.5. In decibels, -6 gives about 0.501 and -60 gives 0.
    if (isPercentMode())
        return (float) (v * 0.01);

    return decibelsToGain (v);
}

void NormalizeParamsPane::closeDialog (int result)
{
    // Does nothing when the pane sits in no dialog window.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (result);
}

void NormalizeParamsPane::resized()
{
    // The label and slider share the top row, and each toggle takes its own row. After an 8-pixel
    // gap, the buttons sit right-aligned with Normalize to the left of Cancel.
    auto area = getLocalBounds().reduced (16);

    auto row = area.removeFromTop (24);
    label.setBounds (row.removeFromLeft (128));
    slider.setBounds (row);

    percentToggle.setBounds (area.removeFromTop (24).removeFromLeft (128));
    decibelToggle.setBounds (area.removeFromTop (24).removeFromLeft (128));
    area.removeFromTop (8);

    auto buttons = area.removeFromTop (24);
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (8);
    normalizeButton.setBounds (buttons.removeFromRight (80));
}

juce::Component::SafePointer<juce::DialogWindow>
    showNormalizeDialog (juce::PropertySet& settings, juce::Component* centreAround,
                         std::function<void (int, NormalizeParamsPane*)> callback)
{
    // The options' content takes ownership, and with it the window; safePane turns null if the
    // pane is gone before the callback.
    auto* pane = new NormalizeParamsPane (settings);
    juce::Component::SafePointer<NormalizeParamsPane> safePane (pane);

    juce::DialogWindow::LaunchOptions options;
    options.dialogTitle = "Normalize";
    options.dialogBackgroundColour = juce::LookAndFeel::getDefaultLookAndFeel()
                                         .findColour (juce::ResizableWindow::backgroundColourId);
    options.content.setOwned (pane);
    options.componentToCentreAround = centreAround;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;

    // The framework's launchAsync() takes no callback; the modal callback runs before the window
    // (and with it the pane) is deleted.
    auto* window = options.create();
    // The window takes focus and is deleted on dismissal, after which the returned SafePointer
    // reads null.
    window->enterModalState (true, juce::ModalCallbackFunction::create ([safePane, callback] (int result)
    {
        if (callback)
            callback (result, safePane.getComponent());
    }), true);

    return window;
}
