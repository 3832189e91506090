/*
 * Tests WCLToolbarItemFactory: the ids it offers, its default set for each kind, and the toolbar
 * buttons it creates. Each button carries the command of its own id, follows that command's
 * enabled and ticked state, and draws its icon in the look-and-feel's button text colour. The
 * helpers build a throwaway factory per call, force a button into its normal or on state, and
 * paint the shown drawable into a transparent image. countPixels then tallies the fully opaque
 * pixels by colour.
 */
#include "editor/WCLToolbarItemFactory.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// start is passed in so a test can see what an unknown kind does with contents already there. For
// kinds 3 and -1, the expected {99} is just the prefilled value left untouched.
juce::Array<int> defaultSet (juce::LookAndFeel& lf, int kind, juce::Array<int> start = {})
{
    WCLToolbarItemFactory factory (lf, nullptr, kind);
    factory.getDefaultItemSet (start);
    return start;
}

std::unique_ptr<juce::ToolbarButton> makeButton (juce::LookAndFeel& lf, juce::ApplicationCommandManager* manager, int id)
{
    WCLToolbarItemFactory factory (lf, manager, 0);
    // The dynamic_cast turns anything that is not a ToolbarButton into null, so callers can check
    // the result against nullptr.
    return std::unique_ptr<juce::ToolbarButton> (dynamic_cast<juce::ToolbarButton*> (factory.createItem (id)));
}

/** The image the button shows for a toggle state (its one drawable child). */
juce::Drawable* shownIcon (juce::ToolbarButton& button, bool on)
{
    // Setting the opposite state first forces a real change, so the button swaps in the drawable
    // for on whatever state it held before.
    button.setToggleState (! on, juce::dontSendNotification);
    button.setToggleState (on, juce::dontSendNotification);

    // The first Drawable child is taken as the image the button currently shows.
    for (auto* child : button.getChildren())
        if (auto* drawable = dynamic_cast<juce::Drawable*> (child))
            return drawable;

    return nullptr;
}

/** Paints the button's normal or "on" image large into a transparent image. */
juce::Image paintIcon (juce::ToolbarButton& button, bool on)
{
    auto* drawable = shownIcon (button, on);
    // The image starts cleared to transparent, so any pixel with alpha 255 afterwards was painted
    // by the icon.
    juce::Image image (juce::Image::ARGB, 96, 96, true);
    juce::Graphics g (image);
    drawable->drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
    return image;
}

struct PixelCounts
{
    int opaqueBlack = 0, drawn = 0, onColour = 0, colourMatches = 0;
};

PixelCounts countPixels (const juce::Image& image, juce::Colour colour)
{
    PixelCounts counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            // Only fully opaque pixels are counted, so anti-aliased edges blended with the
            // transparent background never count toward a colour.
            if (p.getAlpha() == 255)
            {
                ++counts.drawn;
                counts.opaqueBlack += p.getRed() == 0 && p.getGreen() == 0 && p.getBlue() == 0 ? 1 : 0;
                counts.onColour += p.withAlpha ((juce::uint8) 255) == juce::Colour (0xff00c080) ? 1 : 0;
                counts.colourMatches += p == colour ? 1 : 0;
            }
        }

    return counts;
}
} // namespace

TEST (WCLToolbarItemFactory, IdsAndDefaultSetsByKind)
{
    juce::LookAndFeel_V4 lf;
    constexpr int spacer = juce::ToolbarItemFactory::spacerId, bar = juce::ToolbarItemFactory::separatorBarId;
    // Every kind must report this same full list; only the default set depends on the kind.
    const juce::Array<int> all { spacer, bar, 37, 38, 39, 19, 20, 21, 22, 8, 9, 10, 11, 23, 24, 25, 26, 27, 28,
                                 33, 34, 35, 36, 40 };

    // Kinds 0 to 2 each have their own default set. Kinds 3 and -1 add nothing, so the prefilled
    // {99} comes back unchanged.
    const struct { int kind; juce::Array<int> expected; } cases[] = {
        { 0, { spacer, 33, 35, 34, 36, bar, 37, 38, 39, bar, 19, 20, spacer, 21, 22, spacer } },
        { 1, { 8, 9, 10, 11 } },
        { 2, { spacer, 23, 24, 25, spacer, 28, bar, 40 } },
        { 3, { 99 } },
        { -1, { 99 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.kind);
        WCLToolbarItemFactory factory (lf, nullptr, c.kind);
        juce::Array<int> ids;
        factory.getAllToolbarItemIds (ids);
        EXPECT_EQ (ids, all);
        EXPECT_EQ (defaultSet (lf, c.kind, c.kind >= 0 && c.kind <= 2 ? juce::Array<int>() : juce::Array<int> { 99 }),
                   c.expected);
    }
}

TEST (WCLToolbarItemFactory, CreatesButtonsForTableIdsOnlyBoundToTheirCommands)
{
    juce::LookAndFeel_V4 lf;
    juce::ApplicationCommandManager manager;
    WCLToolbarItemFactory factory (lf, &manager, 1);

    // hasOnImage marks ids 35 to 39, whose buttons show a different drawable when toggled on.
    const struct { int id; const char* name; bool hasOnImage; } rows[] = {
        { 8, "cut", false }, { 9, "copy", false }, { 10, "paste", false }, { 11, "delete", false },
        { 19, "save", false }, { 20, "save as", false }, { 21, "undo", false }, { 22, "redo", false },
        { 23, "pick", false }, { 24, "mute", false }, { 25, "tctrim", false }, { 26, "fadein", false },
        { 27, "fadeout", false }, { 28, "normalize", false }, { 33, "rewind", false }, { 34, "goto end", false },
        { 35, "play/stop", true }, { 36, "loop", true }, { 37, "inactive", true }, { 38, "click to load", true },
        { 39, "click to play", true }, { 40, "mixer", false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.id);
        std::unique_ptr<juce::ToolbarItemComponent> item (factory.createItem (row.id));
        auto* button = dynamic_cast<juce::ToolbarButton*> (item.get());
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getItemId(), row.id);
        EXPECT_EQ (button->getButtonText(), row.name);
        // The command id equals the item id, so clicking a toolbar item invokes the command of the
        // same number.
        EXPECT_EQ (button->getCommandID(), row.id);
        auto* normalImage = shownIcon (*button, false);
        ASSERT_NE (normalImage, nullptr);
        EXPECT_EQ (shownIcon (*button, true) != normalImage, row.hasOnImage);
    }

    // Ids in the gaps of the table, below it, above it, and JUCE's separator and spacer ids all
    // give no item from this factory.
    for (int id : { 12, -1, -2, 0, 7, 29, 41 })
    {
        SCOPED_TRACE (id);
        std::unique_ptr<juce::ToolbarItemComponent> item (factory.createItem (id));
        EXPECT_EQ (item, nullptr);
    }
}

