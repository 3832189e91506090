/*
 * Checks, with fake tree, list and player panes, the order in which AppCommandRouting asks panes
 * about a command and which pane ends up performing it. Each fake appends its letter to a shared
 * Log on every updateCommandInfo or perform call, and records itself as performer when its answer
 * set holds the id, so one joined string captures the whole asking sequence. Every case builds
 * fresh panes and a fresh routing, runs updateCommandInfo, clears the log, then runs perform. The
 * cases cover the focused pane, the last-focused pane, keys from another window and buttons inside
 * a pane.
 */
#include "app/AppCommandRouting.h"
#include "editor/WaveCutListPlayerPane.h"
#include "library/FileListPane.h"
#include "library/FolderTreePane.h"
#include "support/TestSupport.h"

#include <set>

namespace
{
/** What each fake pane answers, and the log of who was asked ("T", "L", "P") and who performed. */
struct Log
{
    // Gets one entry per call, so a pane asked twice shows up twice. It is cleared between the
    // update and perform halves of a case.
    juce::StringArray asked;
    // Stays empty when no pane performs. A later performer would overwrite an earlier one, so each
    // expected value names the single pane that acted.
    juce::String performer;
};

// Stands in for the folder tree: it answers exactly the ids in its set and logs "T" on every call.
struct FakeTree : FolderTreePane
{
    // The child lets a test put focus on a descendant of the pane rather than on the pane itself,
    // so the routing must find the owning pane from that descendant.
    FakeTree (Log& l, std::set<int> a) : log (l), answers (std::move (a)) { addAndMakeVisible (child); }
    int getLogoWidth() const override { return 0; }
    void openSelected() override {}
    // Marks the info ticked only when it answers. No case here checks the tick, only the return
    // value and the log.
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        log.asked.add ("T");
        if (answers.count (id) == 0)
            return false;
        info.setTicked (true);
        return true;
    }
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        log.asked.add ("T");
        if (answers.count (info.commandID) == 0)
            return false;
        log.performer = "T";
        return true;
    }
    Log& log;
    std::set<int> answers;
    juce::Component child;
};

// Same pattern as FakeTree with "L", but it leaves the command info untouched.
struct FakeList : FileListPane
{
    FakeList (Log& l, std::set<int> a) : log (l), answers (std::move (a)) { addAndMakeVisible (child); }
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo&) override
    {
        log.asked.add ("L");
        return answers.count (id) != 0;
    }
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        log.asked.add ("L");
        if (answers.count (info.commandID) == 0)
            return false;
        log.performer = "L";
        return true;
    }
    Log& log;
    std::set<int> answers;
    juce::Component child;
};

// Also keeps a disabled set: it still claims such an id but reports it inactive. The button test
// uses this to see the routing stop instead of falling through to another pane.
struct FakePlayer : WaveCutListPlayerPane
{
    FakePlayer (Log& l, std::set<int> a) : log (l), answers (std::move (a)) { addAndMakeVisible (child); }
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        log.asked.add ("P");
        // Active unless the id is in disabled, so id 11 with disabled = {11} returns true yet
        // reports the command inactive.
        info.setActive (disabled.count (id) == 0);
        return answers.count (id) != 0;
    }
    // Overrides performCommand rather than perform. The "P" entries expected in the perform halves
    // show that the routing's perform reaches this hook for the player pane.
    bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        log.asked.add ("P");
        if (answers.count (info.commandID) == 0)
            return false;
        log.performer = "P";
        return true;
    }
    // A fixed cursor and an empty selection satisfy the pane's interface; these tests never read
    // them.
    juce::int64 getCursorPositionInSamples() const override { return 0; }
    juce::Range<juce::int64> getSelectionInSamples() const override { return {}; }
    Log& log;
    std::set<int> answers, disabled;
    juce::Component child;
};
} // namespace

