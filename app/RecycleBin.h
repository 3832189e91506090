#pragma once

#include <juce_core/juce_core.h>

/** The desktop's trash (the freedesktop.org trash layout), where "Move to trashbin" puts files.

    A file on the volume of the user's home trash goes there; a file on another volume goes to that
    volume's own trash ($topdir/.Trash/$uid when the administrator prepared one, else $topdir/.Trash-$uid),
    so trashing is always a rename and never a copy. Missing trash folders are created. Each trashed
    item gets its ".trashinfo" with the original path and the deletion date, so the desktop's trash can
    restore it; a name already in the trash gets a free variant ("take.2.wav", "take.3.wav", ...), and a
    name too long to go beside its ".trashinfo" is shortened inside the trash (the info keeps the path).
*/
class RecycleBin
{
public:
    /** The current user's trash: $XDG_DATA_HOME/Trash, else ~/.local/share/Trash. */
    RecycleBin();

    /** A trash at the given folder instead of the user's home trash (used for files on its volume). */
    explicit RecycleBin (const juce::File& homeTrashFolder);

    /** Moves a file, a folder with its contents, or a symbolic link (the link itself) into the trash.
        True only when the item has left its place and its restore information is written; on false
        nothing has changed. A path with nothing at it gives false. A path, or the trash's own, that
        holds a name that is not valid UTF-8 is refused (it names another file, or none), and the
        refusal (checkNameIsText) goes to `refusal` where given. */
    bool moveToTrash (const juce::File& item, juce::String* refusal = nullptr) const;

    /** The trash folder that would receive the item (with its "files" and "info" subfolders), or an
        empty file when the item does not exist or no trash can be used for its volume. Creates nothing. */
    juce::File getTrashFolderFor (const juce::File& item) const;

    const juce::File& getHomeTrashFolder() const noexcept { return homeTrash; }

    /** The user's home trash folder as the desktop defines it. */
    static juce::File getUserHomeTrashFolder();

    /** The name an item takes inside the trash on the given attempt: the name itself on attempt 1,
        then a numbered variant ("take.2.wav"). A name longer than maxBytes (UTF-8) is shortened on a
        character boundary, keeping its extension and number, so that the info file's name fits too. */
    static juce::String trashNameFor (const juce::String& name, int attempt, int maxBytes);

    /** Percent-encodes a path as the "Path" key of a ".trashinfo" file wants it. */
    static juce::String encodeTrashInfoPath (const juce::String& path);

private:
    struct Target
    {
        juce::File trashFolder;
        juce::File topFolder;   // the folder the info paths are relative to; empty for the home trash
    };

    bool findTarget (const juce::File& item, Target& target, bool createFolders, juce::String* refusal = nullptr) const;

    juce::File homeTrash;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecycleBin)
};

/** Moves the item into the current user's trash; see RecycleBin::moveToTrash. */
bool moveToRecycleBin (const juce::File& item, juce::String* refusal = nullptr);
