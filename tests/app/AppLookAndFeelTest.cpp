/*
 * Checks the program's look-and-feel: the four colour schemes chosen by index, how indices outside
 * them are clamped, that a scheme change reaches every desktop window, and how labels, text
 * editors, toggle buttons, fonts and tooltips are drawn or sized. Drawing checks paint into a
 * transparent image with renderComponent and inspect its pixels with measureInk, so most
 * assertions are about alpha or single pixels. Tests that draw a component install the
 * look-and-feel as the default for their scope, while the tick-box test sets it on the button
 * alone and detaches it afterwards.
 */
#include "app/AppLookAndFeel.h"
#include "support/ComponentTestSupport.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

namespace
{
using testing_support::ScopedDefaultLookAndFeel;

using Scheme = juce::LookAndFeel_V4::ColourScheme;

// Paints the component and its children into a new image of the component's size, cleared to fully
// transparent, so any pixel with alpha above zero was drawn by the component.
juce::Image renderComponent (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

// How much a render covers: the number of pixels that are not fully transparent, and the strongest
// alpha seen, from 0 to 255.
struct Ink
{
    int pixels = 0;
    int maxAlpha = 0;
};

// Visits every pixel once, so an all-transparent image gives { 0, 0 }; pixels shows whether
// anything was drawn at all, and maxAlpha whether it was drawn at full or faded strength.
Ink measureInk (const juce::Image& image)
{
    Ink ink;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const int alpha = image.getPixelAt (x, y).getAlpha();
            ink.pixels += alpha > 0 ? 1 : 0;
            ink.maxAlpha = juce::jmax (ink.maxAlpha, alpha);
        }
    }

    return ink;
}

juce::Colour windowBackground (juce::LookAndFeel& lf)
{
    return lf.findColour (juce::ResizableWindow::backgroundColourId);
}

// Counts lookAndFeelChanged calls, so a test can see whether a scheme change was broadcast to it;
// it draws nothing.
struct DesktopProbe : juce::Component
{
    void lookAndFeelChanged() override { ++changes; }
    int changes = 0;
};
} // namespace

TEST (AppLookAndFeel, SchemesAreTheFrameworksFourAndTheSeparatorFollowsTheLabelText)
{
    // One scheme: its index, the framework scheme it should install, and the window background
    // that scheme gives, as ARGB.
    struct Case
    {
        int index;
        Scheme scheme;
        juce::uint32 windowBackground;
    };

    const Case cases[] = {
        { 0, juce::LookAndFeel_V4::getDarkColourScheme(), 0xff323e44 },
        { 1, juce::LookAndFeel_V4::getMidnightColourScheme(), 0xff2f2f3a },
        { 2, juce::LookAndFeel_V4::getGreyColourScheme(), 0xff505050 },
        { 3, juce::LookAndFeel_V4::getLightColourScheme(), 0xffefefef },
    };

    // A new look-and-feel starts on index 0 with the dark scheme installed.
    AppLookAndFeel lf;
    EXPECT_EQ (lf.getColourScheme(), 0);
    EXPECT_TRUE (lf.getCurrentColourScheme() == juce::LookAndFeel_V4::getDarkColourScheme());

    // Light last but also first, so the separator must follow each change of label text colour.
    for (const auto& c : { cases[3], cases[0], cases[1], cases[2], cases[3] })
    {
        SCOPED_TRACE (c.index);
        lf.setColourScheme (c.index);
        EXPECT_EQ (lf.getColourScheme(), c.index);
        EXPECT_TRUE (lf.getCurrentColourScheme() == c.scheme);
        EXPECT_EQ (windowBackground (lf), juce::Colour (c.windowBackground));
        // The toolbar separator must equal the label text colour after every change, including a
        // return to a scheme already seen.
        EXPECT_EQ (lf.findColour (juce::Toolbar::separatorColourId), lf.findColour (juce::Label::textColourId));
    }
}

// Out-of-range indices read back clamped to 3 or 0, but neither installs a scheme: the colours
// stay those of the last valid index, 2.
TEST (AppLookAndFeel, IndexOutsideTheSchemesIsClampedAndKeepsTheColours)
{
    AppLookAndFeel lf;
    lf.setColourScheme (2);

    // getColourScheme reports the clamped 3, while the window background is still Grey's, so the
    // clamp touches only the stored index.
    lf.setColourScheme (7);
    EXPECT_EQ (lf.getColourScheme(), 3);
    EXPECT_EQ (windowBackground (lf), juce::Colour (0xff505050)) << "the Grey scheme stays";

    lf.setColourScheme (-1);
    EXPECT_EQ (lf.getColourScheme(), 0);
    EXPECT_EQ (windowBackground (lf), juce::Colour (0xff505050));
    EXPECT_EQ (lf.findColour (juce::Toolbar::separatorColourId), lf.findColour (juce::Label::textColourId));
}

