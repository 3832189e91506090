#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The content of the normalize dialog: the level the selection's peak is brought to, set on a
    slider in percent of full scale or in decibels. "Normalize" stores it as "Normalization"
    ("%g,%d": the linear level and whether percent was shown), so the next dialog opens with it. */
class NormalizeParamsPane : public juce::Component
{
public:
    explicit NormalizeParamsPane (juce::PropertySet& settings);
    ~NormalizeParamsPane() override;

    /** Switches the unit; the level stays exactly as it was. */
    void setPercentMode (bool percent);
    bool isPercentMode() const;

    /** The linear level the slider's current value gives in the current unit. */
    float getLevel() const;

    /** Ends the modal state of the enclosing dialog window with the result; nothing without one. */
    void closeDialog (int result);

    void resized() override;

    // For tests and the dialog's owner.
    juce::Slider& getSlider() noexcept { return slider; }
    juce::Label& getLabel() noexcept { return label; }
    juce::ToggleButton& getPercentToggle() noexcept { return percentToggle; }
    juce::ToggleButton& getDecibelToggle() noexcept { return decibelToggle; }
    juce::TextButton& getNormalizeButton() noexcept { return normalizeButton; }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

private:
    juce::PropertySet& settings;
    juce::Label label;
    juce::Slider slider;
    juce::ToggleButton percentToggle { "percent" };
    juce::ToggleButton decibelToggle { "dB" };
    juce::TextButton normalizeButton { "Normalize" };
    juce::TextButton cancelButton { "Cancel" };
    float level;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NormalizeParamsPane)
};

/** Shows the pane in a modal dialog titled "Normalize", centred on the component. The callback
    runs on the message thread when the dialog ends, while the pane still exists: result 1 for
    "Normalize" (or Return), 0 for "Cancel", Escape or the close button. */
juce::Component::SafePointer<juce::DialogWindow>
    showNormalizeDialog (juce::PropertySet& settings, juce::Component* centreAround,
                         std::function<void (int result, NormalizeParamsPane* pane)> callback);
