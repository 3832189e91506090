#pragma once

#include "editor/WaveCutList.h"

#include <juce_data_structures/juce_data_structures.h>

/** Removes a range of the document's cut list; undo puts the removed segments back. The range is
    limited to the list when performed, so undo inserts exactly what was removed, where it was. */
class WaveRemoveUndoAction : public juce::UndoableAction
{
public:
    WaveRemoveUndoAction (WaveCutList& cutList, juce::Range<juce::int64> range);

    bool perform() override;
    bool undo() override;
    int getSizeInUnits() override { return 10; }

private:
    WaveCutList& cutList;
    WaveCutList removed;
    juce::int64 start = 0, end = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveRemoveUndoAction)
};
