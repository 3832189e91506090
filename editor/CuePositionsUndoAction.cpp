/*
 * Perform replaces the change's before keys by its after keys and undo does the reverse, both
 * through CuePositionKeys::apply.
 */
#include "editor/CuePositionsUndoAction.h"

CuePositionsUndoAction::CuePositionsUndoAction (juce::StringPairArray& m, CuePositionKeys::Change c)
    : metadata (m), change (std::move (c))
{
}

bool CuePositionsUndoAction::perform()
{
    CuePositionKeys::apply (metadata, change.before, change.after);
    return true;
}

bool CuePositionsUndoAction::undo()
{
    CuePositionKeys::apply (metadata, change.after, change.before);
    return true;
}
