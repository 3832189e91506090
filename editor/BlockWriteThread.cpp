/*
 * Runs a writer thread fed through a three-block ring: the caller takes a free block with
 * getFreeBlock(), fills it and hands it over with submit(), and run() writes pending blocks in
 * order and returns each one to the free list. One mutex guards every list and flag, and one
 * condition variable wakes both sides on any change. After the first failed write, later blocks
 * are returned unwritten and getFreeBlock() yields nullptr.
 */
#include "editor/BlockWriteThread.h"

namespace
{
// Three blocks: one filled, one written, one waiting, so that neither side waits for the other
// unless it is the slower one.
constexpr size_t numBlocks = 3;
}

BlockWriteThread::BlockWriteThread (const juce::String& name, size_t blockBytes, Write writeBlock)
    : juce::Thread (name), write (std::move (writeBlock))
{
    for (size_t i = 0; i < numBlocks; ++i)
    {
        blocks.emplace_back (blockBytes);
        freeBlocks.push_back (i);
    }

    startThread();
}

BlockWriteThread::~BlockWriteThread()
{
    finish();

    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
    }

    changed.notify_all();
    stopThread (-1);
}

char* BlockWriteThread::getFreeBlock()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return failed || ! freeBlocks.empty(); });

    if (failed)
        return nullptr;

    // filling is the only record of which block the next submit() hands over, so getFreeBlock()
    // and submit() calls must alternate.
    filling = freeBlocks.back();
    freeBlocks.pop_back();
    return blocks[filling].get();
}

void BlockWriteThread::submit (size_t numBytes)
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        pending.emplace_back (filling, numBytes);
    }

    changed.notify_all();
}

bool BlockWriteThread::finish()
{
    std::unique_lock<std::mutex> guard (lock);
    changed.wait (guard, [this] { return failed || (pending.empty() && ! busy); });
    return ! failed;
}

void BlockWriteThread::run()
{
    std::unique_lock<std::mutex> guard (lock);

    for (;;)
    {
        changed.wait (guard, [this] { return stopping || ! pending.empty(); });

        if (pending.empty())
            return;

        const auto [block, numBytes] = pending.front();
        pending.pop_front();
        busy = ! failed;

        if (busy)
        {
            // The lock is released while writing, so the caller can fill the next block in the
            // meantime.
            guard.unlock();
            const auto ok = write (blocks[block].get(), numBytes);
            guard.lock();
            failed = failed || ! ok;
            busy = false;
        }

        freeBlocks.push_back (block);
        changed.notify_all();
    }
}
