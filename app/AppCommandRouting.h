#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileListPane;
class FolderTreePane;
class WaveCutListPlayerPane;

/** Hands the commands the main window does not perform itself to the three panes: first to the pane
    that holds the keyboard focus (when none does, the pane that held it last), then to the folder
    tree, the file list and the player pane in that order (that pane once more among them); the
    first that answers ends the search. A key pressed in another window than the main one never
    performs a command that changes files, folders or the recording. A button inside a pane (the
    editor's toolbars) acts in that pane alone. Any pane may be null. */
struct AppCommandRouting
{
    FolderTreePane* folderTree = nullptr;
    FileListPane* fileList = nullptr;
    WaveCutListPlayerPane* player = nullptr;

    /** The main window: key presses from other windows are told apart by it. */
    const juce::Component* window = nullptr;

    /** The pane (one of the three) that last held the keyboard focus, or null. */
    const juce::Component* lastFocusedPane = nullptr;

    /** True when a pane answered; the info then holds what it changed. */
    bool updateCommandInfo (const juce::Component* focused, juce::CommandID id, juce::ApplicationCommandInfo& info) const;

    /** True when a pane performed the command, and for a key from another window that it refused. */
    bool perform (const juce::Component* focused, const juce::ApplicationCommandTarget::InvocationInfo& info) const;

    /** Whether the invocation is a key pressed in a window other than the main one. */
    bool isKeyFromAnotherWindow (const juce::ApplicationCommandTarget::InvocationInfo& info) const;

private:
    bool askUpdate (int pane, juce::CommandID id, juce::ApplicationCommandInfo& info) const;
    bool askPerform (int pane, const juce::ApplicationCommandTarget::InvocationInfo& info) const;
};
