#include "library/MultiMonoGrouper.h"
#include "audiofiles/MultiMonoFileName.h"

#include <cstring>

namespace
{
/** The bytes of the path before its last separator: its folder, without making a new string. */
size_t folderPartLength (const juce::String& path)
{
    const auto* raw = path.toRawUTF8();
    const auto* separator = std::strrchr (raw, juce::File::getSeparatorChar());
    return separator == nullptr ? 0 : (size_t) (separator - raw);
}
} // namespace

MultiMonoGrouper::MultiMonoGrouper (bool handleMultiMonoToUse, GroupCallback onGroupToUse)
    : handleMultiMono (handleMultiMonoToUse),
      onGroup (std::move (onGroupToUse))
{
}

void MultiMonoGrouper::reset()
{
    members.clearQuick();
    folderPath = {};
    folderLength = 0;
    prefix = {};
    sampleRate = 0.0;
    length = 0.0;
}

void MultiMonoGrouper::groupMultiMonoStep (const FileListModel::FileItem& item)
{
    groupMultiMonoStep (item, item.path.getFileName());
}

void MultiMonoGrouper::groupMultiMonoStep (const FileListModel::FileItem& item, const juce::String& fileName)
{
    juce::String base;
    const auto isCandidate = handleMultiMono
                              && item.numChannels == 1
                              && parseMultiMonoFileName (fileName, &base, nullptr);

    if (! isCandidate)
    {
        flushMultiMonoGroup();

        // One list reused for every single file: most rows are one file, and a regroup makes them all.
        single.clearQuick();
        single.add (&item);
        onGroup (single, fileName);
        return;
    }

    const auto& path = item.path.getFullPathName();
    const auto itemFolderLength = folderPartLength (path);

    // Paths compare exactly here: two folders that differ in case are two folders.
    if (! members.isEmpty()
        && itemFolderLength == folderLength
        && std::memcmp (path.toRawUTF8(), folderPath.toRawUTF8(), folderLength) == 0
        && base == prefix
        && item.sampleRate == sampleRate
        && item.lengthSeconds == length)
    {
        members.add (&item);
        return;
    }

    flushMultiMonoGroup();
    members.add (&item);
    folderPath = path;
    folderLength = itemFolderLength;
    prefix = base;
    sampleRate = item.sampleRate;
    length = item.lengthSeconds;
}

void MultiMonoGrouper::flushMultiMonoGroup()
{
    if (members.isEmpty())
        return;

    if (members.size() == 1)
        onGroup (members, members.getFirst()->path.getFileName());
    else
        onGroup (members, prefix + ".wav");

    reset();
}
