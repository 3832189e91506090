#include "editor/MetadataEditUndoAction.h"

MetadataEditUndoAction::MetadataEditUndoAction (juce::StringPairArray& m, const juce::String& k,
                                                const juce::String& v)
    : metadata (m), key (k), newValue (v)
{
    existedBefore = metadata.containsKey (key);

    if (existedBefore)
        oldValue = metadata.getValue (key, {});
}

bool MetadataEditUndoAction::perform()
{
    metadata.set (key, newValue);   // an existing key keeps its stored letter case
    return true;
}

bool MetadataEditUndoAction::undo()
{
    if (existedBefore)
        metadata.set (key, oldValue);
    else
        metadata.remove (juce::StringRef (key));   // absent again, not empty: writers test for presence

    return true;
}
