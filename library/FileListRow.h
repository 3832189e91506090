#pragma once

#include "library/FileListModel.h"

/** One row of the file list: one file, or the members of a multi-mono set in set order. */
struct FileListRow
{
    juce::Array<const FileListModel::FileItem*> files;   // never empty
    juce::String name;                                   // file name with extension, or the set's name
    juce::int64 totalSize = 0;
    int totalChannels = 0;

    const FileListModel::FileItem& first() const noexcept { return *files.getFirst(); }
};
