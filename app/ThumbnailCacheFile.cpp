#include "app/ThumbnailCacheFile.h"
#include "editor/CheckedFileOutputStream.h"

#include <cstring>

namespace
{
// The framework's cache file: "ThmC", the number of entries, then per entry its hash, its length and
// that many bytes, which are one waveform as juce::AudioThumbnail::saveTo writes it: "jatm", a fixed
// header of 48 bytes, then two bytes per point and channel.
constexpr juce::int64 thumbnailHeaderBytes = 52;

int cacheFileMagic() noexcept
{
    return (int) juce::ByteOrder::littleEndianInt ("ThmC");
}

/** True when the bytes are one whole waveform whose counts agree with its length: a cut-short or
    damaged entry would otherwise show as a flat or wrong waveform, or ask for memory it claims. */
bool isWholeThumbnail (const juce::MemoryBlock& data)
{
    if ((juce::int64) data.getSize() < thumbnailHeaderBytes || std::memcmp (data.getData(), "jatm", 4) != 0)
        return false;

    juce::MemoryInputStream in (data, false);
    in.skipNextBytes (4 + 4 + 8 + 8);
    const auto numPoints = (juce::int64) in.readInt();
    const auto numChannels = (juce::int64) in.readInt();

    return numPoints >= 0 && numChannels >= 0
        && thumbnailHeaderBytes + 2 * numPoints * numChannels == (juce::int64) data.getSize();
}
} // namespace

void readThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || in.readInt() != cacheFileMagic())
        return;

    // Only whole entries reach the cache; reading stops at the first one that is not, as nothing
    // after it can be trusted to start where it should.
    juce::MemoryOutputStream kept;
    int numKept = 0;

    for (auto numEntries = in.readInt(); numEntries > 0 && ! in.isExhausted(); --numEntries)
    {
        const auto hash = in.readInt64();
        const auto length = in.readInt64();

        if (length < 0 || length > in.getNumBytesRemaining())
            break;

        juce::MemoryBlock data;

        if (in.readIntoMemoryBlock (data, (ssize_t) length) != (size_t) length || ! isWholeThumbnail (data))
            break;

        kept.writeInt64 (hash);
        kept.writeInt64 (length);
        kept << data;
        ++numKept;
    }

    juce::MemoryOutputStream whole;
    whole.writeInt (cacheFileMagic());
    whole.writeInt (numKept);
    whole << kept.getMemoryBlock();

    const auto bytes = whole.getMemoryBlock();
    juce::MemoryInputStream entries (bytes, false);
    cache.readFromStream (entries);
}

void writeThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file)
{
    // Written beside the file and put in its place only when whole: a full disk or a crash while
    // writing leaves the previous file as it was. The framework's file stream does not notice a
    // short write, so the checked one writes it.
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    auto out = CheckedFileOutputStream::createExclusive (temp.getFile(), 0644, true);

    if (out == nullptr)
        return;

    cache.writeToStream (*out);   // holds the cache's lock while it writes

    if (out->close())
        temp.overwriteTargetFileWithTemporary();
}
