/*
 * Draws the program's controls over the framework's V4 look. The constructor looks up the system's
 * sans-serif face, installs it as the default typeface and then installs the Dark scheme.
 * setColourScheme switches among four schemes, patches the toolbar separator and progress bar
 * colours, and has every open window re-read its colours. Typeface lookups wrap the framework's
 * typeface in a MarkedTypeface, and most fonts are sized in points through pointFont. The outlined
 * controls share a small corner radius and a half-pixel inset outline.
 */
#include "app/AppLookAndFeel.h"
#include "app/MarkedTypeface.h"

namespace
{
// Shared by drawable buttons, text editors, labels and the tooltip's fill.
constexpr float cornerRadius = 3.0f;
// The tooltip's outline is drawn with a wider radius than its fill.
constexpr float tooltipOutlineRadius = 5.0f;

/** The rectangle of a one-pixel outline that stays inside a component of the given size. */
juce::Rectangle<float> outlineBounds (int width, int height)
{
    // A one-pixel stroke is centred on its path, so the half-pixel inset keeps it inside the
    // component. For 100 by 20 this gives 0.5, 0.5, 99 by 19. A size below 1 gives zero rather
    // than a negative extent.
    return { 0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0) };
}
} // namespace

AppLookAndFeel::AppLookAndFeel()
{
    // This is empty only when the system offers no typeface name at all.
    faceName = findSystemSansSerifFaceName();

    // An empty face name would install a typeface without glyphs: every text would draw blank.
    if (faceName.isNotEmpty())
    {
        setDefaultSansSerifTypefaceName (faceName);

        // A font carrying the face name yields the typeface object that becomes the default.
        juce::Font font;
        font.setTypefaceName (faceName);
        setDefaultSansSerifTypeface (font.getTypefacePtr());
    }

    // Installing the Dark scheme through this method also patches the separator and progress bar
    // colours.
    setColourScheme (0);
}

AppLookAndFeel::~AppLookAndFeel() = default;

juce::String AppLookAndFeel::findSystemSansSerifFaceName()
{
    // The framework resolves its sans-serif placeholder through the system's font configuration.
    const juce::Font placeholder (juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain);

    // When the placeholder resolves to a named typeface, that name is the system's sans-serif
    // face.
    if (auto typeface = juce::Font::getDefaultTypefaceForFont (placeholder))
        if (typeface->getName().isNotEmpty())
            return typeface->getName();

    // Otherwise the first installed face is used; an empty list yields an empty string, which the
    // constructor skips.
    return juce::Font::findAllTypefaceNames()[0];
}

void AppLookAndFeel::setColourScheme (int index)
{
    // The switch reads the unclamped index. For 7, the stored index becomes 3 while the scheme
    // stays as it was.
    colourSchemeIndex = juce::jlimit (0, 3, index);

    switch (index)
    {
        case 0: LookAndFeel_V4::setColourScheme (getDarkColourScheme()); break;
        case 1: LookAndFeel_V4::setColourScheme (getMidnightColourScheme()); break;
        case 2: LookAndFeel_V4::setColourScheme (getGreyColourScheme()); break;
        case 3: LookAndFeel_V4::setColourScheme (getLightColourScheme()); break;
        default: break;
    }

    // Toolbar separators take the text colour of the scheme just installed.
    setColour (juce::Toolbar::separatorColourId, findColour (juce::Label::textColourId));

    // The framework draws the progress bar's track in the dialog's own colour and, in the dark
    // schemes, its fill almost black: the track is the dialog's colour a fifth of the way to the
    // text, the fill the text tinted with the scheme's accent, so both stand out in every scheme.
    const auto text = findColour (juce::Label::textColourId).withAlpha (1.0f);
    // Alpha is forced to 1, so both mixes below give opaque colours.
    const auto accent = getCurrentColourScheme().getUIColour (ColourScheme::UIColour::defaultFill).withAlpha (1.0f);
    setColour (juce::ProgressBar::backgroundColourId, findColour (juce::AlertWindow::backgroundColourId).interpolatedWith (text, 0.2f));
    setColour (juce::ProgressBar::foregroundColourId, text.interpolatedWith (accent, 0.4f));

    auto& desktop = juce::Desktop::getInstance();

    // Each top-level desktop component passes the change on to its children, so open windows
    // redraw in the new scheme.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* component = desktop.getComponent (i))
            component->sendLookAndFeelChange();
}

