#pragma once

#include <juce_core/juce_core.h>

#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

/** What a walk down a folder tree keeps so that it ends: every real folder (device and inode) is
    entered at most once, and a link back to a folder on the way down, or above it, is never entered. */
class FolderWalkGuard
{
public:
    FolderWalkGuard() = default;

    /** False when the folder was entered before in this walk, or cannot be examined. */
    bool markEntered (const juce::File& folder);

    /** The real path of a link to a folder, or an empty text when the link leads to one of the real
        paths on the way (or above one) and must not be entered. */
    static juce::String linkTarget (const juce::File& link, const std::vector<juce::String>& realPathsOnTheWay);

    /** The real path of a real subfolder called name inside the real path parent. */
    static juce::String realChildPath (const juce::String& parent, const juce::String& name);

private:
    std::set<std::pair<dev_t, ino_t>> entered;

    JUCE_DECLARE_NON_COPYABLE (FolderWalkGuard)
};
