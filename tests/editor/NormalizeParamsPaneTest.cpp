/*
 * Tests a pane that picks a normalization level in decibels or percent and keeps it in a
 * juce::PropertySet under "Normalization" as "level,flag", where the level is a linear gain and
 * the flag is 1 for percent. The pane is checked on its own and inside the modal dialog that
 * showNormalizeDialog builds, whose end callback reports a result and the pane. The level reaches
 * the settings only when Normalize is pressed. Clicks arrive through the message loop, so each
 * check pumps the loop until the expected state appears.
 */
#include "editor/NormalizeParamsPane.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <cmath>

namespace
{
// Records what the dialog's end callback received; -1 marks values never set, so a missing call is
// told apart from a zero result.
struct DialogEnd
{
    int calls = 0;
    int result = -1;
    bool paneAlive = false;
    float level = -1.0f;
};

// The lambda keeps a reference to end, so the DialogEnd must outlive the dialog; each test keeps
// it until the dialog is gone.
std::function<void (int, NormalizeParamsPane*)> recordInto (DialogEnd& end)
{
    return [&end] (int result, NormalizeParamsPane* pane)
    {
        ++end.calls;
        end.result = result;
        end.paneAlive = pane != nullptr;
        // The level is read inside the callback, while the pane still exists, because the dialog
        // is deleted by the time the test looks.
        end.level = pane != nullptr ? pane->getLevel() : -1.0f;
    };
}

NormalizeParamsPane* paneOf (juce::DialogWindow* window)
{
    // Yields null both for a missing window and for content that is not this pane, so the
    // ASSERT_NE checks catch either case.
    return window != nullptr ? dynamic_cast<NormalizeParamsPane*> (window->getContentComponent()) : nullptr;
}
} // namespace

TEST (NormalizeParamsPane, FirstUseIsMinusThreeDecibelsAndNormalizeStoresIt)
{
    juce::PropertySet settings;
    NormalizeParamsPane pane (settings);

    EXPECT_EQ (pane.getWidth(), 400);
    EXPECT_EQ (pane.getHeight(), 136);
    EXPECT_FALSE (pane.isPercentMode());
    EXPECT_TRUE (pane.getDecibelToggle().getToggleState());
    EXPECT_EQ (pane.getLabel().getText(), "Normalize to (dB)");
    // -3 dB is a linear gain of 10^(-3/20) ≈ 0.7079458, which the stored text rounds to
    // "0.707946", with flag 0 for decibels.
    EXPECT_DOUBLE_EQ (pane.getSlider().getValue(), -3.0);
    EXPECT_EQ (pane.getSlider().getMinimum(), -60.0);
    EXPECT_EQ (pane.getSlider().getMaximum(), 0.0);

    pane.getNormalizeButton().triggerClick();
    // triggerClick posts the click, so the setting appears only after the message loop has run.
    testing_support::pumpUntil ([&] { return settings.containsKey ("Normalization"); }, 2000);
    EXPECT_EQ (settings.getValue ("Normalization"), "0.707946,0");
    EXPECT_FLOAT_EQ (pane.getLevel(), 0.7079458f);
}

TEST (NormalizeParamsPane, SwitchingUnitsNeverChangesTheLevel)
{
    juce::PropertySet settings;
    NormalizeParamsPane pane (settings);
    const auto level = pane.getLevel();

    pane.setPercentMode (true);
    EXPECT_EQ (pane.getLabel().getText(), "Normalize to (%)");
    // The same gain in percent is 0.7079458 × 100 ≈ 70.8, and switching back gives exactly -3 dB,
    // so each unit's display is derived from the one kept level.
    EXPECT_NEAR (pane.getSlider().getValue(), 70.8, 1e-9);
    EXPECT_EQ (pane.getSlider().getMaximum(), 100.0);
    pane.setPercentMode (false);
    EXPECT_DOUBLE_EQ (pane.getSlider().getValue(), -3.0);

    // The last pass has i = 99, which is odd, so the loop leaves the pane in decibels.
    for (int i = 0; i < 100; ++i)
        pane.setPercentMode (i % 2 == 0);

    EXPECT_FALSE (pane.isPercentMode());
    EXPECT_DOUBLE_EQ (pane.getSlider().getValue(), -3.0);
    EXPECT_FLOAT_EQ (pane.getLevel(), level);

    pane.getNormalizeButton().triggerClick();
    testing_support::pumpUntil ([&] { return settings.containsKey ("Normalization"); }, 2000);
    EXPECT_EQ (settings.getValue ("Normalization"), "0.707946,0");
}

