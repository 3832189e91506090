#include "editor/WaveRemoveUndoAction.h"

WaveRemoveUndoAction::WaveRemoveUndoAction (WaveCutList& list, juce::Range<juce::int64> range)
    : cutList (list), start (range.getStart()), end (range.getEnd())
{
}

bool WaveRemoveUndoAction::perform()
{
    // A range reaching beyond the list would make undo insert at a position that does not exist.
    const auto limited = juce::Range<juce::int64> (start, end)
                             .getIntersectionWith ({ 0, WaveCutList::getTotalLength (cutList) });
    start = limited.getStart();
    end = limited.getEnd();

    removed = WaveCutList::copyRange (cutList, limited);
    WaveCutList::removeRange (cutList, limited);
    return true;
}

bool WaveRemoveUndoAction::undo()
{
    WaveCutList::insertList (cutList, removed, start);
    return true;
}
