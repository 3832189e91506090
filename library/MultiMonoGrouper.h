#pragma once

#include "library/FileListModel.h"

#include <functional>

/** One regroup pass over the listed files in path order: consecutive mono WAV files of one
    folder whose names share the part before the channel digits, with the same sample rate and
    length, become one group; every other file is a group of its own. */
class MultiMonoGrouper
{
public:
    using Items = juce::Array<const FileListModel::FileItem*>;
    using GroupCallback = std::function<void (const Items& members, const juce::String& name)>;

    MultiMonoGrouper (bool handleMultiMono, GroupCallback onGroup);

    /** Feeds the next item in path order. */
    void groupMultiMonoStep (const FileListModel::FileItem& item);

    /** The same, with the item's file name already at hand. */
    void groupMultiMonoStep (const FileListModel::FileItem& item, const juce::String& fileName);

    /** Hands over the open group, if any, and starts afresh. */
    void flushMultiMonoGroup();

private:
    void reset();

    Items members;
    Items single;
    juce::String folderPath;      // a path in the open group's folder
    size_t folderLength = 0;      // the bytes of its folder part
    juce::String prefix;
    double sampleRate = 0.0;
    double length = 0.0;
    const bool handleMultiMono;
    GroupCallback onGroup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiMonoGrouper)
};