TEST (AppCommandRouting, AsksTheFocusedPaneFirstThenEveryPaneInOrder)
{
    // Which commands each pane answers, as the real panes do: copy (9) in all three, rename (12)
    // in the tree and the list, playback (16) in the list, undo (21) in the player, 41 in none.
    struct Case
    {
        const char* focus;   // "tree", "list", "player", "none"
        int id;
        const char* asked;
        const char* performer;
    };

    // Trace for { "list", 21 }: the focused list is asked first and declines, then the fixed order
    // tree, list, player runs, so L appears twice and P performs. With no focus the fixed order
    // starts at once: for { "none", 16 } T declines and L performs. Id 41 is declined by all three
    // panes, so every pane is asked and nothing performs.
    const Case cases[] = {
        { "none",   9,  "T",       "T" },
        { "tree",   9,  "T",       "T" },
        { "list",   9,  "L",       "L" },
        { "player", 9,  "P",       "P" },
        { "none",   12, "T",       "T" },
        { "player", 12, "P T",     "T" },
        { "list",   12, "L",       "L" },
        { "none",   16, "T L",     "L" },
        { "tree",   16, "T T L",   "L" },
        { "player", 16, "P T L",   "L" },
        { "none",   21, "T L P",   "P" },
        { "list",   21, "L T L P", "P" },
        { "player", 21, "P",       "P" },
        { "none",   41, "T L P",   "" },
        { "tree",   41, "T T L P", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.focus) + " " + juce::String (c.id));
        Log log;
        FakeTree tree (log, { 9, 12 });
        FakeList list (log, { 9, 12, 16 });
        FakePlayer player (log, { 9, 21 });
        // Only the three panes are given, with no window and no last pane, so unfocused cases fall
        // straight to the fixed order.
        const AppCommandRouting routing { &tree, &list, &player };

        const juce::String focus (c.focus);
        // Tree and list focus sits on their children, but the player's sits on the pane itself, so
        // both a pane and a descendant of it must count as focus in that pane.
        const juce::Component* focused = focus == "tree" ? &tree.child
                                       : focus == "list" ? &list.child
                                       : focus == "player" ? static_cast<const juce::Component*> (&player)
                                       : nullptr;

        juce::ApplicationCommandInfo info (c.id);
        const bool answered = routing.updateCommandInfo (focused, c.id, info);
        // A command counts as answered exactly when the table names a performer for it.
        EXPECT_EQ (answered, juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);

        // Cleared so that the perform call must reproduce the same asking sequence on its own.
        log.asked.clear();
        juce::ApplicationCommandTarget::InvocationInfo invocation (c.id);
        EXPECT_EQ (routing.perform (focused, invocation), juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);
        EXPECT_EQ (log.performer, c.performer);
    }
}

