#include "editor/CheckedFileOutputStream.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::unique_ptr<CheckedFileOutputStream> CheckedFileOutputStream::createExclusive (const juce::File& file,
                                                                                   mode_t mode, bool syncOnClose)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
    {
        errno = ENOENT;
        return {};
    }

    // O_EXCL with O_CREAT never follows a link at the last component; O_NOFOLLOW says so twice.
    int fd;

    do
        fd = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    while (fd < 0 && errno == EINTR);

    if (fd < 0)
        return {};

    return std::unique_ptr<CheckedFileOutputStream> (new CheckedFileOutputStream (file, fd, syncOnClose));
}

CheckedFileOutputStream::CheckedFileOutputStream (const juce::File& f, int descriptor, bool sync)
    : file (f), fd (descriptor), syncOnClose (sync), buffer (bufferSize)
{
}

CheckedFileOutputStream::~CheckedFileOutputStream()
{
    close();
}

void CheckedFileOutputStream::fail (int errorNumber)
{
    if (! status->failed)
    {
        status->failed = true;
        status->errorNumber = errorNumber != 0 ? errorNumber : EIO;
    }
}

bool CheckedFileOutputStream::writeFully (const char* data, size_t numBytes)
{
    while (numBytes > 0)
    {
        const auto n = ::write (fd, data, numBytes);

        if (n < 0)
        {
            if (errno == EINTR)
                continue;

            fail (errno);
            return false;
        }

        if (n == 0)
        {
            fail (ENOSPC);
            return false;
        }

        data += n;
        numBytes -= (size_t) n;
        filePosition += n;
    }

    if (syncOnClose)
        startWriteBack();

    return true;
}

void CheckedFileOutputStream::startWriteBack()
{
    // A file that must reach the disk is handed to it in windows while it is written, so the sync at
    // the close has little left to do and the written pages do not crowd the cache of what is read.
    // Several windows stay in flight: a disk given one window at a time waits between them.
    constexpr juce::int64 window = 16 * 1024 * 1024;

    if (filePosition - windowStart < window)
        return;

   #if JUCE_LINUX
    ::sync_file_range (fd, windowStart, filePosition - windowStart, SYNC_FILE_RANGE_WRITE);

    const auto oldest = windowStarts.front();
    const auto oldestEnd = windowStarts[1];

    if (oldestEnd > oldest)
    {
        ::sync_file_range (fd, oldest, oldestEnd - oldest,
                           SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        ::posix_fadvise (fd, oldest, oldestEnd - oldest, POSIX_FADV_DONTNEED);
    }
   #endif

    std::rotate (windowStarts.begin(), windowStarts.begin() + 1, windowStarts.end());
    windowStarts.back() = windowStart;
    windowStart = filePosition;
}

bool CheckedFileOutputStream::flushBuffer()
{
    if (fd < 0)
        return false;

    if (bufferUsed == 0)
        return ! status->failed;

    const auto used = bufferUsed;
    bufferUsed = 0;
    return writeFully (buffer.get(), used);
}

void CheckedFileOutputStream::flush()
{
    flushBuffer();
}

bool CheckedFileOutputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return fd >= 0;

    if (! flushBuffer() && fd < 0)
        return false;

    if (::lseek (fd, (off_t) newPosition, SEEK_SET) != (off_t) newPosition)
    {
        fail (errno);
        return false;
    }

    filePosition = newPosition;

    position = newPosition;
    return true;
}

bool CheckedFileOutputStream::write (const void* data, size_t numBytes)
{
    if (fd < 0 || status->failed)
        return false;

    if (bufferUsed + numBytes <= bufferSize)
    {
        memcpy (buffer.get() + bufferUsed, data, numBytes);
        bufferUsed += numBytes;
    }
    else
    {
        if (! flushBuffer())
            return false;

        if (numBytes < bufferSize)
        {
            memcpy (buffer.get(), data, numBytes);
            bufferUsed = numBytes;
        }
        else if (! writeFully (static_cast<const char*> (data), numBytes))
        {
            return false;
        }
    }

    position += (juce::int64) numBytes;
    return true;
}

bool CheckedFileOutputStream::close()
{
    if (fd >= 0)
    {
        flushBuffer();

        if (syncOnClose && ! status->failed && ::fsync (fd) != 0)
            fail (errno);

        // A failed close can mean lost data on some file systems; it counts as a failure.
        if (::close (fd) != 0 && errno != EINTR)
            fail (errno);

        fd = -1;
        status->closed = true;
    }

    return ! status->failed;
}
