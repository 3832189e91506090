#pragma once

#include "editor/CuePositionKeys.h"

#include <juce_data_structures/juce_data_structures.h>

/** Moves the cue points, their labels, notes and regions and the sampler loops with an edit of the
    audio: replaces those keys of the metadata as a whole (removed keys included); undo puts the
    old ones back. Performed inside the edit's transaction, so one undo restores both. */
class CuePositionsUndoAction : public juce::UndoableAction
{
public:
    CuePositionsUndoAction (juce::StringPairArray& metadata, CuePositionKeys::Change change);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    juce::StringPairArray& metadata;
    const CuePositionKeys::Change change;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CuePositionsUndoAction)
};