TEST (NormalizeParamsPane, PercentIsStoredAndReopensInPercent)
{
    juce::PropertySet settings;

    {
        NormalizeParamsPane pane (settings);
        pane.getPercentToggle().triggerClick();
        testing_support::pumpUntil ([&] { return pane.isPercentMode(); }, 2000);
        ASSERT_TRUE (pane.isPercentMode());
        // In percent mode the gain is the slider value divided by 100, so 50 gives 0.5, stored as
        // "0.5,1".
        pane.getSlider().setValue (50.0);
        EXPECT_FLOAT_EQ (pane.getLevel(), 0.5f);
        pane.getNormalizeButton().triggerClick();
        testing_support::pumpUntil ([&] { return settings.containsKey ("Normalization"); }, 2000);
    }

    EXPECT_EQ (settings.getValue ("Normalization"), "0.5,1");

    NormalizeParamsPane again (settings);
    EXPECT_TRUE (again.isPercentMode());
    EXPECT_TRUE (again.getPercentToggle().getToggleState());
    EXPECT_FALSE (again.getDecibelToggle().getToggleState());
    EXPECT_DOUBLE_EQ (again.getSlider().getValue(), 50.0);
    EXPECT_FLOAT_EQ (again.getLevel(), 0.5f);
}

TEST (NormalizeParamsPane, StoredSettingsTable)
{
    // One or three parts fall back to the -3 dB default. "0.25,0" is about -12.04 dB but shows
    // -12.0 and yields 0.2511886, the gain of -12 dB, so the level follows the shown slider value.
    // Gains above 1 clamp to 0 dB, and anything at or below the -60 dB minimum yields 0.
    const struct { const char* stored; bool percent; double shown; float level; } cases[] = {
        { "", false, -3.0, 0.7079458f },
        { "0.5", false, -3.0, 0.7079458f },            // one part
        { "0.5,1,2", false, -3.0, 0.7079458f },        // three parts
        { "0.25,0", false, -12.0, 0.2511886f },
        { "1,1", true, 100.0, 1.0f },
        { "2,0", false, 0.0, 1.0f },                   // above full scale: clamped by the slider
        { "0,0", false, -60.0, 0.0f },                 // silence
        { "0.0001,0", false, -60.0, 0.0f },            // below -60 dB
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        juce::PropertySet settings;

        // An empty entry in the table means nothing is stored at all.
        if (*c.stored != 0)
            settings.setValue ("Normalization", c.stored);

        NormalizeParamsPane pane (settings);
        EXPECT_EQ (pane.isPercentMode(), c.percent);
        EXPECT_NEAR (pane.getSlider().getValue(), c.shown, 1e-9);
        EXPECT_NEAR (pane.getLevel(), c.level, 1e-6);
    }
}

TEST (NormalizeParamsPane, LayoutFillsTheDefaultSize)
{
    juce::PropertySet settings;
    NormalizeParamsPane pane (settings);

    // Margins are 16 pixels: the slider and Cancel end at 400 − 16 = 384, Normalize sits 8 pixels
    // left of Cancel, and the button row ends at 136 − 16 = 120.
    EXPECT_EQ (pane.getLabel().getBounds(), juce::Rectangle<int> (16, 16, 128, 24));
    EXPECT_EQ (pane.getSlider().getBounds(), juce::Rectangle<int> (144, 16, 240, 24));
    EXPECT_EQ (pane.getPercentToggle().getBounds(), juce::Rectangle<int> (16, 40, 128, 24));
    EXPECT_EQ (pane.getDecibelToggle().getBounds(), juce::Rectangle<int> (16, 64, 128, 24));
    EXPECT_EQ (pane.getCancelButton().getBounds(), juce::Rectangle<int> (304, 96, 80, 24));
    EXPECT_EQ (pane.getNormalizeButton().getBounds(), juce::Rectangle<int> (216, 96, 80, 24));

    // A size smaller than the margins must not give any child a negative width.
    pane.setSize (20, 20);   // nothing negative
    EXPECT_GE (pane.getSlider().getWidth(), 0);
    EXPECT_GE (pane.getNormalizeButton().getWidth(), 0);
}

