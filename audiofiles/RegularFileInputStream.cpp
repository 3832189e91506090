/*
 * Wraps a POSIX descriptor as a juce::InputStream that reads with pread at its own position,
 * counts failed reads and keeps the first error. It also builds audio readers on copies of one
 * open descriptor. createReaderFor opens the file once some format claims it, then gives each
 * claiming format a duplicate descriptor. It refuses the file if a header read failed, and wraps
 * every reader except the WAV one in a CheckedAudioFormatReader. isFileAt compares device and
 * inode to tell whether a path still names the open file.
 */
#include "audiofiles/RegularFileInputStream.h"
#include "audiofiles/CheckedAudioFormatReader.h"
#include "audiofiles/VorbisChannelOrder.h"
#include "audiofiles/WavAudioFormatReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

RegularFileInputStream::RegularFileInputStream (const juce::File& file)
{
    const auto& path = file.getFullPathName();

    if (path.isEmpty())
        return;

    // O_NONBLOCK lets open() return at once on a pipe, so the type check below can refuse it; the
    // flag does not affect reads of a regular file.
    fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);

    struct stat info {};

    // Calling fstat on the descriptor checks what was actually opened, not what the path names
    // now.
    if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
        ::close (fd);
        fd = -1;
    }
}

RegularFileInputStream::~RegularFileInputStream()
{
    if (fd >= 0)
        ::close (fd);
}

std::unique_ptr<RegularFileInputStream> RegularFileInputStream::reopen() const
{
    if (fd < 0)
        return {};

    // The copy shares the open file, but the new stream starts its own position at 0, and pread
    // keeps the two positions independent.
    const int copy = ::fcntl (fd, F_DUPFD_CLOEXEC, 0);
    return copy >= 0 ? std::unique_ptr<RegularFileInputStream> (new RegularFileInputStream (copy)) : nullptr;
}

std::unique_ptr<juce::AudioFormatReader> RegularFileInputStream::createReaderFor (juce::AudioFormatManager& formats,
                                                                                  const juce::File& file)
{
    // Opened only when a format claims the file; each attempt reads a copy of its own.
    if (std::none_of (formats.begin(), formats.end(), [&file] (auto* format) { return format->canHandleFile (file); }))
        return {};

    const RegularFileInputStream opened (file);
    return opened.openedOk() ? createReaderFor (formats, file, opened) : nullptr;
}

std::unique_ptr<juce::AudioFormatReader> RegularFileInputStream::createReaderFor (juce::AudioFormatManager& formats,
                                                                                  const juce::File& file,
                                                                                  const RegularFileInputStream& opened)
{
    for (auto* format : formats)
    {
        if (! format->canHandleFile (file))
            continue;

        // Each attempt gets a fresh duplicate, so a format that fails leaves the next one a stream
        // at position 0.
        auto stream = opened.reopen();

        if (stream == nullptr)
            continue;

        auto& readStream = *stream;   // owned by the reader once it is made
        // The reader is handed the stream, so readStream stays valid only as long as the reader
        // lives.
        std::unique_ptr<juce::AudioFormatReader> reader (format->createReaderFor (stream.release(), true));

        if (reader == nullptr)
            continue;

        // A header that could not be read whole would show part of the file as all of it.
        if (readStream.getNumFailedReads() != 0)
            return {};

        if (dynamic_cast<juce::mod::WavAudioFormatReader*> (reader.get()) != nullptr)
            return reader;   // reports failed reads itself

        // Only Ogg Vorbis readers get a channel map, which reorders their channels into the
        // program's order.
        const auto* channelMap = dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr
                                     ? VorbisChannelOrder::vorbisIndices ((int) reader->numChannels)
                                     : nullptr;

        return std::make_unique<CheckedAudioFormatReader> (std::move (reader), readStream, channelMap);
    }

    return {};
}

bool RegularFileInputStream::isFileAt (const juce::File& path) const
{
    struct stat opened {}, named {};

    // Both stat calls must succeed and the device and inode must match; an empty path or a closed
    // stream gives false.
    return fd >= 0 && path.getFullPathName().isNotEmpty() && ::fstat (fd, &opened) == 0
        && ::stat (path.getFullPathName().toRawUTF8(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

juce::int64 RegularFileInputStream::getTotalLength()
{
    struct stat info {};
    // The length is asked of the descriptor each time, so a file that grows or shrinks shows its
    // current size; the result is -1 when it cannot be asked.
    return fd >= 0 && ::fstat (fd, &info) == 0 ? (juce::int64) info.st_size : -1;
}

bool RegularFileInputStream::isExhausted()
{
    // Because getTotalLength returns -1 when it fails, a failing fstat also counts as exhausted.
    return lastReadFailed || position >= getTotalLength();
}

int RegularFileInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (fd < 0 || destBuffer == nullptr || maxBytesToRead <= 0)
        return 0;

    auto* dest = static_cast<char*> (destBuffer);
    int total = 0;

    // The loop is needed because pread may return fewer bytes than asked before the end of the
    // file.
    while (total < maxBytesToRead)
    {
        const auto numRead = ::pread (fd, dest + total, (size_t) (maxBytesToRead - total), (off_t) position);

        if (numRead < 0)
        {
            // A call interrupted by a signal is retried and not counted as a failure.
            if (errno == EINTR)
                continue;

            // Kept without allocating: the audio thread reads through this stream too.
            if (readError == 0)
                readError = errno != 0 ? errno : EIO;

            ++numFailedReads;
            lastReadFailed = true;
            break;
        }

        // Zero bytes means the end of the file: the total comes back short without any failure
        // recorded.
        if (numRead == 0)
            break;

        total += (int) numRead;
        position += numRead;
        // Any successful chunk clears the failed state, so isExhausted again judges by position
        // alone.
        lastReadFailed = false;
    }

    return total;
}

juce::int64 RegularFileInputStream::getPosition()
{
    return position;
}

bool RegularFileInputStream::setPosition (juce::int64 newPosition)
{
    // A negative position is clamped to 0, and a position past the end is allowed and simply reads
    // nothing.
    position = juce::jmax ((juce::int64) 0, newPosition);
    return fd >= 0;
}
