/*
 * Renders the two header panes into images and checks their colours and layout under the app's
 * colour schemes, using an AppRig for the shared context and look and feel. render paints a
 * component and its children into a transparent image. countNear counts pixels that are opaque
 * enough and within 15 of a colour on each channel, so antialiased edges do not upset the counts.
 * Of the four schemes tried, only scheme 3 is expected to be light.
 */
#include "app/AppCommands.h"
#include "app/LogoHeaderPane.h"
#include "app/MenuHeaderPane.h"
#include "support/AppRig.h"

namespace
{
juce::Image render (juce::Component& component)
{
    // The image starts transparent and the size of the component, so pixels that are never painted
    // have alpha 0 and are never counted.
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

/** How many visible pixels (a disabled icon is drawn faded) are close to the colour. */
int countNear (const juce::Image& image, juce::Colour colour)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto p = image.getPixelAt (x, y);
            // Pixels with alpha of 64 or less are skipped. Each colour channel must lie within 15
            // of the target.
            if (p.getAlpha() > 64 && std::abs (p.getRed() - colour.getRed()) < 16 && std::abs (p.getGreen() - colour.getGreen()) < 16
                && std::abs (p.getBlue() - colour.getBlue()) < 16)
                ++count;
        }

    return count;
}
} // namespace

TEST (LogoHeaderPane, DrawsBlackOnWhiteInALightSchemeAndWhiteOnBlackInADarkOne)
{
    testing_support::AppRig rig;

    struct Case
    {
        int scheme;
        juce::Colour ground, ink;
    };

    const Case cases[] = {
        { 3, juce::Colours::white, juce::Colours::black },
        { 0, juce::Colours::black, juce::Colours::white },
        { 1, juce::Colours::black, juce::Colours::white },
        { 2, juce::Colours::black, juce::Colours::white },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.scheme);
        // The scheme is set on the shared look and feel. lookAndFeelChanged is then called by hand
        // so that the new pane reads it.
        rig.context->lookAndFeel.setColourScheme (c.scheme);
        LogoHeaderPane logo;
        logo.setSize (200, 32);
        logo.lookAndFeelChanged();
        EXPECT_EQ (logo.isDarkScheme(), c.scheme != 3);
        // On a pane 32 high the logo is 32 wide.
        EXPECT_EQ (logo.getLogoWidth(), 32) << "a square logo";

        auto image = render (logo);
        // The pixel at (0, 0) must be the bare ground colour.
        EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), c.ground.getARGB()) << "the ground at the left";
        const int ink = countNear (image, c.ink);
        EXPECT_GT (ink, 100) << "the logo is drawn in the ink colour";
        // The ink covers fewer pixels than the whole 32 by 32 area, so the logo is not drawn as a
        // filled square.
        EXPECT_LT (ink, 32 * 32);
    }
}

TEST (LogoHeaderPane, ALogoThatDoesNotParseOrHasNoHeightDrawsNothing)
{
    testing_support::AppRig rig;
    rig.context->lookAndFeel.setColourScheme (3);

    // The viewBox of "flat" has a height of 0, and "broken" does not parse at all.
    const juce::String flat = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 0\">"
                              "<path d=\"M0 10h100\" fill=\"#000000\"/></svg>";
    const juce::String broken = "not an image";

    for (auto* text : { &flat, &broken })
    {
        // The text is passed as raw bytes together with their UTF-8 byte count.
        LogoHeaderPane logo (text->toRawUTF8(), (size_t) text->getNumBytesAsUTF8());
        logo.setSize (200, 32);
        logo.lookAndFeelChanged();
        EXPECT_EQ (logo.getLogoWidth(), 0);
        // All 200 by 32 pixels are white: the ground is painted and no logo is drawn over it.
        EXPECT_EQ (countNear (render (logo), juce::Colours::white), 200 * 32);
    }
}

TEST (MenuHeaderPane, IconsFollowTheSchemeAndButtonsTriggerTheirCommands)
{
    testing_support::AppRig rig;
    rig.context->lookAndFeel.setColourScheme (3);

    // The second argument chooses whether the menu button is shown next to the add button.
    MenuHeaderPane both (rig.context.get(), true);
    both.setSize (200, 32);
    // The buttons are 28 square and inset by 2. The add button follows the menu button at 2 + 28 +
    // 2 = 32.
    EXPECT_EQ (both.getMenuButton().getBounds(), juce::Rectangle<int> (2, 2, 28, 28));
    EXPECT_EQ (both.getAddButton().getBounds(), juce::Rectangle<int> (32, 2, 28, 28));
    EXPECT_EQ (both.getMenuButton().getCommandID(), AppCommandIDs::showMenu);
    EXPECT_EQ (both.getAddButton().getCommandID(), AppCommandIDs::setupLibrary);

    MenuHeaderPane addOnly (rig.context.get(), false);
    addOnly.setSize (200, 32);
    EXPECT_EQ (addOnly.getMenuButton().getParentComponent(), nullptr);
    EXPECT_EQ (addOnly.getAddButton().getBounds(), juce::Rectangle<int> (2, 2, 28, 28));

    // Narrower than high: square buttons as wide as the pane allows.
    addOnly.setSize (20, 32);
    // In a pane 20 wide, the button is 20 - 2 - 2 = 16 wide and keeps its height of 28.
    EXPECT_EQ (addOnly.getAddButton().getBounds(), juce::Rectangle<int> (2, 2, 16, 28));

    // The icon is drawn in the scheme's button text colour, over a ground that has none of it.
    auto inkOfIcon = [] (MenuHeaderPane& pane, juce::Colour ink)
    {
        return countNear (render (pane.getAddButton()), ink);
    };

    addOnly.setSize (200, 32);
    const auto light = rig.context->lookAndFeel.findColour (juce::TextButton::textColourOffId);
    EXPECT_GT (inkOfIcon (addOnly, light), 100);

    rig.context->lookAndFeel.setColourScheme (0);
    // This passes the scheme change down to the buttons so their icons are drawn again.
    addOnly.sendLookAndFeelChange();
    const auto dark = rig.context->lookAndFeel.findColour (juce::TextButton::textColourOffId);
    ASSERT_NE (dark.getARGB(), light.getARGB());
    EXPECT_GT (inkOfIcon (addOnly, dark), 100) << "a scheme change recolours the icons";
    // Fewer than 10 pixels are left in the old colour, so the whole icon was recoloured.
    EXPECT_LT (inkOfIcon (addOnly, light), 10);
}