TEST (NormalizeParamsPane, DialogEndsWithZeroOnCancelEscapeAndCloseLeavingTheSetting)
{
    WAVORIUM_REQUIRE_DISPLAY();

    enum class How { cancel, escape, closeButton };

    for (auto how : { How::cancel, How::escape, How::closeButton })
    {
        SCOPED_TRACE ((int) how);
        juce::PropertySet settings;
        settings.setValue ("Normalization", "0.5,1");
        juce::Component anchor;
        anchor.setBounds (100, 100, 600, 400);
        DialogEnd end;

        auto dialog = showNormalizeDialog (settings, &anchor, recordInto (end));
        ASSERT_NE (dialog, nullptr);
        EXPECT_EQ (dialog->getName(), "Normalize");
        EXPECT_TRUE (dialog->isCurrentlyModal());
        EXPECT_TRUE (dialog->isUsingNativeTitleBar());
        EXPECT_FALSE (dialog->isResizable());
        ASSERT_NE (paneOf (dialog), nullptr);
        // Moving the slider before dismissing, then finding "0.5,1" unchanged, shows that a
        // dismissal stores nothing.
        paneOf (dialog)->getSlider().setValue (20.0);

        switch (how)
        {
            case How::cancel:      paneOf (dialog)->getCancelButton().triggerClick(); break;
            case How::escape:      static_cast<juce::Component*> (dialog.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
            case How::closeButton: dialog->closeButtonPressed(); break;
        }

        // Waits for both the callback and the window's deletion; end.paneAlive then shows the pane
        // was still passed in.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return end.calls > 0 && dialog == nullptr; }));
        EXPECT_EQ (end.calls, 1);
        EXPECT_EQ (end.result, 0);
        EXPECT_TRUE (end.paneAlive);
        EXPECT_EQ (settings.getValue ("Normalization"), "0.5,1");
    }
}

TEST (NormalizeParamsPane, ReturnThroughTheWindowNormalizes)
{
    WAVORIUM_REQUIRE_DISPLAY();
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    juce::PropertySet settings;
    DialogEnd end;
    auto dialog = showNormalizeDialog (settings, nullptr, recordInto (end));
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return dialog->getPeer() != nullptr && dialog->isShowing(); }));
    testing_support::pumpFor (100);

    // A real key press, sent to the dialog's own window so other windows on the server are not disturbed.
    const auto windowId = juce::String ((juce::uint64) (juce::pointer_sized_uint) dialog->getWindowHandle());
    const auto pressed = testing_support::runProgram ({ testing_support::findProgram ("xdotool"), "key", "--window",
                                                        windowId, "Return" });
    ASSERT_TRUE (pressed.started);
    EXPECT_EQ (pressed.exitCode, 0) << pressed.output;

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return end.calls > 0 && dialog == nullptr; }));
    EXPECT_EQ (end.result, 1);
    EXPECT_TRUE (end.paneAlive);
    // No setting was stored, so Return normalizes to the -3 dB default and stores it.
    EXPECT_FLOAT_EQ (end.level, 0.7079458f);
    EXPECT_EQ (settings.getValue ("Normalization"), "0.707946,0");
}

TEST (NormalizeParamsPane, CloseDialogWithoutAWindowDoesNothing)
{
    juce::PropertySet settings;
    NormalizeParamsPane pane (settings);
    // With no enclosing dialog, neither closeDialog nor Cancel stores the level.
    pane.closeDialog (1);
    pane.getCancelButton().triggerClick();
    testing_support::pumpFor (50);
    EXPECT_FALSE (settings.containsKey ("Normalization"));
}
