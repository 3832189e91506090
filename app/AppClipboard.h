#pragma once

#include "app/AppNotificationCenter.h"

#include <juce_events/juce_events.h>
#include <map>

/** The files that were cut or copied, as full paths. */
class CbFileList : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<CbFileList>;

    explicit CbFileList (const juce::StringArray& pathsToKeep) : paths (pathsToKeep) {}

    const juce::StringArray paths;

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
    the program's own moves (AppContext registers it with the hub), it keeps the files that were cut
    or copied under their new paths, so a paste never takes another file that came to an old name. */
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

private:
    juce::ReferenceCountedObject* find (int key) const;

    std::map<int, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject>> items;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppClipboard)
};