juce::Font AppLookAndFeel::pointFont (float heightInPoints)
{
    // Font(h) treats h as a pixel height. withPointHeight then rescales it so that h becomes the
    // point height.
    return juce::Font (heightInPoints).withPointHeight (heightInPoints);
}

//==============================================================================
juce::Typeface::Ptr AppLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    auto typeface = LookAndFeel_V4::getTypefaceForFont (font);

    // The fallback typeface stays as it is: it ends its own chain by finding itself here, and the
    // text reaches it already marked.
    if (typeface == nullptr || font.getTypefaceName() == juce::Font::getFallbackFontName()
        || dynamic_cast<MarkedTypeface*> (typeface.get()) != nullptr)
        return typeface;

    // Every other typeface is wrapped. The check above returns one that is already wrapped
    // unchanged, so wrappers never nest.
    return new MarkedTypeface (std::move (typeface));
}

juce::Font AppLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The size is 0.6 of the button height in points, capped at 16: a 20-pixel button gets 12
    // points.
    return pointFont (juce::jmin (16.0f, (float) buttonHeight * 0.6f));
}

void AppLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    // For a 20-pixel button the text is 15 points, capped there, and the tick box is 16.5 square,
    // placed 1.75 down and 4 from the left.
    const auto fontSize = juce::jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickWidth = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickWidth) * 0.5f, tickWidth, tickWidth,
                 button.getToggleState(), button.isEnabled(), highlighted, down);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    g.setFont (pointFont (fontSize));

    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // The text starts 10 pixels right of the tick box's rounded width and may wrap onto up to 10
    // lines.
    g.drawFittedText (button.getButtonText(),
                      button.getLocalBounds().withTrimmedLeft (juce::roundToInt (tickWidth) + 10).withTrimmedRight (2),
                      juce::Justification::centredLeft, 10);
}

void AppLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool highlighted, bool down)
{
    // The clip rounds the corners of whatever the V2 drawing below fills.
    juce::Path clip;
    clip.addRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), cornerRadius);
    g.reduceClipRegion (clip);

    LookAndFeel_V2::drawDrawableButton (g, button, highlighted, down);
}

void AppLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));

    // Editors in an alert window get a plain fill with only a bottom rule. Elsewhere the fill is
    // rounded, and drawTextEditorOutline frames it.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr)
    {
        g.fillRect (0, 0, width, height);
        g.setColour (editor.findColour (juce::TextEditor::outlineColourId));
        g.drawHorizontalLine (height - 1, 0.0f, (float) width);
    }
    else
    {
        g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerRadius);
    }
}

void AppLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Alert window editors already drew their rule with the background, and disabled editors get
    // no outline.
    if (dynamic_cast<juce::AlertWindow*> (editor.getParentComponent()) != nullptr || ! editor.isEnabled())
        return;

    // Focus on a child counts, but a read-only editor never shows the focused colour.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    g.setColour (editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId
                                            : juce::TextEditor::outlineColourId));
    g.drawRoundedRectangle (outlineBounds (width, height), cornerRadius, 1.0f);
}

juce::Font AppLookAndFeel::getPopupMenuFont()
{
    return pointFont (14.0f);
}

juce::Font AppLookAndFeel::getMenuBarFont (juce::MenuBarComponent& menuBar, int, const juce::String&)
{
    // Menu bar text is 0.7 of the bar's height, in points.
    return pointFont ((float) menuBar.getHeight() * 0.7f);
}

juce::Font AppLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Combo boxes keep a pixel height.
    return juce::Font (juce::jmin (16.0f, (float) box.getHeight() * 0.85f));
}

void AppLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        // A disabled label draws its text and outline at half alpha.
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);

        g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
        g.setFont (font);

        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        // The line count is how many font heights fit the text area, at least one: a 40-pixel area
        // with a 15-pixel font allows 2.
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                          juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        // While the label is being edited its editor shows the text, so only the outline is drawn
        // here, at full alpha.
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    // The outline is drawn in every state, with the colour chosen above.
    g.drawRoundedRectangle (outlineBounds (label.getWidth(), label.getHeight()), cornerRadius, 1.0f);
}

