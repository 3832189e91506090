// A text field's caret blinks only while its field has the keyboard focus: one given a text by the
// program and never focused, or one the focus left, keeps no timer running.

#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
/** The caret, somewhere inside the field. */
juce::CaretComponent* caretOf (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        if (auto* caret = dynamic_cast<juce::CaretComponent*> (child))
            return caret;

        if (auto* caret = caretOf (*child))
            return caret;
    }

    return nullptr;
}

/** Whether the caret's blink timer runs (the caret keeps its timer base to itself). */
bool blinks (juce::TextEditor& editor)
{
    auto* caret = caretOf (editor);
    return caret != nullptr && ((juce::Timer*) caret)->isTimerRunning();
}
} // namespace

TEST (TextCaretIdle, OnlyTheFocusedFieldsCaretBlinks)
{
    WAVORIUM_REQUIRE_DISPLAY();

    juce::TextEditor first, second, neverFocused;
    juce::Component window;

    for (auto* editor : { &first, &second, &neverFocused })
        window.addAndMakeVisible (editor);

    first.setBounds (0, 0, 200, 24);
    second.setBounds (0, 30, 200, 24);
    neverFocused.setBounds (0, 60, 200, 24);
    ASSERT_TRUE (testing_support::showInFront (window, { 60, 60, 200, 90 }));

    neverFocused.setText ("take00");
    ASSERT_NE (caretOf (neverFocused), nullptr);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! blinks (neverFocused); })) << "a field given a text but never focused";

    first.grabKeyboardFocus();
    ASSERT_TRUE (first.hasKeyboardFocus (false));
    first.setText ("take01");
    bool shown = false, hidden = false;
    EXPECT_TRUE (testing_support::pumpUntil ([&]
    {
        shown = shown || caretOf (first)->isVisible();
        hidden = hidden || ! caretOf (first)->isVisible();
        return shown && hidden;
    })) << "the focused field's caret blinks";

    second.grabKeyboardFocus();
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! blinks (first); })) << "the focus left the first field";
    EXPECT_FALSE (caretOf (first)->isVisible());
    EXPECT_TRUE (blinks (second));

    first.grabKeyboardFocus();
    EXPECT_TRUE (blinks (first)) << "the focus came back";
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return ! blinks (second); }));
    EXPECT_FALSE (blinks (neverFocused));
}
