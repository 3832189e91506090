/*
 * Holds the program's command table (id, menu category, name, description, flags) and answers the
 * command manager's queries from it. It lists the commands to register, gives the info and default
 * keys for one id, and supplies the menu bar's names and item lists. Menus are built from raw id
 * lists in which 0 marks a separator, and createMenu fills each item through the manager.
 * changesFilesOrRecording tells AppCommandRouting which commands a key from another window may not
 * perform.
 */
#include "app/AppCommands.h"

namespace
{
struct CommandEntry
{
    juce::CommandID id;
    const char* category;
    const char* name;
    const char* description;
    int flags;
};

// Commands with this flag stay out of the key-mapping editor; here these are Setup Library and
// Show Menu.
constexpr int hidden = juce::ApplicationCommandInfo::hiddenFromKeyEditor;

// Ids are raw numbers here and in getMenuItems, while addDefaultKeys, getAllCommands and
// changesFilesOrRecording use AppCommandIDs names, so an id changed in one place must change in
// all. fillCommandInfo takes the first entry with a matching id.
const CommandEntry commandTable[] = {
    { 1, "File", "Setup...", "setup", 0 },
    { 2, "File", "Setup Library...", "setup library", hidden },
    { 3, "File", "About...", "about the application", 0 },
    { 4, "File", "Manual...", "manual", 0 },
    { 5, "File", "Exit", "exit the application", 0 },
    { 6, "File", "Show Menu", "show menu", hidden },
    { 7, "Edit", "Refresh", "refresh", 0 },
    { 8, "Edit", "Cut", "cut", 0 },
    { 9, "Edit", "Copy", "copy", 0 },
    { 10, "Edit", "Paste", "paste", 0 },
    { 11, "Edit", "Delete", "delete", 0 },
    { 12, "Edit", "Rename", "rename the selected item", 0 },
    { 13, "Edit", "Create new subfolder", "create a new subfolder", 0 },
    { 14, "Edit", "Copy file system path", "copy the filesystem path of the selected item", 0 },
    { 15, "Edit", "Reveal the location", "reveal the location of the selected item", 0 },
    { 16, "Edit", "Playback", "send selected item to audio player", 0 },
    { 17, "View", "Show filter bar", "show the filter bar", 0 },
    { 18, "View", "Show rename bar", "show the rename bar", 0 },
    { 19, "Wave Editor", "Save", "save", 0 },
    { 20, "Wave Editor", "Save as", "save as", 0 },
    { 21, "Wave Editor", "Undo", "undo", 0 },
    { 22, "Wave Editor", "Redo", "redo", 0 },
    { 23, "Wave Editor", "Pick", "pick", 0 },
    { 24, "Wave Editor", "Mute", "mute", 0 },
    { 25, "Wave Editor", "Time preserved trim", "time preserved trim", 0 },
    { 26, "Wave Editor", "Fadein", "fade in", 0 },
    { 27, "Wave Editor", "Fadeout", "fade out", 0 },
    { 28, "Wave Editor", "Normalize", "normalize", 0 },
    { 29, "Wave Editor", "Zoom out horizontally", "zoom out horizontally", 0 },
    { 30, "Wave Editor", "Zoom in horizontally", "zoom in horizontally", 0 },
    { 31, "Wave Editor", "Zoom out vertically", "zoom out vertically", 0 },
    { 32, "Wave Editor", "Zoom in vertically", "zoom in vertically", 0 },
    { 33, "Wave Editor", "Rewind", "rewind", 0 },
    { 34, "Wave Editor", "Go to end", "go to end", 0 },
    { 35, "Wave Editor", "Play/Stop", "play/stop", 0 },
    { 36, "Wave Editor", "Loop", "loop", 0 },
    { 37, "Wave Editor", "Select Mode: Inactive", "select mode: inactive", 0 },
    { 38, "Wave Editor", "Select Mode: Click to load", "select mode: click to load", 0 },
    { 39, "Wave Editor", "Select Mode: Click to play", "select mode: click to play", 0 },
    { 40, "Wave Editor", "Mixer", "mixer", 0 },
};

// Copy, paste and delete get two keys each; a command not named here gets no default key.
void addDefaultKeys (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    using K = juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    switch (id)
    {
        case AppCommandIDs::exit:                info.addDefaultKeypress (K::F4Key, alt); break;
        case AppCommandIDs::refresh:             info.addDefaultKeypress (K::F5Key, 0); break;
        case AppCommandIDs::cut:                 info.addDefaultKeypress ('x', ctrl); break;
        case AppCommandIDs::copy:                info.addDefaultKeypress ('c', ctrl);
                                                 info.addDefaultKeypress (K::insertKey, ctrl); break;
        case AppCommandIDs::paste:               info.addDefaultKeypress ('v', ctrl);
                                                 info.addDefaultKeypress (K::insertKey, shift); break;
        case AppCommandIDs::del:                 info.addDefaultKeypress (K::deleteKey, 0);
                                                 info.addDefaultKeypress (K::backspaceKey, 0); break;
        case AppCommandIDs::rename:              info.addDefaultKeypress (K::F2Key, 0); break;
        case AppCommandIDs::save:                info.addDefaultKeypress ('s', ctrl); break;
        case AppCommandIDs::undo:                info.addDefaultKeypress ('z', ctrl); break;
        case AppCommandIDs::redo:                info.addDefaultKeypress ('y', ctrl); break;
        // Character codes: where "@" or "[" needs Shift or AltGr, CommandKeyListener still matches them.
        case AppCommandIDs::zoomOutHorizontally: info.addDefaultKeypress (64, ctrl); break;
        case AppCommandIDs::zoomInHorizontally:  info.addDefaultKeypress (91, ctrl); break;
        case AppCommandIDs::zoomOutVertically:   info.addDefaultKeypress (K::downKey, ctrl); break;
        case AppCommandIDs::zoomInVertically:    info.addDefaultKeypress (K::upKey, ctrl); break;
        case AppCommandIDs::rewind:              info.addDefaultKeypress ('w', 0); break;
        case AppCommandIDs::playStop:            info.addDefaultKeypress (K::spaceKey, 0); break;
        default: break;
    }
}
} // namespace

