#pragma once

#include "editor/WaveCutList.h"

#include <juce_data_structures/juce_data_structures.h>

/** Inserts a copy of a list into the document's cut list at a position; undo removes exactly the
    inserted length again. */
class WaveInsertUndoAction : public juce::UndoableAction
{
public:
    WaveInsertUndoAction (WaveCutList& cutList, const WaveCutList& toInsert, juce::int64 position);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    WaveCutList& cutList;
    const WaveCutList inserted;
    const juce::int64 position;
    const juce::int64 end;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveInsertUndoAction)
};
