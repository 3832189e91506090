#include "app/PathAfterMoves.h"

juce::String pathAfterMoves (const juce::String& path, const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    auto result = path;

    // In order: a later move in the same notice may take the file on from where an earlier one put it.
    for (const auto& [from, to] : moves)
    {
        const auto oldPath = from.getFullPathName();

        if (oldPath.isEmpty())
            continue;

        if (result == oldPath)
            result = to.getFullPathName();
        else if (result.startsWith (oldPath + "/"))
            result = to.getFullPathName() + result.substring (oldPath.length());
    }

    return result;
}