// The fade commands are skipped, so the manager never registers them, though fillCommandInfo still
// answers for their table entries.
void AppCommands::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    for (auto& entry : commandTable)
        if (entry.id != AppCommandIDs::fadeIn && entry.id != AppCommandIDs::fadeOut)
            ids.add (entry.id);
}

// Linear search; an unknown id returns false and leaves info untouched.
bool AppCommands::fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    for (auto& entry : commandTable)
    {
        if (entry.id == id)
        {
            info.setInfo (entry.name, entry.description, entry.category, entry.flags);
            addDefaultKeys (id, info);
            return true;
        }
    }

    return false;
}

bool AppCommands::changesFilesOrRecording (juce::CommandID id)
{
    // Two inclusive id ranges, from cut to reveal and from save to normalize. A command given an
    // id inside either range is therefore blocked for keys from other windows.
    return (id >= AppCommandIDs::cut && id <= AppCommandIDs::reveal)
        || (id >= AppCommandIDs::save && id <= AppCommandIDs::normalize);
}

juce::StringArray AppCommands::getMenuBarNames()
{
    // Index i here names the menu that getMenuItems (i) and createMenu (i) build, and the names
    // match the table's categories.
    return { "File", "Edit", "View", "Wave Editor" };
}

juce::Array<juce::CommandID> AppCommands::getMenuItems (int menuIndex)
{
    switch (menuIndex)
    {
        // Menu 0 reads Manual, About, Setup and Exit, with a separator between each pair.
        case 0: return { 4, 0, 3, 0, 1, 0, 5 };
        // The Edit menu groups Refresh, then the clipboard and rename commands, folder creation,
        // the path and reveal commands, and Playback last.
        case 1: return { 7, 0, 8, 9, 10, 11, 12, 0, 13, 0, 14, 15, 0, 16 };
        case 2: return { 17, 18 };
        // Play/Stop (35) comes before Rewind (33) and Go to end (34), and Normalize follows the
        // trim with neither Fadein (26) nor Fadeout (27) listed.
        case 3: return { 19, 20, 0, 21, 22, 0, 23, 24, 25, 28, 0, 29, 30, 31, 32, 0, 35, 33, 34, 36, 0, 37, 38, 39, 0, 40 };
        default: return {};
    }
}

juce::PopupMenu AppCommands::createMenu (int menuIndex, juce::ApplicationCommandManager& manager)
{
    juce::PopupMenu menu;

    for (auto id : getMenuItems (menuIndex))
    {
        // Each 0 becomes a separator; other ids are added through the manager, which supplies the
        // item's name and shortcut from the registered command info. An index past the four menus
        // yields an empty menu.
        if (id == 0)
            menu.addSeparator();
        else
            menu.addCommandItem (&manager, id);
    }

    return menu;
}
