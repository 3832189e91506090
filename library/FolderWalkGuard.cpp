/*
 * Decides whether a folder walk may enter a folder: real folders are remembered by device and
 * inode, and a link is refused when it does not resolve or when PosixPath::isSameOrInside holds
 * between it and any path on the way.
 */
#include "library/FolderWalkGuard.h"
#include "app/PosixPath.h"

#include <sys/stat.h>

bool FolderWalkGuard::markEntered (const juce::File& folder)
{
    struct stat info {};

    if (::stat (PosixPath::of (folder), &info) != 0)
        return false;

    return entered.insert ({ info.st_dev, info.st_ino }).second;
}

juce::String FolderWalkGuard::linkTarget (const juce::File& link, const std::vector<juce::String>& realPathsOnTheWay)
{
    auto realPath = PosixPath::resolved (link);

    for (const auto& onTheWay : realPathsOnTheWay)
        if (realPath.isEmpty() || PosixPath::isSameOrInside (onTheWay, realPath))
            return {};

    return realPath;
}

juce::String FolderWalkGuard::realChildPath (const juce::String& parent, const juce::String& name)
{
    // The root gets no doubled separator: ("/", "a") gives "/a", and ("/x", "a") gives "/x/a".
    return parent == "/" ? "/" + name : parent + "/" + name;
}
