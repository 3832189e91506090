#pragma once

#include "app/AppNotificationCenter.h"

/** Where a file or folder given by its full path is after the moves of one notice, taken in order:
    a path that was moved, or that lay inside a moved folder, follows it; any other path is given
    back as it is. */
juce::String pathAfterMoves (const juce::String& path, const juce::Array<AppNotificationCenter::FilePair>& moves);
