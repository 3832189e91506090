#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class FileListPane;
class FolderTreePane;
class WaveCutListPlayerPane;

/** Hands the commands the main window does not perform itself to the three panes: first to the pane
    that holds the keyboard focus, then to the folder tree, the file list and the player pane in
    that order (the focused pane once more among them); the first that answers ends the search.
    Any pane may be null. */
struct AppCommandRouting
{
    FolderTreePane* folderTree = nullptr;
    FileListPane* fileList = nullptr;
    WaveCutListPlayerPane* player = nullptr;

    /** True when a pane answered; the info then holds what it changed. */
    bool updateCommandInfo (const juce::Component* focused, juce::CommandID id, juce::ApplicationCommandInfo& info) const;

    /** True when a pane performed the command. */
    bool perform (const juce::Component* focused, const juce::ApplicationCommandTarget::InvocationInfo& info) const;
};