TEST (AppCommandRouting, WithNoPaneFocusedTheLastFocusedPaneIsAskedFirst)
{
    // Focus: "tree", "list", "player", "none" (nothing holds it) or "window" (the main window itself,
    // outside the panes); last: the pane that held the focus last, "" for none yet.
    struct Case
    {
        const char* focus;
        const char* last;
        int id;
        const char* asked;
        const char* performer;
    };

    // Trace for { "none", "list", 21 }: nothing is focused, so the last pane, the list, is asked
    // first and declines; then tree, list and player follow in order, and the player performs.
    // Focus on the window itself counts as no pane, so { "window", "player", 9 } also starts at
    // the player.
    const Case cases[] = {
        { "none",   "player", 9,  "P",       "P" },
        { "none",   "list",   9,  "L",       "L" },
        { "window", "player", 9,  "P",       "P" },
        { "none",   "player", 12, "P T",     "T" },
        { "none",   "list",   21, "L T L P", "P" },
        { "none",   "",       9,  "T",       "T" },
        { "tree",   "player", 9,  "T",       "T" },   // a focused pane goes before the last one
        { "list",   "player", 21, "L T L P", "P" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.focus) + " " + c.last + " " + juce::String (c.id));
        Log log;
        // The panes become children of this window, so the window encloses them while focus on the
        // window itself lies outside every pane.
        juce::Component window;
        FakeTree tree (log, { 9, 12 });
        FakeList list (log, { 9, 12, 16 });
        FakePlayer player (log, { 9, 21 });
        window.addChildComponent (tree);
        window.addChildComponent (list);
        window.addChildComponent (player);

        const juce::String last (c.last);
        const juce::Component* lastPane = last == "tree" ? static_cast<const juce::Component*> (&tree)
                                        : last == "list" ? static_cast<const juce::Component*> (&list)
                                        : last == "player" ? static_cast<const juce::Component*> (&player)
                                        : nullptr;
        // lastPane may be nullptr. Focus outside the panes then goes straight to the fixed order,
        // which is why { "none", "", 9 } gives a plain "T".
        const AppCommandRouting routing { &tree, &list, &player, &window, lastPane };

        const juce::String focus (c.focus);
        const juce::Component* focused = focus == "tree" ? &tree.child
                                       : focus == "list" ? &list.child
                                       : focus == "player" ? &player.child
                                       : focus == "window" ? &window
                                       : nullptr;

        juce::ApplicationCommandInfo info (c.id);
        EXPECT_EQ (routing.updateCommandInfo (focused, c.id, info), juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);

        log.asked.clear();
        juce::ApplicationCommandTarget::InvocationInfo invocation (c.id);
        // A key press that originates in the main window itself. The next test shows the same key
        // from another window is handled differently.
        invocation.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        invocation.originatingComponent = &window;
        EXPECT_EQ (routing.perform (focused, invocation), juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);
        EXPECT_EQ (log.performer, c.performer);
    }
}

TEST (AppCommandRouting, AKeyFromAnotherWindowChangesNoFileFolderOrRecording)
{
    // The focus lies in the other window (settings, mixer); the player pane held it last in the main
    // window. Ids 8 to 15 and the editor's save and edits are used up without asking a pane; F5-like
    // frame commands never come here; playback, zoom, play and the mixer go on as usual.
    struct Case
    {
        int id;
        const char* asked;
        const char* performer;
    };

    // Ids 8 to 15, 19 to 25 and 28 expect no pane to be asked and no performer, even though the
    // tree and player would answer them. Id 16 takes the usual order, starting with the last pane:
    // the player declines, the tree declines, the list performs. The remaining ids reach the
    // player first and stop there.
    const Case cases[] = {
        { 8, "", "" }, { 9, "", "" }, { 10, "", "" }, { 11, "", "" }, { 12, "", "" }, { 13, "", "" },
        { 14, "", "" }, { 15, "", "" }, { 19, "", "" }, { 20, "", "" }, { 21, "", "" }, { 22, "", "" },
        { 23, "", "" }, { 24, "", "" }, { 25, "", "" }, { 28, "", "" },
        { 16, "P T L", "L" }, { 29, "P", "P" }, { 30, "P", "P" }, { 33, "P", "P" }, { 35, "P", "P" }, { 40, "P", "P" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        Log log;
        // Tree and player answer every listed id except 16, so any pane actually reached would
        // perform; an empty log therefore shows the routing consumed the key without asking.
        const std::set<int> everything { 8, 9, 10, 11, 12, 13, 14, 15, 19, 20, 21, 22, 23, 24, 25, 28, 29, 30, 33, 35, 40 };
        juce::Component window, otherWindow, otherChild;
        otherWindow.addChildComponent (otherChild);
        FakeTree tree (log, everything);
        FakeList list (log, { 16 });
        FakePlayer player (log, everything);
        window.addChildComponent (tree);
        window.addChildComponent (list);
        window.addChildComponent (player);
        // The player is both a pane and the last-focused pane, so routed commands start with "P".
        const AppCommandRouting routing { &tree, &list, &player, &window, &player };

        juce::ApplicationCommandTarget::InvocationInfo key (c.id);
        key.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        key.originatingComponent = &otherWindow;
        // perform returns true even for the swallowed ids, so the key counts as handled rather
        // than being passed on.
        EXPECT_TRUE (routing.perform (&otherChild, key)) << "the key is used up";
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);
        EXPECT_EQ (log.performer, c.performer);

        // The same command from a menu, a button or a key in the main window reaches the panes.
        for (auto* origin : { static_cast<juce::Component*> (nullptr), static_cast<juce::Component*> (&window), static_cast<juce::Component*> (&player.child) })
        {
            // A null origin, the main window and a descendant of the player all count as the main
            // window. With no focus, the last pane, the player, goes first, so only id 16 ends at
            // the list.
            log = {};
            key.originatingComponent = origin;
            EXPECT_TRUE (routing.perform (nullptr, key));
            EXPECT_EQ (log.performer, c.id == 16 ? "L" : "P");
        }

        // A menu invocation reaches the panes even when it originates in the other window; only
        // key presses from there are swallowed.
        log = {};
        juce::ApplicationCommandTarget::InvocationInfo fromMenu (c.id);
        fromMenu.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
        fromMenu.originatingComponent = &otherWindow;
        EXPECT_TRUE (routing.perform (&otherChild, fromMenu));
        EXPECT_EQ (log.performer, c.id == 16 ? "L" : "P");
    }
}