TEST (AppLookAndFeel, SchemeChangeReachesEveryDesktopComponent)
{
    // Skips the test where there is no display, because it opens real desktop windows.
    WAVORIUM_REQUIRE_DISPLAY();

    AppLookAndFeel lf;
    DesktopProbe first, second;
    first.setSize (50, 20);
    second.setSize (50, 20);
    first.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    second.addToDesktop (juce::ComponentPeer::windowIsTemporary);

    // Neither probe has this look-and-feel set on it, yet one change must give each exactly one
    // lookAndFeelChanged.
    lf.setColourScheme (1);
    EXPECT_EQ (first.changes, 1);
    EXPECT_EQ (second.changes, 1);

    lf.setColourScheme (9);   // no scheme installed, the windows still re-read their colours
    EXPECT_EQ (first.changes, 2);
    EXPECT_EQ (second.changes, 2);
}

TEST (AppLookAndFeel, UserInterfaceFaceIsARealTypefaceThatDrawsText)
{
    AppLookAndFeel lf;
    // Installs lf as the default look-and-feel until the test ends, so the label below draws with
    // it.
    ScopedDefaultLookAndFeel installed (lf);

    EXPECT_TRUE (lf.getUserInterfaceFaceName().isNotEmpty());
    EXPECT_NE (lf.getUserInterfaceFaceName(), juce::Font::getDefaultSansSerifFontName());

    // A default Font must resolve to the interface face, so the look-and-feel maps fonts onto it.
    auto typeface = lf.getTypefaceForFont (juce::Font());
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), lf.getUserInterfaceFaceName());

    juce::Label label ({}, "Recording 01");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setSize (200, 30);

    // White text on a transparent 200 x 30 image; more than 50 touched pixels means glyphs were
    // drawn.
    const auto ink = measureInk (renderComponent (label));
    EXPECT_GT (ink.pixels, 50) << "a typeface without glyphs draws nothing";
}

TEST (AppLookAndFeel, DisabledLabelDrawsAtHalfAlpha)
{
    AppLookAndFeel lf;
    ScopedDefaultLookAndFeel installed (lf);

    juce::Label label ({}, "Take 7");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    // An outline in the same white as the text gives the render fully opaque pixels to measure.
    label.setColour (juce::Label::outlineColourId, juce::Colours::white);
    label.setSize (120, 30);

    const auto enabled = measureInk (renderComponent (label));
    label.setEnabled (false);
    const auto disabled = measureInk (renderComponent (label));

    // Enabled, the brightest pixel is fully opaque at 255; disabled, everything is drawn at half
    // alpha, so the brightest falls within 2 of 128 while the text still covers more than 50
    // pixels.
    EXPECT_EQ (enabled.maxAlpha, 255);
    EXPECT_NEAR (disabled.maxAlpha, 128, 2);
    EXPECT_GT (disabled.pixels, 50);
}

TEST (AppLookAndFeel, LabelOutlineHasRoundedCorners)
{
    AppLookAndFeel lf;
    ScopedDefaultLookAndFeel installed (lf);

    juce::Label label;
    label.setColour (juce::Label::outlineColourId, juce::Colours::white);
    label.setSize (60, 20);

    const auto image = renderComponent (label);
    // The rounded outline curves away from pixel (0, 0), leaving it below alpha 64, while (30, 0)
    // in the middle of the top edge is drawn.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 64) << "the corner is cut";
    EXPECT_GT (image.getPixelAt (30, 0).getAlpha(), 64) << "the edge is drawn";
}

TEST (AppLookAndFeel, FontsAreSizedInPointsExceptComboBoxes)
{
    AppLookAndFeel lf;
    ScopedDefaultLookAndFeel installed (lf);

    juce::ComboBox box;
    box.setSize (100, 30);
    // Combo box fonts follow the box's height rather than points: a 30-pixel box gives a height of
    // 16, a 10-pixel box 8.5.
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 16.0f);
    box.setSize (100, 10);
    EXPECT_FLOAT_EQ (lf.getComboBoxFont (box).getHeight(), 8.5f);

    juce::TextButton button;
    // Text button fonts are in points and grow with the button height: 20 gives 12 points, 40
    // gives 16.
    EXPECT_NEAR (lf.getTextButtonFont (button, 20).getHeightInPoints(), 12.0f, 0.01f);
    EXPECT_NEAR (lf.getTextButtonFont (button, 40).getHeightInPoints(), 16.0f, 0.01f);

    juce::Label label;
    label.setFont (juce::Font (15.0f));
    const auto labelFont = lf.getLabelFont (label);
    EXPECT_NEAR (labelFont.getHeightInPoints(), 15.0f, 0.01f);
    EXPECT_GT (labelFont.getHeight(), 15.0f) << "points are larger than the framework's heights";

    EXPECT_NEAR (lf.getPopupMenuFont().getHeightInPoints(), 14.0f, 0.01f);

    juce::Slider slider;
    const auto sliderFont = lf.getSliderPopupFont (slider);
    EXPECT_NEAR (sliderFont.getHeightInPoints(), 15.0f, 0.01f);
    EXPECT_TRUE (sliderFont.isBold());

    juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtTop);
    juce::TabBarButton tab ("Tab", bar);
    EXPECT_NEAR (lf.getTabButtonFont (tab, 30.0f).getHeightInPoints(), 18.0f, 0.01f);

    juce::SidePanel panel ("Panel", 200, true);
    EXPECT_NEAR (lf.getSidePanelTitleFont (panel).getHeightInPoints(), 18.0f, 0.01f);
}

