/*
 * Keeps the file list's rows in display order as a list of vectors, with the index of each
 * vector's first row in starts; lookups binary-search starts, and an insertion edits one block,
 * splitting it once it reaches twice the target size.
 */
#include "library/FileListRowList.h"

#include <algorithm>

namespace
{
constexpr size_t targetBlockSize = 256;
} // namespace

const FileListRow* FileListRowList::get (int index) const noexcept
{
    if (index < 0 || index >= total)
        return nullptr;

    const auto b = (size_t) findBlock (index);
    return &blocks[b][(size_t) (index - starts[b])];
}

int FileListRowList::findBlock (int index) const noexcept
{
    // upper_bound finds the first block starting after the index, so the one before it starts at
    // or before it; starts[0] is always 0, so a valid index never gives -1.
    const auto it = std::upper_bound (starts.begin(), starts.end(), index);
    return (int) std::distance (starts.begin(), it) - 1;
}

void FileListRowList::clear()
{
    blocks.clear();
    starts.clear();
    total = 0;
}

void FileListRowList::insert (int index, FileListRow&& row)
{
    jassert (index >= 0 && index <= total);
    index = juce::jlimit (0, total, index);

    if (blocks.empty())
    {
        blocks.emplace_back().reserve (targetBlockSize);
        starts.push_back (0);
    }

    // The end of the list belongs to the last block; otherwise the block holding the index.
    const auto b = index == total ? blocks.size() - 1 : (size_t) findBlock (index);
    auto& block = blocks[b];
    block.insert (block.begin() + (index - starts[b]), std::move (row));
    ++total;

    // A block of 512 rows keeps its first 256, and the rest become a new block after it, whose
    // start the update below sets.
    if (block.size() >= 2 * targetBlockSize)
    {
        std::vector<FileListRow> upper (std::make_move_iterator (block.begin() + (long) targetBlockSize),
                                        std::make_move_iterator (block.end()));
        block.erase (block.begin() + (long) targetBlockSize, block.end());
        blocks.insert (blocks.begin() + (long) b + 1, std::move (upper));
        starts.insert (starts.begin() + (long) b + 1, 0);
    }

    // Only the blocks after b shift by the inserted row.
    updateStartsFrom (b + 1);
}

void FileListRowList::updateStartsFrom (size_t block)
{
    // starts[0] stays 0, so the loop begins at 1; each start is the previous start plus that
    // block's size.
    for (auto i = std::max<size_t> (block, 1); i < blocks.size(); ++i)
        starts[i] = starts[i - 1] + (int) blocks[i - 1].size();
}

void FileListRowList::assign (std::vector<FileListRow>&& rows)
{
    clear();
    total = (int) rows.size();

    // For example, 600 rows give blocks of 256, 256 and 88 rows starting at 0, 256 and 512.
    for (size_t first = 0; first < rows.size(); first += targetBlockSize)
    {
        const auto last = std::min (rows.size(), first + targetBlockSize);
        starts.push_back ((int) first);
        blocks.emplace_back (std::make_move_iterator (rows.begin() + (long) first),
                             std::make_move_iterator (rows.begin() + (long) last));
    }
}

std::vector<FileListRow> FileListRowList::takeAll()
{
    std::vector<FileListRow> rows;
    rows.reserve ((size_t) total);

    for (auto& block : blocks)
        std::move (block.begin(), block.end(), std::back_inserter (rows));

    clear();
    return rows;
}
