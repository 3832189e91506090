#pragma once

#include <juce_core/juce_core.h>

/*  File operations that the user starts (paste, drop, rename, new folder, undo of a rename).

    The framework's move and copy delete an existing target first; these never replace, delete or
    truncate anything that already exists. Each one checks, at the moment it acts, that the target is
    not there (not even as a dangling symbolic link) and is not the source; the check and the act are
    one system call where the system offers it (an exclusive create, a rename that refuses to replace),
    so a file that appears in between is not overwritten either.

    Names: a file's name is juce::File::getFileName (the text after the last separator); paths compare
    exactly (case-sensitively) on this platform.
*/

/** The refusal (DiskName::refusal) when the source's or the target's path holds a name that is not
    valid UTF-8, or when a copy, which walks the source, would meet such a name inside it; empty
    otherwise. The one home of that refusal: every operation that acts on the disk or hands a path to
    another program (those below, the trash, revealing in the file manager, the system clipboard, a
    drag out, the document's open and save as) refuses, with nothing changed, where this is not
    empty, and gives this text back (its `refusal`), so a command only shows what it got. */
juce::String checkNamesAreText (const juce::File& source, const juce::File& target, bool walksSource);

/** The same refusal for one item: its own path, and with walksInside anything below it. */
juce::String checkNameIsText (const juce::File& item, bool walksInside);

/** True when the refusal text is empty; otherwise false, and the text goes to `refusal` where given. */
bool namesAreText (const juce::String& refusalText, juce::String* refusal);

/** True when something exists at the path: a file, a folder, or a symbolic link (also a dangling one). */
bool fileOrLinkExists (const juce::File& file);

/** Moves a file, a folder or a symbolic link to the target path.
    Refuses (false, nothing changed) when the source does not exist, the target exists, the target is
    the source or lies inside it. On one volume this is a rename. Across volumes the source is copied
    completely (flushed to disk) and only then deleted; when the copy fails its partial target is
    removed and the source stays. A move across volumes that would lose something (see
    checkMoveLosesNothing) is refused before anything changes. */
bool moveWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal = nullptr);

/** The error to show when moving the source to the target would lose something, else an empty text.
    A move to another file system is a copy and a delete, and a copy leaves named pipes, sockets and
    devices out, and names that are not valid UTF-8 are left alone until changed with another program
    (see DiskName); so such a move of a folder holding one (or of one itself) is refused, and
    moveWithoutReplacing refuses it as well, before anything changes. The same holds for a folder
    that the delete could not wholly remove (it, or a folder inside it that holds something, may not
    be changed by this user, or lies on a read-only volume): half of it would stay behind. Within one
    file system a move is a rename and loses nothing. */
juce::String checkMoveLosesNothing (const juce::File& source, const juce::File& target);

/** Copies one file's content to a new file at the target path, keeping permissions and the
    modification time. The source must be a regular file (a symbolic link to one is followed).
    Refuses when the target exists or is the source. The copy and its name are flushed to disk
    before it returns true; a failed copy or flush leaves no partial target. */
bool copyFileWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal = nullptr);

/** Copies a folder with everything inside it (hidden files included) to a new folder at the target
    path. Symbolic links inside are copied as links, never followed, so a link loop cannot recurse.
    Refuses when the target exists, is the source or lies inside the source. Everything copied is
    flushed to disk before it returns true; a failed copy or flush removes the partial target it
    created. */
bool copyFolderWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal = nullptr);

/** Replaces the target with a new file holding the text, private to the user (mode 0600): written
    beside it, flushed, renamed over it and the folder flushed. A failure before the rename leaves
    the target as it was and no new file behind. */
bool replaceWithPrivateFile (const juce::File& target, const juce::String& text);

/** Creates a new, empty folder; false when anything exists at the path already or the parent is missing. */
bool createNewFolder (const juce::File& folder, juce::String* refusal = nullptr);

/** Deletes a file, a symbolic link (the link itself, never what it points to) or a folder with
    everything inside it, for good. Refuses (false, nothing changed) where checkNameIsText (item, true)
    is not empty: the walk would take such a name for another path. True when nothing is left. */
bool deleteForGood (const juce::File& item, juce::String* refusal = nullptr);

/** For a paste or drop into one folder: the first file name that two of the sources share, or an empty
    text when every name is distinct. Moving two sources of one name would make the second replace
    the first, so such a paste is refused before anything changes. */
juce::String findSharedFileName (const juce::StringArray& sourcePaths);