TEST (AppCommandRouting, AButtonInAPaneActsInThatPaneWhateverHoldsTheFocus)
{
    // The file list holds the focus; the editor's toolbar buttons lie in the player pane, which
    // offers cut (8), copy (9) and undo (21), delete (11) disabled (no selection).
    struct Case
    {
        const char* button;   // the pane the button lies in, or "window" outside the panes
        int id;
        const char* asked;
        const char* performer;
        bool handled;
    };

    // Trace for the player button with id 11: the player is asked for the command's state and
    // reports it inactive. The routing stops there and returns true, so the focused list's own
    // delete never runs. For id 16 the player declines, and the usual order starting at the
    // focused list performs at once. A button in the window outside the panes gets plain focused
    // routing, and id 41 passes every pane and returns false.
    const Case cases[] = {
        { "player", 8,  "P P",     "P", true },   // asked for its state, then to perform
        { "player", 9,  "P P",     "P", true },
        { "player", 21, "P P",     "P", true },
        { "player", 11, "P",       "",  true },   // disabled there: nothing happens, not the list's delete
        { "player", 16, "P L",     "L", true },   // not the player's: the usual routing
        { "tree",   9,  "T T",     "T", true },
        { "window", 9,  "L",       "L", true },
        { "window", 41, "L T L P", "",  false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.button) + " " + juce::String (c.id));
        Log log;
        juce::Component window;
        FakeTree tree (log, { 8, 9, 11, 12 });
        FakeList list (log, { 8, 9, 11, 12, 16 });
        FakePlayer player (log, { 8, 9, 11, 21 });
        // Makes the player claim id 11 while reporting it inactive.
        player.disabled = { 11 };
        window.addChildComponent (tree);
        window.addChildComponent (list);
        window.addChildComponent (player);
        // The list is the last-focused pane and, through its child, also the focused one passed to
        // perform below.
        const AppCommandRouting routing { &tree, &list, &player, &window, &list };

        const juce::String button (c.button);
        juce::ApplicationCommandTarget::InvocationInfo click (c.id);
        click.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromButton;
        // Origins sit on pane children, so the routing must find the enclosing pane from a
        // descendant of it.
        click.originatingComponent = button == "player" ? &player.child : button == "tree" ? &tree.child : &window;

        EXPECT_EQ (routing.perform (&list.child, click), c.handled);
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);
        EXPECT_EQ (log.performer, c.performer);
    }
}

TEST (AppCommandRouting, WithoutPanesNothingIsAnswered)
{
    // A default-constructed routing holds no panes and declines copy (9) in both calls instead of
    // asking anyone.
    const AppCommandRouting routing;
    juce::ApplicationCommandInfo info (9);
    EXPECT_FALSE (routing.updateCommandInfo (nullptr, 9, info));
    EXPECT_FALSE (routing.perform (nullptr, juce::ApplicationCommandTarget::InvocationInfo (9)));
}
