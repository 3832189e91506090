#include "app/AppClipboard.h"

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
