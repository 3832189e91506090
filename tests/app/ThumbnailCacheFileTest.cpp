/*
 * Tests writeThumbnailCacheFile and readThumbnailCacheFile against juce::AudioThumbnailCache. The
 * file is the tag ThmC, a little-endian entry count, then entries of an 8-byte hash, an 8-byte
 * length and that many data bytes. Tests fill caches with alternating-sign thumbnails, write them,
 * read them into a fresh cache and check which hashes load. Damaged, foreign, cut or missing files
 * must yield nothing, or only the whole entries before the damage. A write that fails under a file
 * size limit, run in a child process, must leave the previous file untouched.
 */
#include "app/ThumbnailCacheFile.h"
#include "support/TestSupport.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>

namespace
{
// Reads the whole file into a block for byte-level checks.
juce::MemoryBlock readAll (const juce::File& f)
{
    juce::MemoryBlock block;
    f.loadFileAsData (block);
    return block;
}

void storeThumbnail (juce::AudioThumbnailCache& cache, juce::AudioFormatManager& formats, juce::int64 hash, float level)
{
    // 64 samples per thumbnail point; 4800 samples at 48 kHz make 0.1 s, the length checked after
    // a reload.
    juce::AudioThumbnail thumb (64, formats, cache);
    thumb.reset (1, 48000.0, 4800);
    juce::AudioBuffer<float> buffer (1, 4800);
    for (int i = 0; i < 4800; ++i)
        buffer.setSample (0, i, (i % 2 == 0 ? level : -level));
    thumb.addBlock (0, buffer, 0, 4800);
    // The hash is the key that later loadThumb calls look up.
    cache.storeThumb (thumb, hash);
}

/** Writes a cache file holding one waveform per (hash, level). */
void writeCacheFileOf (const juce::File& file, juce::AudioFormatManager& formats,
                       std::initializer_list<std::pair<juce::int64, float>> thumbnails)
{
    // Room for 1024 entries, more than any cache these tests fill.
    juce::AudioThumbnailCache cache (1024);

    for (const auto& [hash, level] : thumbnails)
        storeThumbnail (cache, formats, hash, level);

    writeThumbnailCacheFile (cache, file);
}
} // namespace

TEST (ThumbnailCacheFile, EmptyCacheIsMagicAndZeroCount)
{
    testing_support::TempFolder tmp;
    juce::AudioThumbnailCache cache (1024);
    writeThumbnailCacheFile (cache, tmp["thumbnails.dat"]);

    auto bytes = readAll (tmp["thumbnails.dat"]);
    // An empty cache writes only the 4-byte tag and a zero count: 8 bytes.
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
        // 100000 zero bytes, longer than the new contents, so a leftover tail would show in the
        // size checks.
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
    // The entry count sits at offset 4, little-endian.
    EXPECT_EQ ((int) juce::ByteOrder::littleEndianInt (data + 4), 2);

    // walk the entries: hash, size, data; nothing after the last one
    size_t pos = 8;
    juce::Array<juce::int64> hashes;
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_LE (pos + 16, bytes.getSize());
        hashes.add ((juce::int64) juce::ByteOrder::littleEndianInt64 (data + pos));
        // Each entry is a 16-byte header (hash at +0, length at +8) plus length bytes of data. The
        // walk must end exactly at the file's end, showing the old tail is gone.
        pos += 16 + (size_t) juce::ByteOrder::littleEndianInt64 (data + pos + 8);
    }
    EXPECT_EQ (pos, bytes.getSize());
    EXPECT_TRUE (hashes.contains (1234567890123LL));
    EXPECT_TRUE (hashes.contains (-42));

    juce::AudioThumbnailCache restored (1024);
    readThumbnailCacheFile (restored, file);
    juce::AudioThumbnail thumb (64, formats, restored);
    ASSERT_TRUE (restored.loadThumb (thumb, 1234567890123LL));
    // 4800 samples at 48000 Hz is 0.1 s.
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
    writeCacheFileOf (file, formats, { { 7, 0.5f } });
    juce::MemoryBlock whole;
    file.loadFileAsData (whole);
    auto truncated = tmp["truncated.dat"];
    // Ten bytes short, so the only entry's data is cut.
    truncated.replaceWithData (whole.getData(), whole.getSize() - 10);

    // a file whose entry claims an enormous size
    juce::MemoryOutputStream lying;
    lying.write ("ThmC", 4);
    lying.writeInt (1);
    lying.writeInt64 (9);
    // A length of int64 max, far beyond the three bytes that follow.
    lying.writeInt64 (std::numeric_limits<juce::int64>::max());
    lying.write ("abc", 3);
    auto lyingFile = tmp["lying.dat"];
    lyingFile.replaceWithData (lying.getData(), lying.getDataSize());

    auto foreign = tmp["foreign.dat"];
    // A wrong tag followed by a count of one.
    foreign.replaceWithText ("XXXX\x01\x00\x00\x00 garbage");

    // Each of these must leave the cache without hash 7; the cut file is checked separately below.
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
    // The intact file does load hash 7, so the failures come from the damage and not from the
    // hash.
    EXPECT_TRUE (cache.loadThumb (thumb, 7));

    // a cut-off entry is not taken (it would show as a partly flat waveform, never analysed again)
    juce::AudioThumbnailCache cutCache (1024);
    readThumbnailCacheFile (cutCache, truncated);
    juce::AudioThumbnail cutThumb (64, formats, cutCache);
    EXPECT_FALSE (cutCache.loadThumb (cutThumb, 7));
}

