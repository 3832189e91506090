/*
 * Checks the command table that AppCommands supplies: what a command manager registers from it,
 * its default key mappings and the menus built from it. A small target forwards getAllCommands and
 * getCommandInfo to AppCommands, so registering that target with a juce::ApplicationCommandManager
 * yields the same commands the main window would register. Each test registers first, then reads
 * info, keys or menus from the manager. The local table gives the expected category, name,
 * description and hidden flag for every registered id, and also drives the key test's loop.
 */
#include "app/AppCommands.h"
#include "support/TestSupport.h"

#include <map>

namespace
{
/** A target that knows exactly what the main window registers. */
struct TableTarget : juce::ApplicationCommandTarget
{
    // The target ends the target chain and never performs, since these tests only read registered
    // information.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { AppCommands::getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { AppCommands::fillCommandInfo (id, info); }
    bool perform (const InvocationInfo&) override { return false; }
};

struct Row
{
    int id;
    const char* category;
    const char* name;
    const char* description;
    bool hidden;
};

// Ids 26 and 27 are absent because they are not registered, though fillCommandInfo still knows 26.
// Only ids 2 and 6 are hidden from the key editor.
const Row table[] = {
    { 1, "File", "Setup...", "setup", false },
    { 2, "File", "Setup Library...", "setup library", true },
    { 3, "File", "About...", "about the application", false },
    { 4, "File", "Manual...", "manual", false },
    { 5, "File", "Exit", "exit the application", false },
    { 6, "File", "Show Menu", "show menu", true },
    { 7, "Edit", "Refresh", "refresh", false },
    { 8, "Edit", "Cut", "cut", false },
    { 9, "Edit", "Copy", "copy", false },
    { 10, "Edit", "Paste", "paste", false },
    { 11, "Edit", "Delete", "delete", false },
    { 12, "Edit", "Rename", "rename the selected item", false },
    { 13, "Edit", "Create new subfolder", "create a new subfolder", false },
    { 14, "Edit", "Copy file system path", "copy the filesystem path of the selected item", false },
    { 15, "Edit", "Reveal the location", "reveal the location of the selected item", false },
    { 16, "Edit", "Playback", "send selected item to audio player", false },
    { 17, "View", "Show filter bar", "show the filter bar", false },
    { 18, "View", "Show rename bar", "show the rename bar", false },
    { 19, "Wave Editor", "Save", "save", false },
    { 20, "Wave Editor", "Save as", "save as", false },
    { 21, "Wave Editor", "Undo", "undo", false },
    { 22, "Wave Editor", "Redo", "redo", false },
    { 23, "Wave Editor", "Pick", "pick", false },
    { 24, "Wave Editor", "Mute", "mute", false },
    { 25, "Wave Editor", "Time preserved trim", "time preserved trim", false },
    { 28, "Wave Editor", "Normalize", "normalize", false },
    { 29, "Wave Editor", "Zoom out horizontally", "zoom out horizontally", false },
    { 30, "Wave Editor", "Zoom in horizontally", "zoom in horizontally", false },
    { 31, "Wave Editor", "Zoom out vertically", "zoom out vertically", false },
    { 32, "Wave Editor", "Zoom in vertically", "zoom in vertically", false },
    { 33, "Wave Editor", "Rewind", "rewind", false },
    { 34, "Wave Editor", "Go to end", "go to end", false },
    { 35, "Wave Editor", "Play/Stop", "play/stop", false },
    { 36, "Wave Editor", "Loop", "loop", false },
    { 37, "Wave Editor", "Select Mode: Inactive", "select mode: inactive", false },
    { 38, "Wave Editor", "Select Mode: Click to load", "select mode: click to load", false },
    { 39, "Wave Editor", "Select Mode: Click to play", "select mode: click to play", false },
    { 40, "Wave Editor", "Mixer", "mixer", false },
};
} // namespace

TEST (AppCommands, RegistersThe38CommandsOfTheTableWithoutTheFades)
{
    juce::ApplicationCommandManager manager;
    TableTarget target;
    manager.registerAllCommandsForTarget (&target);

    // 38 is the row count of table: 25 ids from 1 to 25 plus 13 from 28 to 40.
    EXPECT_EQ (manager.getNumCommands(), 38);
    EXPECT_EQ (manager.getCommandForID (26), nullptr);
    EXPECT_EQ (manager.getCommandForID (27), nullptr);

    for (auto& row : table)
    {
        SCOPED_TRACE (row.id);
        auto* info = manager.getCommandForID (row.id);
        ASSERT_NE (info, nullptr);
        EXPECT_EQ (info->categoryName, row.category);
        EXPECT_EQ (info->shortName, row.name);
        EXPECT_EQ (info->description, row.description);
        // Flags must equal the hidden bit or zero exactly, so any other flag on a command fails
        // its row.
        EXPECT_EQ (info->flags, row.hidden ? juce::ApplicationCommandInfo::hiddenFromKeyEditor : 0);
    }

    // The fades keep their entries for the editor's toolbar, though nothing registers them.
    juce::ApplicationCommandInfo fadeIn (26);
    ASSERT_TRUE (AppCommands::fillCommandInfo (26, fadeIn));
    EXPECT_EQ (fadeIn.shortName, "Fadein");
    EXPECT_EQ (fadeIn.description, "fade in");
    juce::ApplicationCommandInfo unknown (41);
    // An unknown id and id 0 are both rejected rather than filled.
    EXPECT_FALSE (AppCommands::fillCommandInfo (41, unknown));
    EXPECT_FALSE (AppCommands::fillCommandInfo (0, unknown));
}

