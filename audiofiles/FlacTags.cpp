/*
 * Copies the Vorbis comment and picture metadata blocks of one FLAC file into another through
 * libFLAC's metadata chain interface. copy reads the source chain and clones each carried block.
 * It then reads the target chain, deletes the target's own carried blocks, inserts the clones,
 * writes the chain back and fsyncs the target. The unique_ptr aliases with their deleters free
 * chains, iterators and blocks on every early return.
 */
#include "audiofiles/FlacTags.h"

#include <FLAC/metadata.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace
{
struct ChainDeleter
{
    void operator() (FLAC__Metadata_Chain* chain) const { FLAC__metadata_chain_delete (chain); }
};

struct IteratorDeleter
{
    void operator() (FLAC__Metadata_Iterator* iterator) const { FLAC__metadata_iterator_delete (iterator); }
};

struct BlockDeleter
{
    void operator() (FLAC__StreamMetadata* block) const { FLAC__metadata_object_delete (block); }
};

using Chain = std::unique_ptr<FLAC__Metadata_Chain, ChainDeleter>;
using Iterator = std::unique_ptr<FLAC__Metadata_Iterator, IteratorDeleter>;
using Block = std::unique_ptr<FLAC__StreamMetadata, BlockDeleter>;

// The one test used both to pick blocks from the source and to remove them from the target, so the
// two sides always agree.
bool isCarried (FLAC__MetadataType type)
{
    return type == FLAC__METADATA_TYPE_VORBIS_COMMENT || type == FLAC__METADATA_TYPE_PICTURE;
}

Chain readChain (const juce::File& file)
{
    Chain chain (FLAC__metadata_chain_new());

    // A file libFLAC cannot read as FLAC gives an empty chain; for `from` this leaves nothing to
    // carry, and copy returns true.
    if (chain == nullptr || ! FLAC__metadata_chain_read (chain.get(), file.getFullPathName().toRawUTF8()))
        return {};

    return chain;
}

Iterator iterate (FLAC__Metadata_Chain* chain)
{
    Iterator iterator (FLAC__metadata_iterator_new());

    if (iterator != nullptr)
        FLAC__metadata_iterator_init (iterator.get(), chain);

    return iterator;
}

bool syncToDisk (const juce::File& file)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    // The fsync result is kept so that the descriptor is still closed, and a failure of either
    // call returns false.
    const bool synced = ::fsync (fd) == 0;
    return ::close (fd) == 0 && synced;
}
} // namespace

bool FlacTags::copy (const juce::File& from, const juce::File& to)
{
    std::vector<Block> carried;
    bool hasComments = false;

    if (auto source = readChain (from))
    {
        auto iterator = iterate (source.get());

        if (iterator == nullptr)
            return false;

        do
        {
            const auto type = FLAC__metadata_iterator_get_block_type (iterator.get());

            if (! isCarried (type))
                continue;

            auto* block = FLAC__metadata_iterator_get_block (iterator.get());

            if (type == FLAC__METADATA_TYPE_VORBIS_COMMENT)
                hasComments = hasComments || block->data.vorbis_comment.num_comments > 0;

            // Cloned because the source chain, and every block it holds, is freed when `source`
            // goes out of scope at the end of this if.
            Block clone (FLAC__metadata_object_clone (block));

            if (clone == nullptr)
                return false;

            carried.push_back (std::move (clone));
        }
        while (FLAC__metadata_iterator_next (iterator.get()));
    }

    // Only the encoder's own name: nothing of the recording's to carry.
    if (carried.empty() || (! hasComments && carried.size() == 1
                            && carried.front()->type == FLAC__METADATA_TYPE_VORBIS_COMMENT))
        return true;

    auto target = readChain (to);

    if (target == nullptr)
        return false;

    auto iterator = iterate (target.get());

    if (iterator == nullptr)
        return false;

    // The written file's own comment block (the encoder's name) gives way to the recording's.
    do
    {
        // Passing false removes the block outright instead of leaving padding in its place.
        if (isCarried (FLAC__metadata_iterator_get_block_type (iterator.get())))
            if (! FLAC__metadata_iterator_delete_block (iterator.get(), false))
                return false;
    }
    while (FLAC__metadata_iterator_next (iterator.get()));

    // After the loop the iterator is on the last block, and each insertion moves it to the new
    // block, so the clones follow one another in their source order.
    for (auto& block : carried)
    {
        if (! FLAC__metadata_iterator_insert_block_after (iterator.get(), block.get()))
            return false;

        // Released only after a successful insert; on failure the unique_ptr still frees the
        // block.
        block.release();   // the chain owns it now
    }

    // Gathers the chain's padding into one block at the end.
    FLAC__metadata_chain_sort_padding (target.get());

    // Keeping the stats keeps the permission bits the new file was given.
    if (! FLAC__metadata_chain_write (target.get(), true, true))
        return false;

    return syncToDisk (to);
}
