#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** Sets one metadata value; undo restores the old value, or removes a key that was absent before.
    Notifies nobody: the node notifies after a set, the document after an undo or redo. */
class MetadataEditUndoAction : public juce::UndoableAction
{
public:
    MetadataEditUndoAction (juce::StringPairArray& metadata, const juce::String& key, const juce::String& newValue);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    juce::StringPairArray& metadata;
    const juce::String key;
    const juce::String newValue;
    juce::String oldValue;
    bool existedBefore = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MetadataEditUndoAction)
};
