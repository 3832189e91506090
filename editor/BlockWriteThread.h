#pragma once

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

/** A thread of its own that writes blocks in the order they are handed to it, so that a job makes
    the next block while the last one goes to the file. The blocks come from a small ring; once a
    write has failed, no later block is written. */
class BlockWriteThread : private juce::Thread
{
public:
    /** Writes one block's bytes; false when the write failed. */
    using Write = std::function<bool (const char* data, size_t numBytes)>;

    BlockWriteThread (const juce::String& name, size_t blockBytes, Write write);

    /** Waits for the blocks handed over (unless a write failed), then stops the thread. */
    ~BlockWriteThread() override;

    /** A block to fill, once one is free; nullptr when a write has failed. */
    char* getFreeBlock();

    /** Hands over the block from the last getFreeBlock() holding numBytes bytes. */
    void submit (size_t numBytes);

    /** Waits until every block handed over is written; false when any write failed. */
    bool finish();

private:
    void run() override;

    Write write;
    std::vector<juce::HeapBlock<char>> blocks;
    std::vector<size_t> freeBlocks;
    std::deque<std::pair<size_t, size_t>> pending;   // block, bytes
    size_t filling = 0;
    bool busy = false, failed = false, stopping = false;
    std::mutex lock;
    std::condition_variable changed;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockWriteThread)
};
