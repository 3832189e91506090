#include "app/AppClipboard.h"
#include "app/PathAfterMoves.h"
#include "app/SafeFileOperations.h"

void AppClipboard::clear()
{
    items.clear();
    sendChangeMessage();
}

void AppClipboard::setItem (int key, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> item)
{
    items.emplace (key, std::move (item));
    sendChangeMessage();
}

void AppClipboard::forgetVanishedCutPaths()
{
    const auto marker = getCutMarker();
    const auto list = getFileList();

    if (marker == nullptr || ! marker->moveOnPaste || list == nullptr)
        return;

    juce::StringArray present;

    for (const auto& path : list->paths)
        if (fileOrLinkExists (juce::File::createFileWithoutCheckingPath (path)))
            present.add (path);

    if (present == list->paths)
        return;

    clear();

    if (! present.isEmpty())
    {
        setItem (fileListKey, new CbFileList (present));
        setItem (cutMoveMarkerKey, new CbCutMoveMarker());
    }
}

void AppClipboard::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    const auto list = getFileList();

    if (list == nullptr)
        return;

    juce::StringArray followed;

    for (const auto& path : list->paths)
        followed.add (pathAfterMoves (path, moves));

    if (followed == list->paths)
        return;

    // The cut marker, if any, stays: the same files are still to be moved.
    items[fileListKey] = new CbFileList (followed);
    sendChangeMessage();
}

juce::ReferenceCountedObject* AppClipboard::find (int key) const
{
    auto it = items.find (key);
    return it != items.end() ? it->second.get() : nullptr;
}

bool AppClipboard::hasFileList() const
{
    return find (fileListKey) != nullptr;
}

CbFileList::Ptr AppClipboard::getFileList() const
{
    return dynamic_cast<CbFileList*> (find (fileListKey));
}

CbCutMoveMarker::Ptr AppClipboard::getCutMarker() const
{
    return dynamic_cast<CbCutMoveMarker*> (find (cutMoveMarkerKey));
}
