#include "app/ThumbnailCacheFile.h"
#include "support/TestSupport.h"

namespace
{
juce::MemoryBlock readAll (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

void storeThumbnail (juce::AudioThumbnailCache& cache, juce::AudioFormatManager& formats, juce::int64 hash, float level)
{
    juce::AudioThumbnail thumb (64, formats, cache);
    thumb.reset (1, 48000.0, 4800);
    juce::AudioBuffer<float> buffer (1, 4800);
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, (i % 2 == 0 ? level : -level));
    thumb.addBlock (0, buffer, 0, 4800);
    cache.storeThumb (thumb, hash);
}
} // namespace

TEST (ThumbnailCacheFile, EmptyCacheIsMagicAndZeroCount)
{
    testing_support::TempFolder tmp;
    juce::AudioThumbnailCache cache (1024);
    writeThumbnailCacheFile (cache, tmp["thumbnails.dat"]);

    auto bytes = readAll (tmp["thumbnails.dat"]);
    ASSERT_EQ (bytes.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "ThmC");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (bytes.getData(), 4)), 0u);
}

TEST (ThumbnailCacheFile, EntriesRoundTripAndALongerOldFileIsTruncated)
{
    testing_support::TempFolder tmp;
    auto file = tmp["thumbnails.dat"];
    juce::AudioFormatManager formats;

    // an old, longer file
    {
        juce::MemoryBlock junk (100000, true);
        ASSERT_TRUE (file.replaceWithData (junk.getData(), junk.getSize()));
    }

    juce::AudioThumbnailCache cache (1024);
    storeThumbnail (cache, formats, 1234567890123LL, 0.5f);
    storeThumbnail (cache, formats, -42, 0.25f);
    writeThumbnailCacheFile (cache, file);

    auto bytes = readAll (file);
    ASSERT_GT (bytes.getSize(), 8u);
    ASSERT_LT (bytes.getSize(), 100000u);
    auto* data = static_cast<const char*> (bytes.getData());
    EXPECT_EQ (juce::String::fromUTF8 (data, 4), "ThmC");
    EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (data + 4), 2);

    // walk the entries: hash, size, data; nothing after the last one
    size_t pos = 8;
    juce::Array<juce::int64> hashes;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_LE (pos + 16, bytes.getSize());
        hashes.add ((juce::int64) juce::ByteOrder::littleEndianInt64 (data + pos));
        pos += 16 + (size_t) juce::ByteOrder::littleEndianInt64 (data + pos + 8);
    }
    EXPECT_EQ (pos, bytes.getSize());
    EXPECT_TRUE (hashes.contains (1234567890123LL));
    EXPECT_TRUE (hashes.contains (-42));

    juce::AudioThumbnailCache restored (1024);
    readThumbnailCacheFile (restored, file);
    juce::AudioThumbnail thumb (64, formats, restored);
    ASSERT_TRUE (restored.loadThumb (thumb, 1234567890123LL));
    EXPECT_EQ (thumb.getTotalLength(), 0.1);
    EXPECT_NEAR (thumb.getApproximatePeak(), 0.5f, 0.01f);
    EXPECT_TRUE (restored.loadThumb (thumb, -42));
    EXPECT_NEAR (thumb.getApproximatePeak(), 0.25f, 0.01f);
}

TEST (ThumbnailCacheFile, MissingForeignOrTruncatedFileStartsEmpty)
{
    testing_support::TempFolder tmp;
    juce::AudioFormatManager formats;
    auto file = tmp["thumbnails.dat"];

    // a file holding one entry, cut short in the middle of its data
    {
        juce::AudioThumbnailCache source (1024);
        storeThumbnail (source, formats, 7, 0.5f);
        writeThumbnailCacheFile (source, file);
    }
    juce::MemoryBlock whole;
    file.loadFileAsData (whole);
    auto truncated = tmp["truncated.dat"];
    truncated.replaceWithData (whole.getData(), whole.getSize() - 10);

    // a file whose entry claims an enormous size
    juce::MemoryOutputStream lying;
    lying.write ("ThmC", 4);
    lying.writeInt (1);
    lying.writeInt64 (9);
    lying.writeInt64 (std::numeric_limits<juce::int64>::max());
    lying.write ("abc", 3);
    auto lyingFile = tmp["lying.dat"];
    lyingFile.replaceWithData (lying.getData(), lying.getDataSize());

    auto foreign = tmp["foreign.dat"];
    foreign.replaceWithText ("XXXX\x01\x00\x00\x00 garbage");

    for (auto f : { tmp["missing.dat"], foreign, lyingFile })
    {
        SCOPED_TRACE (f.getFileName());
        juce::AudioThumbnailCache cache (1024);
        readThumbnailCacheFile (cache, f);

        juce::AudioThumbnail thumb (64, formats, cache);
        EXPECT_FALSE (cache.loadThumb (thumb, 7));
    }

    juce::AudioThumbnailCache cache (1024);
    readThumbnailCacheFile (cache, file);
    juce::AudioThumbnail thumb (64, formats, cache);
    EXPECT_TRUE (cache.loadThumb (thumb, 7));

    // a cut-off entry is read no further than the end of the file
    juce::AudioThumbnailCache cutCache (1024);
    readThumbnailCacheFile (cutCache, truncated);
    juce::AudioThumbnail cutThumb (64, formats, cutCache);
    cutCache.loadThumb (cutThumb, 7);
    EXPECT_LE (cutThumb.getTotalLength(), 0.1);
}

TEST (ThumbnailCacheFile, UnwritableLocationIsIgnored)
{
    testing_support::TempFolder tmp;
    juce::AudioThumbnailCache cache (16);
    writeThumbnailCacheFile (cache, tmp["missing-folder/thumbnails.dat"].getParentDirectory().getChildFile ("x/y"));
    SUCCEED();
}
