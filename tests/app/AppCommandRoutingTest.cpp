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
    juce::StringArray asked;
    juce::String performer;
};

struct FakeTree : FolderTreePane
{
    FakeTree (Log& l, std::set<int> a) : log (l), answers (std::move (a)) { addAndMakeVisible (child); }
    int getLogoWidth() const override { return 0; }
    void openSelected() override {}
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

struct FakePlayer : WaveCutListPlayerPane
{
    FakePlayer (Log& l, std::set<int> a) : log (l), answers (std::move (a)) { addAndMakeVisible (child); }
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo&) override
    {
        log.asked.add ("P");
        return answers.count (id) != 0;
    }
    bool performCommand (const juce::ApplicationCommandTarget::InvocationInfo& info) override
    {
        log.asked.add ("P");
        if (answers.count (info.commandID) == 0)
            return false;
        log.performer = "P";
        return true;
    }
    juce::int64 getCursorPositionInSamples() const override { return 0; }
    juce::Range<juce::int64> getSelectionInSamples() const override { return {}; }
    Log& log;
    std::set<int> answers;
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
        const AppCommandRouting routing { &tree, &list, &player };

        const juce::String focus (c.focus);
        const juce::Component* focused = focus == "tree" ? &tree.child
                                       : focus == "list" ? &list.child
                                       : focus == "player" ? static_cast<const juce::Component*> (&player)
                                       : nullptr;

        juce::ApplicationCommandInfo info (c.id);
        const bool answered = routing.updateCommandInfo (focused, c.id, info);
        EXPECT_EQ (answered, juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);

        log.asked.clear();
        juce::ApplicationCommandTarget::InvocationInfo invocation (c.id);
        EXPECT_EQ (routing.perform (focused, invocation), juce::String (c.performer).isNotEmpty());
        EXPECT_EQ (log.asked.joinIntoString (" "), c.asked);
        EXPECT_EQ (log.performer, c.performer);
    }
}

TEST (AppCommandRouting, WithoutPanesNothingIsAnswered)
{
    const AppCommandRouting routing;
    juce::ApplicationCommandInfo info (9);
    EXPECT_FALSE (routing.updateCommandInfo (nullptr, 9, info));
    EXPECT_FALSE (routing.perform (nullptr, juce::ApplicationCommandTarget::InvocationInfo (9)));
}
