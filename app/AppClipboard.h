#pragma once

#include "app/AppNotificationCenter.h"

#include <juce_events/juce_events.h>
#include <map>
#include <vector>

/** Which file on disk a path named: its device and inode (the entry itself when it is a link).
    Not known when the path named nothing. */
struct CbFileIdentity
{
    bool known = false;
    juce::uint64 device = 0, inode = 0;
    juce::int64 birthNanoseconds = 0;   // 0 where the file system records no birth time


    static CbFileIdentity of (const juce::String& path);

    bool operator== (const CbFileIdentity& other) const noexcept
    {
        return known == other.known && device == other.device && inode == other.inode
                && birthNanoseconds == other.birthNanoseconds;
    }
};

/** The files that were cut or copied, as full paths, with the files they named then. */
class CbFileList : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CbFileList>;

    /** Takes the identities of the files the paths name now. */
    explicit CbFileList (const juce::StringArray& pathsToKeep);

    /** The same files under other paths: one identity per path, taken before. */
    CbFileList (const juce::StringArray& pathsToKeep, std::vector<CbFileIdentity> identitiesTaken);

    /** The paths that now name another file than the one taken (one was deleted or moved away and
        another came to its name); paths that name nothing now are not among them. */
    juce::StringArray findPathsNamingOtherFiles() const;

    const juce::StringArray paths;
    const std::vector<CbFileIdentity> identities;   // one per path

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CbFileList)
};

/** Present only after a cut: a paste moves the files instead of copying them. */
class CbCutMoveMarker : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CbCutMoveMarker>;

    CbCutMoveMarker() = default;

    bool moveOnPaste = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CbCutMoveMarker)
};

/** The in-process clipboard of the file commands; it never touches the system clipboard. Told of
    the program's own moves, deletions and saves (AppContext registers it with the hub), it keeps the
    files that were cut or copied under their new paths, drops those deleted or trashed and takes a
    saved file for the one it replaced, so a paste never takes another file that came to an old name. */
class AppClipboard : public juce::ChangeBroadcaster,
                     public AppNotificationCenter::NotificationListener
{
public:
    enum Key
    {
        fileListKey = 1,
        cutMoveMarkerKey = 2
    };

    AppClipboard() = default;

    void clear();

    /** Inserts the entry only when the key is free; an existing entry is kept. */
    void setItem (int key, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> item);

    /** After a cut, keeps on the clipboard only the paths that still exist (a link counts, wherever it
        points); with none left the clipboard is cleared. A copy is left as it is. */
    void forgetVanishedCutPaths();

    bool hasFileList() const;
    CbFileList::Ptr getFileList() const;
    CbCutMoveMarker::Ptr getCutMarker() const;

    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves) override;
    void filesDeleted (const juce::Array<juce::File>& files) override;

    /** The program's own save writes a file anew: the clipboard takes the written file for the
        one it held under that path. A change by another program is never announced here. */
    void filesChanged (const juce::Array<juce::File>& files) override;

private:
    juce::ReferenceCountedObject* find (int key) const;

    /** Puts the list in place of the one held, keeping a cut marker; an empty list empties the clipboard. */
    void replaceFileList (CbFileList::Ptr list);

    std::map<int, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppClipboard)
};
