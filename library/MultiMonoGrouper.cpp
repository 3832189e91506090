#include "library/MultiMonoGrouper.h"
#include "audiofiles/MultiMonoFileName.h"

MultiMonoGrouper::MultiMonoGrouper (bool handleMultiMonoToUse, GroupCallback onGroupToUse)
    : handleMultiMono (handleMultiMonoToUse),
      onGroup (std::move (onGroupToUse))
{
}

void MultiMonoGrouper::reset()
{
    members.clearQuick();
    folder = {};
    prefix = {};
    sampleRate = 0.0;
    length = 0.0;
}

void MultiMonoGrouper::groupMultiMonoStep (const FileListModel::FileItem& item)
{
    juce::String base;
    const auto isCandidate = handleMultiMono
                              && item.numChannels == 1
                              && parseMultiMonoFileName (item.path.getFileName(), &base, nullptr);

    if (! isCandidate)
    {
        flushMultiMonoGroup();
        onGroup (Items { &item }, item.path.getFileName());
        return;
    }

    const auto itemFolder = item.path.getParentDirectory().getFullPathName();

    // Paths compare exactly here: two folders that differ in case are two folders.
    if (! members.isEmpty()
        && itemFolder == folder
        && base == prefix
        && item.sampleRate == sampleRate
        && item.lengthSeconds == length)
    {
        members.add (&item);
        return;
    }

    flushMultiMonoGroup();
    members.add (&item);
    folder = itemFolder;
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
