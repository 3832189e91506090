#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <memory>
#include <sys/types.h>

/** A buffered output stream over a file that this stream created itself, exclusively and never
    through a symbolic link. Every failure (a write, a seek, the flush of its buffer, an optional
    sync to disk and the close) is recorded in a status that outlives the stream, so a caller whose
    writer owns and deletes the stream still learns whether everything reached the file. */
class CheckedFileOutputStream : public juce::OutputStream
{
public:
    /** Shared between the stream and whoever checks it after the stream is gone. */
    struct Status
    {
        bool failed = false;
        int errorNumber = 0;   // errno of the first failure
        bool closed = false;
    };

    /** Creates the file (it must not exist) with the given permission bits (before the umask) and
        returns the stream, or null with errno set. With syncOnClose the data is synced to disk
        before the file is closed. */
    static std::unique_ptr<CheckedFileOutputStream> createExclusive (const juce::File& file, mode_t mode,
                                                                     bool syncOnClose);

    ~CheckedFileOutputStream() override;

    std::shared_ptr<const Status> getStatus() const noexcept { return status; }
    bool hasFailed() const noexcept { return status->failed; }
    int getFileDescriptor() const noexcept { return fd; }
    const juce::File& getFile() const noexcept { return file; }

    /** Writes out the buffer, syncs when asked and closes the file; false when anything failed now or
        before. Later calls do nothing and return the same answer. */
    bool close();

    void flush() override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;
    bool write (const void* data, size_t numBytes) override;

private:
    CheckedFileOutputStream (const juce::File& file, int fd, bool syncOnClose);

    bool flushBuffer();
    bool writeFully (const char* data, size_t numBytes);
    void fail (int errorNumber);
    void startWriteBack();

    juce::File file;
    int fd = -1;
    bool syncOnClose = false;
    juce::int64 position = 0;        // logical position, buffer included
    juce::int64 filePosition = 0;    // the descriptor's position
    juce::int64 windowStart = 0;
    std::array<juce::int64, 4> windowStarts {};   // of the windows handed to the disk, oldest first
    juce::HeapBlock<char> buffer;
    size_t bufferUsed = 0;
    std::shared_ptr<Status> status = std::make_shared<Status>();

    static constexpr size_t bufferSize = 16384;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CheckedFileOutputStream)
};
