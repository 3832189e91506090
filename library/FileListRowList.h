#pragma once

#include "library/FileListRow.h"

#include <vector>

/** The rows of the file list in display order. Kept in blocks of a few hundred rows, so that
    inserting one row costs about the square root of the row count instead of the whole count,
    while access by index stays a short binary search. */
class FileListRowList
{
public:
    FileListRowList() = default;

    int size() const noexcept { return total; }
    bool isEmpty() const noexcept { return total == 0; }

    /** The row at the index, or null outside 0 .. size() - 1. */
    const FileListRow* get (int index) const noexcept;

    void clear();

    /** Inserts before the index (0 .. size()). */
    void insert (int index, FileListRow&& row);

    /** Replaces every row, keeping the given order. */
    void assign (std::vector<FileListRow>&& rows);

    /** Moves every row out in order; the list is then empty. */
    std::vector<FileListRow> takeAll();

private:
    int findBlock (int index) const noexcept;
    void updateStartsFrom (size_t block);

    std::vector<std::vector<FileListRow>> blocks;
    std::vector<int> starts;   // index of each block's first row
    int total = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListRowList)
};
