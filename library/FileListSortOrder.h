#pragma once

#include <juce_core/juce_core.h>

/** The file list's sort column and direction, stored as "<columnId>,<1|0>". */
struct FileListSortOrder
{
    int columnId = 1;
    bool forwards = true;

    juce::String toString() const;

    /** Reads a stored value: the leading integer of each part; a missing part gives column 1,
        ascending. Text that is not a number gives column 0, under which every row compares equal. */
    static FileListSortOrder fromString (const juce::String& text);

    bool operator== (const FileListSortOrder& other) const noexcept
    {
        return columnId == other.columnId && forwards == other.forwards;
    }
    bool operator!= (const FileListSortOrder& other) const noexcept { return ! operator== (other); }
};