TEST (AppLookAndFeel, ToggleButtonTickBoxFollowsItsHeight)
{
    // Records the rectangle drawTickBox receives instead of drawing, so the test can see where the
    // toggle places its box.
    struct TickRecorder : AppLookAndFeel
    {
        void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h,
                          bool, bool, bool, bool) override
        {
            box = { x, y, w, h };
        }

        juce::Rectangle<float> box;
    };

    TickRecorder lf;
    juce::ToggleButton toggle ("Loop");
    toggle.setSize (120, 40);
    toggle.setLookAndFeel (&lf);

    renderComponent (toggle);
    // For a 40-pixel toggle the box is 16.5 square, 4 pixels in from the left and centred
    // vertically at (40 - 16.5) / 2 = 11.75.
    EXPECT_FLOAT_EQ (lf.box.getX(), 4.0f);
    EXPECT_FLOAT_EQ (lf.box.getWidth(), 16.5f);
    EXPECT_FLOAT_EQ (lf.box.getHeight(), 16.5f);
    EXPECT_FLOAT_EQ (lf.box.getY(), (40.0f - 16.5f) / 2.0f);

    toggle.setLookAndFeel (nullptr);
}

TEST (AppLookAndFeel, TextEditorIsRoundedExceptInsideAnAlertWindow)
{
    AppLookAndFeel lf;
    const auto background = juce::Colours::red;
    const auto outline = juce::Colours::blue;

    // Paints only the background and outline through lf, in red and blue so the two can be told
    // apart, into a transparent 80 x 24 image.
    auto paintEditor = [&] (juce::TextEditor& editor)
    {
        editor.setColour (juce::TextEditor::backgroundColourId, background);
        editor.setColour (juce::TextEditor::outlineColourId, outline);
        juce::Image image (juce::Image::ARGB, 80, 24, true);
        juce::Graphics g (image);
        lf.fillTextEditorBackground (g, 80, 24, editor);
        lf.drawTextEditorOutline (g, 80, 24, editor);
        return image;
    };

    juce::TextEditor plain;
    const auto rounded = paintEditor (plain);
    // A plain editor is a rounded box: the corner is mostly transparent, the centre is background
    // and the middle of the top row is outline.
    EXPECT_LT (rounded.getPixelAt (0, 0).getAlpha(), 128) << "corner cut away";
    EXPECT_EQ (rounded.getPixelAt (40, 12), background);
    EXPECT_EQ (rounded.getPixelAt (40, 0), outline) << "rounded outline along the top";

    plain.setEnabled (false);
    // Once the editor is disabled the outline is not drawn, so the top row shows background.
    EXPECT_EQ (paintEditor (plain).getPixelAt (40, 0), background) << "a disabled editor has no outline";

    // Only the alert-window half needs a display; the checks above run without one.
    WAVORIUM_REQUIRE_DISPLAY();
    juce::AlertWindow alert ("Rename", "New name", juce::MessageBoxIconType::NoIcon);
    alert.addTextEditor ("name", "Take 1");
    auto* inAlert = alert.getTextEditor ("name");
    ASSERT_NE (inAlert, nullptr);

    // Inside an alert window the editor is square and has only a line along the bottom row, 23,
    // with row 22 still background.
    const auto square = paintEditor (*inAlert);
    EXPECT_EQ (square.getPixelAt (0, 0), background) << "square corners";
    EXPECT_EQ (square.getPixelAt (40, 0), background) << "no outline";
    EXPECT_EQ (square.getPixelAt (40, 23), outline) << "one line along the bottom";
    EXPECT_EQ (square.getPixelAt (40, 22), background);
}

TEST (AppLookAndFeel, TooltipTextIsBalancedWithinFourHundredPixels)
{
    const auto shortLayout = AppLookAndFeel::layoutTooltipText ("Play", juce::Colours::black);
    EXPECT_EQ (shortLayout.getNumLines(), 1);

    // Four repeats of a long sentence must wrap onto several lines, none of them wider than 400
    // pixels.
    const auto longText = juce::String::repeatedString ("Plays the selection from the cursor to its end and then stops. ", 4);
    const auto longLayout = AppLookAndFeel::layoutTooltipText (longText, juce::Colours::black);
    EXPECT_GT (longLayout.getNumLines(), 1);
    EXPECT_LE (longLayout.getWidth(), 400.0f);
}
