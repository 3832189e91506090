#include "editor/WaveInsertUndoAction.h"

WaveInsertUndoAction::WaveInsertUndoAction (WaveCutList& list, const WaveCutList& toInsert, juce::int64 pos)
    : cutList (list),
      inserted (toInsert),
      position (pos),
      end (pos + WaveCutList::getTotalLength (toInsert))
{
}

bool WaveInsertUndoAction::perform()
{
    // Refused outside the list: an undo would otherwise remove frames that were never inserted.
    return WaveCutList::insertList (cutList, inserted, position);
}

bool WaveInsertUndoAction::undo()
{
    WaveCutList::removeRange (cutList, { position, end });
    return true;
}