juce::Font AppLookAndFeel::getLabelFont (juce::Label& label)
{
    const auto font = label.getFont();
    // The stored pixel height is read as a point height, so a label set to 15 draws at 15 points.
    return font.withPointHeight (font.getHeight());
}

juce::Font AppLookAndFeel::getSliderPopupFont (juce::Slider&)
{
    // Bold text at 15 points in the interface face when one was found, otherwise the default font
    // made bold.
    juce::Font font (15.0f);

    if (faceName.isNotEmpty())
        font = juce::Font (faceName, "Bold", 15.0f);
    else
        font.setBold (true);

    return font.withPointHeight (15.0f);
}

juce::TextLayout AppLookAndFeel::layoutTooltipText (const juce::String& text, juce::Colour colour)
{
    constexpr float fontSize = 13.0f;
    constexpr float maxWidth = 400.0f;

    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, juce::Font (fontSize, juce::Font::bold), colour);

    juce::TextLayout layout;
    // Balanced lines split the text about evenly over lines no wider than 400 pixels, instead of
    // filling each line to the edge.
    layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    return layout;
}

void AppLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, cornerRadius);

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (outlineBounds (width, height), tooltipOutlineRadius, 1.0f);

    // The centred layout is drawn over the whole tooltip area.
    layoutTooltipText (text, findColour (juce::TooltipWindow::textColourId))
        .draw (g, { (float) width, (float) height });
}

juce::Font AppLookAndFeel::getTabButtonFont (juce::TabBarButton&, float height)
{
    // Tab text is 0.6 of the tab's height, in points.
    return pointFont (height * 0.6f);
}

void AppLookAndFeel::drawTableHeaderColumn (juce::Graphics& g, juce::TableHeaderComponent& header,
                                            const juce::String& columnName, int, int width, int height,
                                            bool isMouseOver, bool isMouseDown, int columnFlags)
{
    const auto highlight = header.findColour (juce::TableHeaderComponent::highlightColourId);

    // A pressed header gets the full highlight, and a hovered one gets it at 0.625 alpha.
    if (isMouseDown)
        g.fillAll (highlight);
    else if (isMouseOver)
        g.fillAll (highlight.withMultipliedAlpha (0.625f));

    // The text area keeps a 4-pixel margin on each side, and its width never goes negative.
    juce::Rectangle<int> area (4, 0, juce::jmax (0, width - 8), height);

    if ((columnFlags & (juce::TableHeaderComponent::sortedForwards | juce::TableHeaderComponent::sortedBackwards)) != 0)
    {
        juce::Path arrow;
        // The tip points up (-0.8) for a forward sort and down (0.8) for a backward one. The
        // triangle is fitted, in proportion, into a half-height square taken off the right of the
        // text area.
        arrow.addTriangle (0.0f, 0.0f,
                           0.5f, (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0 ? -0.8f : 0.8f,
                           1.0f, 0.0f);

        g.setColour (juce::Colour (0x99000000));
        g.fillPath (arrow, arrow.getTransformToScaleToFit (area.removeFromRight (height / 2).reduced (2).toFloat(), true));
    }

    g.setColour (header.findColour (juce::TableHeaderComponent::textColourId));

    // The height-to-points factor comes from the typeface: the font's own accessor is private.
    const auto typeface = getTypefaceForFont (juce::Font());
    const auto factor = typeface != nullptr ? typeface->getHeightToPointsFactor() : 1.0f;
    // Without a named typeface, the framework's sans-serif placeholder name is used.
    const auto name = typeface != nullptr && typeface->getName().isNotEmpty() ? typeface->getName()
                                                                               : juce::Font::getDefaultSansSerifFontName();
    // Dividing by the factor makes the point height half the header height: a 24-pixel header
    // gives 12-point bold text.
    g.setFont (juce::Font (name, "Bold", ((float) height * 0.5f) / factor));

    // The name is fitted on one line into what remains after the arrow.
    g.drawFittedText (columnName, area, juce::Justification::centredLeft, 1);
}

juce::Font AppLookAndFeel::getSidePanelTitleFont (juce::SidePanel&)
{
    // Side panel titles are 18 points.
    return pointFont (18.0f);
}