TEST (WCLToolbarItemFactory, ButtonsFollowTheirCommands)
{
    /** Answers "cut" (8), disabled or enabled, and "play/stop" (35), ticked or not. */
    struct Target : public juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.addArray ({ 8, 35 }); }
        // Both commands report the same active and ticked flags, so one change of these fields
        // flips cut's enabled state and play's toggle together.
        void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo (id == 8 ? "Cut" : "Play/Stop", id == 8 ? "cut" : "play/stop", "Edit", 0);
            info.setActive (active);
            info.setTicked (ticked);
        }
        bool perform (const InvocationInfo& info) override { performed.add (info.commandID); return true; }

        bool active = true, ticked = false;
        juce::Array<int> performed;
    } target;

    juce::LookAndFeel_V4 lf;
    juce::ApplicationCommandManager manager;
    // Registering the target's commands and making it the first target lets the buttons for 8 and
    // 35 find their status. 26 is never registered, so its button stays disabled.
    manager.registerAllCommandsForTarget (&target);
    manager.setFirstCommandTarget (&target);

    auto cut = makeButton (lf, &manager, 8);
    auto play = makeButton (lf, &manager, 35);
    auto fadeIn = makeButton (lf, &manager, 26);
    ASSERT_TRUE (cut != nullptr && play != nullptr && fadeIn != nullptr);
    EXPECT_TRUE (cut->getTooltip().startsWith ("cut")) << cut->getTooltip();
    EXPECT_TRUE (cut->isEnabled());
    EXPECT_FALSE (play->getToggleState());
    EXPECT_FALSE (fadeIn->isEnabled()) << "no target answers an unregistered command";

    target.active = false;
    target.ticked = true;
    // The manager passes status changes on to the buttons later, so the test pumps the message
    // loop until they catch up.
    manager.commandStatusChanged();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! cut->isEnabled() && play->getToggleState(); }));

    target.active = true;
    manager.commandStatusChanged();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return cut->isEnabled(); }));
    cut->triggerClick();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return target.performed.contains (8); }));
    manager.setFirstCommandTarget (nullptr);
}

TEST (WCLToolbarItemFactory, IconsTakeTheButtonTextColourAndOnOutlinesStayGreen)
{
    const auto light = juce::Colour (0xffe0e0d0);
    juce::LookAndFeel_V4 lf;
    // A light text colour lets the test tell icon strokes drawn in that colour apart from any
    // black drawn by default.
    lf.setColour (juce::TextButton::textColourOffId, light);

    for (int id : { 8, 9, 10, 11, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 33, 34, 35, 36, 37, 38, 39, 40 })
    {
        SCOPED_TRACE (id);
        auto button = makeButton (lf, nullptr, id);
        ASSERT_NE (button, nullptr);

        const auto normal = countPixels (paintIcon (*button, false), light);
        EXPECT_EQ (normal.opaqueBlack, 0);
        EXPECT_GT (normal.colourMatches, 20) << "the icon is drawn in the button text colour";

        // Ids 35 to 39 also have an on image: its outline must be the fixed green, and only 35
        // fills a shape in the text colour.
        if (id >= 35 && id <= 39)
        {
            const auto on = countPixels (paintIcon (*button, true), light);
            EXPECT_EQ (on.opaqueBlack, 0);
            EXPECT_GT (on.onColour, 20) << "on outlines stay #00c080";
            EXPECT_EQ (on.colourMatches > 20, id == 35) << "only the stop square is filled, in the text colour";
        }
    }
}

TEST (WCLToolbarItemFactory, BlackButtonTextLeavesTheIconsBlack)
{
    juce::LookAndFeel_V4 lf;
    // With black text the icons must still be drawn, so here opaque black pixels are required
    // instead of forbidden.
    lf.setColour (juce::TextButton::textColourOffId, juce::Colour (0xff000000));

    for (int id : { 8, 35 })
    {
        SCOPED_TRACE (id);
        auto button = makeButton (lf, nullptr, id);
        ASSERT_NE (button, nullptr);
        EXPECT_GT (countPixels (paintIcon (*button, false), juce::Colours::black).opaqueBlack, 20);
    }

    auto play = makeButton (lf, nullptr, 35);
    const auto on = countPixels (paintIcon (*play, true), juce::Colours::black);
    // In the on image the stop square follows the black text colour, while the outline still keeps
    // its green.
    EXPECT_GT (on.opaqueBlack, 20) << "the stop square stays black";
    EXPECT_GT (on.onColour, 20);
}
