/*
 * Checks the small path helpers against what the framework does with the same text, then drives
 * the inline rename label through a real window. fileNameOfPath must agree with
 * juce::File::getFileName for absolute paths. Each fileDragUri must decode back to the exact full
 * path by the steps the framework's X11 drop side uses. The label tests put a label on a row,
 * close it in one of four ways and pump the message loop, checking that the completion runs once
 * and that the label then deletes itself. These tests need a display. The last test replays a late
 * return of window focus through the peer and checks that typed keys still reach the editor.
 */
#include "app/FileDragUri.h"
#include "app/FileNameOfPath.h"
#include "app/InlineRenameLabel.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"
#include "app/FolderChild.h"

#include <gtest/gtest.h>

TEST (FileNameOfPath, GivesTheTextAfterTheLastSlashAsTheFrameworkDoes)
{
    // Trailing slashes are dropped before the name is taken, so "/data/Rec//" gives "Rec", while
    // "/" and "" give an empty name.
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        { "/data/Rec/take.wav",   "take.wav" },
        { "/data/Rec/a\\b.wav",   "a\\b.wav" },
        { "/data/Rec/",           "Rec" },
        { "/data/Rec//",          "Rec" },
        { "/data/~take.wav",      "~take.wav" },
        { "/data/Tak\xc3\xa9.wav", "Tak\xc3\xa9.wav" },
        { "take.wav",             "take.wav" },
        { "/",                    "" },
        { "",                     "" },
    };

    for (const auto& c : cases)
    {
        const juce::String path (juce::CharPointer_UTF8 (c.path));
        EXPECT_EQ (fileNameOfPath (path), juce::String (juce::CharPointer_UTF8 (c.name))) << c.path;

        // Only absolute paths longer than "/" are also compared with juce::File, which is built
        // from full paths. "take.wav", "/" and "" are checked against the table only.
        if (path.startsWithChar ('/') && path.length() > 1)
        {
            EXPECT_EQ (fileNameOfPath (path), juce::File (path).getFileName()) << c.path;
        }
    }
}

TEST (FileDragUri, NamesArriveUnchangedWhereTheFrameworkDecodesADrop)
{
    // Each name holds a character that URL escaping treats specially: a space, '#', '%', '+', '?',
    // '&', '=' or a backslash. "50%41.wav" would decode into other text if its '%' were left as it
    // is.
    const char* names[] = { "Take 1.wav", "Take #1.wav", "50%41.wav", "\xc3\xbc" "ber.wav", "a+b.wav",
                            "a\\b.wav", "~x.wav", "q?x&y=1.wav" };

    for (auto* name : names)
    {
        // folderChild joins the name literally, so "~x.wav" stays a child of the folder.
        const auto file = folderChild (juce::File ("/data/Rec"), juce::CharPointer_UTF8 (name));
        const auto uri = fileDragUri (file);
        EXPECT_TRUE (uri.startsWith ("file:///data/Rec/")) << uri;
        // The wildcard needs a scheme followed by "://", so the text given to receivers already
        // has the form of a URI.
        EXPECT_TRUE (uri.matchesWildcard ("?*://*", false)) << uri;   // sent to receivers as it is

        // What the framework's X11 drop side does with each line of a "text/uri-list".
        const auto escaped = uri.replace ("+", "%2B").replace ("file://", juce::String(), true);
        // '+' is replaced first so that removeEscapeChars cannot turn it into a space. The decoded
        // text must then equal the full path exactly, which holds only if every special character
        // was escaped.
        EXPECT_EQ (juce::URL::removeEscapeChars (escaped), file.getFullPathName()) << name;
    }

    const auto uris = fileDragUris ({ juce::File ("/a/x y.wav"), juce::File ("/a/z.wav") });
    // Files keep their order, and a space is sent as "%20".
    EXPECT_EQ (uris, juce::StringArray ({ "file:///a/x%20y.wav", "file:///a/z.wav" }));
}

//==============================================================================
namespace
{
// Of the four ways, only escapeKey is expected to hand back the old text.
enum class Close { returnKey, escapeKey, focusLoss, programmatic };

// Records how often the completion ran and the last text it was given.
struct LabelRun
{
    int calls = 0;
    juce::String text;
};

/** A window with a row to put the label on and another component to take the focus. */
struct RowWindow
{
    // "other" wants keyboard focus, so grabbing it takes the focus from the label's editor. The
    // window is put on the desktop so that it has a peer and focus can move.
    RowWindow()
    {
        window.setBounds (0, 0, 400, 60);
        row.setBounds (0, 0, 400, 20);
        other.setBounds (0, 30, 400, 20);
        other.setWantsKeyboardFocus (true);
        window.addAndMakeVisible (row);
        window.addAndMakeVisible (other);
        window.addToDesktop (0);
        window.setVisible (true);
    }

