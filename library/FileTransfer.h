#pragma once

#include "app/ErrorBox.h"

#include <juce_core/juce_core.h>
#include <functional>

class AppClipboard;
class AppNotificationCenter;

/*  Paste and drop of files into one folder: every source is checked before the first change, files
    are copied or moved only without replacing anything, and only what happened is announced.
*/

/** The message shown when a copy or move failed after the checks had passed. */
extern const char* const fileTransferFailedMessage;

/** The first reason why the files may not go into the folder, or an empty text when they may:
    a source that is a folder, a name already taken in the folder (canCopyFileTo), or two sources of
    one name (the second would replace the first). */
juce::String checkFileTransfer (const juce::StringArray& sourcePaths, const juce::File& folder);

/** What copying or moving files into a folder did. */
struct FileTransferResult
{
    juce::Array<juce::File> created;       // targets that are now present
    juce::Array<juce::File> sourcesGone;   // a move's sources that moved and are no longer present
    juce::StringArray sourcesLeft;         // a move's sources still in place
    bool anyFailed = false;
};

/** Copies or moves every source into the folder under its own name, never replacing anything; a
    folder is copied whole. Runs the copies and moves only; the checks come first. */
FileTransferResult transferFiles (const juce::StringArray& sourcePaths, const juce::File& folder, bool move);

/** Pastes the file clipboard into the folder: copies, or moves after a cut. Does nothing without a
    folder or a file list. Refuses when a listed path now names another file than the one taken. A
    refusal or a failure is shown in the error box. Announces the sources
    that left (deleted) and then the targets made (created). After a move, done or not, the clipboard
    keeps a cut of the sources still in place, and is empty when none is. */
void pasteFromClipboard (AppClipboard& clipboard, AppNotificationCenter& notices,
                         const juce::File& folder, const ErrorBox& errorBox);

/** Copies files dropped from another program into the folder, as a paste after a copy; the file
    clipboard is not touched. Does nothing without a folder. */
void dropFilesInto (AppNotificationCenter& notices, const juce::StringArray& paths,
                    const juce::File& folder, const ErrorBox& errorBox);

//==============================================================================
/*  The folder tree pastes and drops folders too: a folder is copied or moved whole. */

/** A refusal of the folder tree's own for one folder among the sources, or an empty text. */
using FolderSourceCheck = std::function<juce::String (const juce::File& sourceFolder)>;

/** The first reason why the sources may not go into the folder, or an empty text when they may.
    Per source in order: a folder with canCopyFolderTo, then folderCheck, then for a move
    checkMoveLosesNothing; anything else with canCopyFileTo. Then two sources of one name. */
juce::String checkFolderTreeTransfer (const juce::StringArray& sourcePaths, const juce::File& folder, bool move,
                                      const FolderSourceCheck& folderCheck);

/** pasteFromClipboard with folders on the clipboard copied or moved whole (checkFolderTreeTransfer). */
void pasteIntoFolderTree (AppClipboard& clipboard, AppNotificationCenter& notices, const juce::File& folder,
                          const ErrorBox& errorBox, const FolderSourceCheck& folderCheck);

/** dropFilesInto with dropped folders copied whole (checkFolderTreeTransfer). */
void dropIntoFolderTree (AppNotificationCenter& notices, const juce::StringArray& paths,
                         const juce::File& folder, const ErrorBox& errorBox);
