#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The ids of the application commands: one vocabulary for menus, keys, buttons and panes. */
struct AppCommandIDs
{
    enum : juce::CommandID
    {
        setup = 1,
        setupLibrary = 2,
        about = 3,
        manual = 4,
        exit = 5,
        showMenu = 6,
        refresh = 7,
        cut = 8,
        copy = 9,
        paste = 10,
        del = 11,
        rename = 12,
        newSubfolder = 13,
        copyPath = 14,
        reveal = 15,
        playback = 16,
        showFilterBar = 17,
        showRenameBar = 18,
        save = 19,
        saveAs = 20,
        undo = 21,
        redo = 22,
        pick = 23,
        mute = 24,
        timePreservedTrim = 25,
        fadeIn = 26,
        fadeOut = 27,
        normalize = 28,
        zoomOutHorizontally = 29,
        zoomInHorizontally = 30,
        zoomOutVertically = 31,
        zoomInVertically = 32,
        rewind = 33,
        goToEnd = 34,
        playStop = 35,
        loop = 36,
        selectModeInactive = 37,
        selectModeClickToLoad = 38,
        selectModeClickToPlay = 39,
        mixer = 40
    };
};

/** The command table, the ids the main window registers and the menus of the menu bar. */
struct AppCommands
{
    /** The registered ids: 1 to 25 and 28 to 40 (fade in and fade out are never registered). */
    static void getAllCommands (juce::Array<juce::CommandID>& ids);

    /** Fills the table entry of an id from 1 to 40 (name, description, category, flags, default keys);
        false for any other id, leaving the info alone. */
    static bool fillCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info);

    /** Whether the command changes files, folders, the clipboard's marks or the recording: the folder
        and file commands 8 to 15 and the editor's save and edits 19 to 28. */
    static bool changesFilesOrRecording (juce::CommandID id);

    /** "File", "Edit", "View", "Wave Editor". */
    static juce::StringArray getMenuBarNames();

    /** The command ids of a menu in order, 0 standing for a separator; empty for an unknown index. */
    static juce::Array<juce::CommandID> getMenuItems (int menuIndex);

    /** The menu of that index as command items of the manager; empty for an unknown index. */
    static juce::PopupMenu createMenu (int menuIndex, juce::ApplicationCommandManager& manager);
};