    juce::Component window, row, other;
};

// The two keys go straight to the editor. focusLoss moves the focus to "other". programmatic calls
// hideEditor with false, which keeps the typed text.
void closeLabel (InlineRenameLabel& label, juce::Component& other, Close how)
{
    auto* editor = label.getCurrentTextEditor();
    // An ASSERT inside this void helper returns from the helper only, not from the test.
    ASSERT_NE (editor, nullptr);

    switch (how)
    {
        case Close::returnKey:    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)); break;
        case Close::escapeKey:    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)); break;
        case Close::focusLoss:    other.grabKeyboardFocus(); break;
        case Close::programmatic: label.hideEditor (false); break;
    }
}
} // namespace

TEST (InlineRenameLabel, RunsItsCompletionOnceWithTheTypedOrOldTextAndGoesAway)
{
    struct Case { Close how; const char* expected; };
    const Case cases[] = {
        { Close::returnKey,    "new name" },
        { Close::escapeKey,    "old name" },
        { Close::focusLoss,    "new name" },
        { Close::programmatic, "new name" },
    };

    WAVORIUM_REQUIRE_DISPLAY();

    for (const auto& c : cases)
    {
        // Each case uses a fresh window, so every label starts on an empty row.
        RowWindow w;
        auto& row = w.row;
        LabelRun run;

        // The returned pointer becomes null once the label has deleted itself, which the test
        // checks after pumping.
        auto label = InlineRenameLabel::show (row, { 50, 0, 200, 20 }, "old name",
                                              [&run] (const juce::String& text) { ++run.calls; run.text = text; });
        ASSERT_NE (label.getComponent(), nullptr);
        EXPECT_EQ (label->getParentComponent(), &row);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (50, 0, 200, 20));
        EXPECT_TRUE (label->isBeingEdited());

        // The text is set without sending a change message, as if it had been typed.
        label->getCurrentTextEditor()->setText ("new name", false);
        closeLabel (*label, w.other, c.how);
        // The completion can arrive from the message loop, so the loop is pumped until it runs,
        // for at most 2000 ms.
        testing_support::pumpUntil ([&run] { return run.calls > 0; }, 2000);

        EXPECT_EQ (run.calls, 1) << (int) c.how;
        EXPECT_EQ (run.text, c.expected) << (int) c.how;
        EXPECT_EQ (row.getNumChildComponents(), 0);

        // Deletion can come after the callback. Pumping 20 ms more lets it happen, and the count
        // shows that deleting does not run the callback a second time.
        testing_support::pumpFor (20);
        EXPECT_EQ (label.getComponent(), nullptr) << (int) c.how;
        EXPECT_EQ (run.calls, 1);
    }
}

TEST (InlineRenameLabel, DismissedLabelRunsNothingAndGoesAway)
{
    WAVORIUM_REQUIRE_DISPLAY();
    RowWindow w;
    auto& row = w.row;
    int calls = 0;

    // A width of -5 comes out as 0, as the next line checks.
    auto label = InlineRenameLabel::show (row, { 0, 0, -5, 20 }, "old", [&calls] (const juce::String&) { ++calls; });
    EXPECT_EQ (label->getWidth(), 0);
    // A second dismiss must change nothing, and dismissing never runs the completion.
    label->dismiss();
    label->dismiss();

    EXPECT_EQ (row.getNumChildComponents(), 0);
    testing_support::pumpFor (20);
    EXPECT_EQ (label.getComponent(), nullptr);
    EXPECT_EQ (calls, 0);
}

TEST (InlineRenameLabel, KeepsTheKeysWhenTheWindowsFocusComesBackLate)
{
    // A menu's window took the focus from "other"; the command it ran opened the label; then the
    // window's focus comes back, and the framework returns it to "other" with the first typed key.
    WAVORIUM_REQUIRE_DISPLAY();
    RowWindow w;
    // The server's own focus event is handled first, so the peer calls below are the only focus
    // changes that follow.
    w.other.grabKeyboardFocus();
    testing_support::handleXEventsSentSoFar();   // the server's own focus event for the new window
    auto* peer = w.window.getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_TRUE (w.other.hasKeyboardFocus (false));
    // This stands for a menu window taking the focus while "other" is still the focused component
    // inside the window.
    peer->handleFocusLoss();

    LabelRun run;
    auto label = InlineRenameLabel::show (w.row, { 50, 0, 200, 20 }, "new folder",
                                          [&run] (const juce::String& text) { ++run.calls; run.text = text; });
    ASSERT_TRUE (label->getCurrentTextEditor()->hasKeyboardFocus (false));

    peer->handleFocusGain();
    // The first key after the focus comes back must be taken, and the editor must keep the focus
    // instead of losing it to "other".
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress ('D', {}, 'D')));
    testing_support::pumpFor (20);
    ASSERT_NE (label.getComponent(), nullptr);
    ASSERT_TRUE (label->isBeingEdited());
    EXPECT_TRUE (label->getCurrentTextEditor()->hasKeyboardFocus (false));

    // Typing "ay 5" after the 'D' and then a backspace removes the '5', so return hands "Day " to
    // the completion.
    for (auto c : juce::String ("ay 5"))
        peer->handleKeyPress (juce::KeyPress (c, {}, c));

    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::backspaceKey));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    testing_support::pumpUntil ([&run] { return run.calls > 0; }, 2000);
    EXPECT_EQ (run.calls, 1);
    EXPECT_EQ (run.text, "Day ");
}
