/*
 * Implements the metadata node over the document's map. Reads go straight to the map. Each set
 * runs a MetadataEditUndoAction through the document's undo manager inside its own transaction,
 * then calls onValueSet, the listeners with the key, and onChange, in that order. Loads, undos and
 * redos are announced through notifyListeners with an empty key.
 */
#include "editor/MetadataNodeImpl.h"
#include "editor/MetadataEditUndoAction.h"
#include "editor/WaveCutListDocument.h"

MetadataNodeImpl::MetadataNodeImpl (WaveCutListDocument& d, juce::StringPairArray& m)
    : document (d), metadata (m)
{
}

MetadataNodeImpl::~MetadataNodeImpl() = default;

void MetadataNodeImpl::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void MetadataNodeImpl::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

juce::String MetadataNodeImpl::getValue (const juce::String& key) const
{
    return metadata.getValue (key, {});
}

bool MetadataNodeImpl::setValue (const juce::String& key, const juce::String& value)
{
    // An unchanged value reports success without adding an undo step or notifying anyone.
    if (getValue (key) == value)
        return true;

    // Read before the action runs, since perform overwrites the value.
    const auto existed = metadata.containsKey (key);
    const auto oldValue = getValue (key);

    document.beginTransaction ("meta");
    bool accepted = false;

    {
        // The transaction closes only after the callbacks, so whatever onValueSet changes joins
        // the same undo step.
        const juce::ScopeGuard endTransaction { [this] { document.endTransaction(); } };
        auto* undoManager = document.getUndoManager();

        // Without an undo manager, or while an undo or redo is replaying, nothing is set and false
        // is returned.
        if (undoManager != nullptr && ! undoManager->isPerformingUndoRedo())
            accepted = undoManager->perform (new MetadataEditUndoAction (metadata, key, value));

        if (accepted)
        {
            if (onValueSet)
                onValueSet (key, existed, oldValue, value);

            callListeners (key);

            if (onChange)
                onChange();
        }
    }

    return accepted;
}

void MetadataNodeImpl::notifyListeners()
{
    callListeners ({});
}

void MetadataNodeImpl::callListeners (const juce::String& key)
{
    // Newest first; a listener may remove itself or others while it is called.
    listeners.call ([this, &key] (Listener& l) { l.metadataChanged (this, key); });
}