// Whole entries before a damaged one are kept; the damaged one and anything after it are not.
TEST (ThumbnailCacheFile, OnlyWholeEntriesAreTaken)
{
    testing_support::TempFolder tmp;
    juce::AudioFormatManager formats;
    auto file = tmp["thumbnails.dat"];

    writeCacheFileOf (file, formats, { { 1, 0.5f }, { 2, 0.25f } });

    juce::MemoryBlock whole;
    ASSERT_TRUE (file.loadFileAsData (whole));
    // The first entry's length sits after the 8-byte file header and its 8-byte hash.
    const auto firstLength = (size_t) juce::ByteOrder::littleEndianInt64 (juce::addBytesToPointer (whole.getData(), 8 + 8));
    const auto second = 8 + 16 + firstLength;   // where the second entry's hash starts
    // More than 52 bytes of the second entry's data exist, so every offset the damage cases write
    // at (up to +28, four bytes) lies inside the file.
    ASSERT_LT (second + 16 + 52, whole.getSize());

    struct Case
    {
        const char* what;
        std::function<void (juce::MemoryBlock&)> damage;
        bool secondKept;
    };

    // Overwrites four bytes at the given offset with an int in host byte order.
    const auto setInt = [] (juce::MemoryBlock& b, size_t at, int value) { b.copyFrom (&value, at, 4); };

    // Within the second entry's data, the first four bytes are a tag, +24 holds a point count and
    // +28 a channel count. Damage to any of these drops the second entry. An entry count above
    // what is present still keeps both whole entries.
    const std::vector<Case> cases {
        { "intact", [] (juce::MemoryBlock&) {}, true },
        { "cut in the second entry's points", [] (juce::MemoryBlock& b) { b.setSize (b.getSize() - 3); }, false },
        { "cut in the second entry's header", [&] (juce::MemoryBlock& b) { b.setSize (second + 16 + 20); }, false },
        { "the second entry claims more points", [&] (juce::MemoryBlock& b) { setInt (b, second + 16 + 24, 1 << 30); }, false },
        { "the second entry claims more channels", [&] (juce::MemoryBlock& b) { setInt (b, second + 16 + 28, 40000); }, false },
        { "the second entry claims a negative count", [&] (juce::MemoryBlock& b) { setInt (b, second + 16 + 24, -1); }, false },
        { "the second entry is not a waveform", [&] (juce::MemoryBlock& b) { b.copyFrom ("xxxx", second + 16, 4); }, false },
        { "the file claims more entries than it holds", [] (juce::MemoryBlock& b) { int n = 3; b.copyFrom (&n, 4, 4); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case damages its own copy of the intact bytes.
        auto bytes = whole;
        c.damage (bytes);
        auto damaged = tmp["damaged.dat"];
        ASSERT_TRUE (damaged.replaceWithData (bytes.getData(), bytes.getSize()));

        juce::AudioThumbnailCache cache (1024);
        readThumbnailCacheFile (cache, damaged);
        juce::AudioThumbnail thumb (64, formats, cache);
        ASSERT_TRUE (cache.loadThumb (thumb, 1));
        EXPECT_NEAR (thumb.getApproximatePeak(), 0.5f, 0.01f);
        EXPECT_EQ (cache.loadThumb (thumb, 2), c.secondKept);
    }
}

// Writing over the file with too little room (a file size limit, as a full disk would) leaves the
// previous file as it was and nothing beside it. The child process sets the limit for itself.
TEST (ThumbnailCacheFile, AFailedWriteKeepsThePreviousFile)
{
    testing_support::TempFolder tmp;
    auto file = tmp["thumbnails.dat"];
    juce::AudioFormatManager formats;

    writeCacheFileOf (file, formats, { { 1, 0.5f } });

    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // The child lowers its own file size limit, so the parent's limits stay as they were; the path
    // reaches it through the environment.
    testing_support::runChildTest ("ThumbnailCacheFileChild.DISABLED_WriteUnderAFileSizeLimit",
                                   { "WAVORIUM_THUMBNAILS_CHILD_FILE=" + file.getFullPathName() });

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    // Byte for byte the previous file.
    EXPECT_TRUE (after == before);

    juce::StringArray names;
    // Lists everything in the folder without following links, to catch any file left beside the
    // cache file.
    for (const auto& entry : juce::RangedDirectoryIterator (tmp.getFolder(), false, "*", juce::File::findFiles | juce::File::findDirectories, juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getFileName());
    EXPECT_EQ (names, juce::StringArray ("thumbnails.dat"));
}

TEST (ThumbnailCacheFileChild, DISABLED_WriteUnderAFileSizeLimit)
{
    const juce::File file (juce::SystemStats::getEnvironmentVariable ("WAVORIUM_THUMBNAILS_CHILD_FILE", {}));
    ASSERT_TRUE (file.existsAsFile());

    juce::AudioFormatManager formats;
    juce::AudioThumbnailCache cache (1024);

    for (int i = 0; i < 20; ++i)
        storeThumbnail (cache, formats, 100 + i, 0.1f);

    ::signal (SIGXFSZ, SIG_IGN);
    // A limit of three times the current file, which twenty thumbnails exceed. With SIGXFSZ
    // ignored, exceeding the limit makes the write fail instead of ending the process.
    const auto limit = (rlim_t) file.getSize() * 3;
    rlimit rl { limit, limit };
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    // The parent judges the result by comparing the file afterwards.
    writeThumbnailCacheFile (cache, file);
}

TEST (ThumbnailCacheFile, UnwritableLocationIsIgnored)
{
    testing_support::TempFolder tmp;
    juce::AudioThumbnailCache cache (16);
    // A path under folders that do not exist; the call must simply return, and there is nothing
    // further to check.
    writeThumbnailCacheFile (cache, tmp["missing-folder/thumbnails.dat"].getParentDirectory().getChildFile ("x/y"));
    SUCCEED();
}