TEST (AppCommands, ResettingTheMappingsGivesExactlyTheDefaultKeys)
{
    juce::ApplicationCommandManager manager;
    TableTarget target;
    manager.registerAllCommandsForTarget (&target);
    auto& mappings = *manager.getKeyMappings();
    // Adding a key and removing another before the reset checks that the reset discards edits:
    // afterwards id 1 must have no key and id 7 must get F5 back.
    mappings.addKeyPress (1, juce::KeyPress ('q', juce::ModifierKeys::ctrlModifier, 0));
    mappings.removeKeyPress (7, 0);
    mappings.resetToDefaultMappings();

    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const std::map<int, juce::Array<K>> expected {
        { 5, { K (K::F4Key, juce::ModifierKeys::altModifier, 0) } },
        { 7, { K (K::F5Key) } },
        { 8, { K ('x', ctrl, 0) } },
        { 9, { K ('c', ctrl, 0), K (K::insertKey, ctrl, 0) } },
        { 10, { K ('v', ctrl, 0), K (K::insertKey, juce::ModifierKeys::shiftModifier, 0) } },
        { 11, { K (K::deleteKey), K (K::backspaceKey) } },
        { 12, { K (K::F2Key) } },
        { 19, { K ('s', ctrl, 0) } },
        { 21, { K ('z', ctrl, 0) } },
        { 22, { K ('y', ctrl, 0) } },
        { 29, { K (64, ctrl, 0) } },
        { 30, { K (91, ctrl, 0) } },
        { 31, { K (K::downKey, ctrl, 0) } },
        { 32, { K (K::upKey, ctrl, 0) } },
        { 33, { K ('w') } },
        { 35, { K (K::spaceKey) } },
    };

    for (auto& row : table)
    {
        SCOPED_TRACE (row.id);
        auto keys = mappings.getKeyPressesAssignedToCommand (row.id);
        auto it = expected.find (row.id);
        // Ids missing from expected must end with no keys at all.
        const auto want = it == expected.end() ? juce::Array<K>() : it->second;
        ASSERT_EQ (keys.size(), want.size());

        // Keys compare by index, so order matters: for copy (9), Ctrl+C must come before
        // Ctrl+Insert.
        for (int i = 0; i < keys.size(); ++i)
            EXPECT_TRUE (keys[i] == want[i]) << keys[i].getTextDescription() << " instead of " << want[i].getTextDescription();
    }

    // Where "@" needs Shift, Ctrl+Shift+2 is not the zoom key: modifiers compare exactly.
    EXPECT_EQ (mappings.findCommandForKeyPress (K (64, ctrl | juce::ModifierKeys::shiftModifier, 0)), 0);
    // The same key code with exactly Ctrl maps to zoom out horizontally (29), while adding Shift
    // finds no command (0).
    EXPECT_EQ (mappings.findCommandForKeyPress (K (64, ctrl, 0)), 29);
}

TEST (AppCommands, MenusListTheirCommandsAndSeparatorsInOrder)
{
    juce::ApplicationCommandManager manager;
    TableTarget target;
    manager.registerAllCommandsForTarget (&target);

    EXPECT_EQ (AppCommands::getMenuBarNames(), juce::StringArray ({ "File", "Edit", "View", "Wave Editor" }));

    // Each string lists item ids in menu order, with "-" for a separator. For example, the File
    // menu is Manual, About, Setup and Exit with separators between them. Hidden ids 2 and 6 and
    // the fades appear in no menu, and Play/Stop (35) comes before Rewind (33).
    const juce::String expected[] = {
        "4 - 3 - 1 - 5",
        "7 - 8 9 10 11 12 - 13 - 14 15 - 16",
        "17 18",
        "19 20 - 21 22 - 23 24 25 28 - 29 30 31 32 - 35 33 34 36 - 37 38 39 - 40",
    };

    for (int index = 0; index < 4; ++index)
    {
        auto menu = AppCommands::createMenu (index, manager);
        juce::StringArray items;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();

            if (item.isSeparator)
            {
                items.add ("-");
            }
            else
            {
                // Each item must be bound to this manager and show the registered short name, so
                // menu text always follows the table.
                EXPECT_EQ (item.commandManager, &manager);
                EXPECT_EQ (item.text, manager.getNameOfCommand (item.itemID));
                items.add (juce::String (item.itemID));
            }
        }

        EXPECT_EQ (items.joinIntoString (" "), expected[index]) << AppCommands::getMenuBarNames()[index];
    }

    // Indexes outside the four menu names give an empty menu rather than failing.
    EXPECT_EQ (AppCommands::createMenu (4, manager).getNumItems(), 0);
    EXPECT_EQ (AppCommands::createMenu (-1, manager).getNumItems(), 0);
}
