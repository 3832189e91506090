#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's one look and feel: the framework's V4 look with its four colour schemes,
    fonts sized in points and slightly rounded text editors, labels, drawable buttons and tooltips.
    It is the desktop's default look and feel, so every component draws through it. */
class AppLookAndFeel : public juce::LookAndFeel_V4
{
public:
    AppLookAndFeel();
    ~AppLookAndFeel() override;

    /** Installs scheme 0 (Dark), 1 (Midnight), 2 (Grey) or 3 (Light) and makes every desktop
        component re-read its colours. Any other index installs nothing; the stored index is
        clamped to 0..3 either way. */
    void setColourScheme (int index);
    int getColourScheme() const noexcept { return colourSchemeIndex; }

    /** The face used for the default sans-serif typeface. */
    const juce::String& getUserInterfaceFaceName() const noexcept { return faceName; }

    //==============================================================================
    /** Every font draws through a MarkedTypeface: a name that is not valid UTF-8 shows a mark for
        each byte that is not text, wherever it is drawn. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool highlighted, bool down) override;
    void drawDrawableButton (juce::Graphics&, juce::DrawableButton&, bool highlighted, bool down) override;

    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    juce::Font getPopupMenuFont() override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;

    juce::Font getComboBoxFont (juce::ComboBox&) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    juce::Font getSliderPopupFont (juce::Slider&) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;

    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName,
                                int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                                int columnFlags) override;

    juce::Font getSidePanelTitleFont (juce::SidePanel&) override;

    //==============================================================================
    /** The default font at the given point height (its pixel height is larger by the typeface's factor). */
    static juce::Font pointFont (float heightInPoints);

    /** The tooltip text layout: centred, bold 13, lines balanced within 400 pixels. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);

private:
    static juce::String findSystemSansSerifFaceName();

    int colourSchemeIndex = 0;
    juce::String faceName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppLookAndFeel)
};
