#include "app/AppClipboard.h"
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
