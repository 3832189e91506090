#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AppContext;

/** Two icon buttons bound to commands: "menu" (all menus as a popup) and "add" (the settings
    window on its library page). The "menu" button is shown only when asked for. */
class MenuHeaderPane : public juce::Component
{
public:
    MenuHeaderPane (AppContext* context, bool showMenuButton);
    ~MenuHeaderPane() override;

    juce::DrawableButton& getMenuButton() noexcept { return menuButton; }
    juce::DrawableButton& getAddButton() noexcept { return addButton; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::DrawableButton menuButton { "menu", juce::DrawableButton::ImageStretched };
    juce::DrawableButton addButton { "add", juce::DrawableButton::ImageStretched };
    bool showMenuButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuHeaderPane)
};
