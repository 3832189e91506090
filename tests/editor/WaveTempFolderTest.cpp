#include "editor/WaveTempFolder.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
mode_t modeOf (const juce::File& f)
{
    struct stat info {};
    ::lstat (f.getFullPathName().toRawUTF8(), &info);
    return info.st_mode;
}

/** Sets or clears TMPDIR for one scope. */
class ScopedTmpDir
{
public:
    explicit ScopedTmpDir (const char* value)
    {
        if (const char* old = std::getenv ("TMPDIR"))
            previous = old;

        if (value != nullptr)
            ::setenv ("TMPDIR", value, 1);
        else
            ::unsetenv ("TMPDIR");
    }

    ~ScopedTmpDir()
    {
        if (previous.has_value())
            ::setenv ("TMPDIR", previous->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

private:
    std::optional<std::string> previous;
};
} // namespace

TEST (WaveTempFolder, FolderIsPrivateAndInsideAPerUserFolder)
{
    testing_support::TempFolder temp;
    const ScopedTmpDir tmpDir (temp.getFolder().getFullPathName().toRawUTF8());

    juce::File folder;
    ASSERT_TRUE (WaveTempFolder::getFolder (folder).wasOk());

    EXPECT_EQ (folder.getFileName(), "{452AEC1F-F33B-460E-9C50-31D22FD5AC8D}");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "wavorium-" + juce::String ((int) ::geteuid()));
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(), temp.getFolder());

    for (const auto& f : { folder, folder.getParentDirectory() })
    {
        EXPECT_TRUE (S_ISDIR (modeOf (f)));
        EXPECT_EQ (modeOf (f) & 0777, 0700u) << f.getFullPathName();
    }
}

// Copies of long multichannel recordings are gigabytes: without the user's own choice they go to
// /var/tmp, which stays on disk, not to /tmp, which many systems keep in memory.
TEST (WaveTempFolder, TheTemporaryFilesFolderIsTmpDirElseOnDisk)
{
    ASSERT_TRUE (juce::File ("/var/tmp").isDirectory());

    {
        const ScopedTmpDir tmpDir ("/some/where");
        EXPECT_EQ (WaveTempFolder::getBaseFolder(), juce::File ("/some/where"));
    }

    for (const char* value : { (const char*) nullptr, "", "relative/tmp" })
    {
        SCOPED_TRACE (value == nullptr ? "unset" : value);
        const ScopedTmpDir tmpDir (value);
        EXPECT_EQ (WaveTempFolder::getBaseFolder(), juce::File ("/var/tmp"));
    }
}

TEST (WaveTempFolder, RefusesALinkOrAFolderOfAnotherUserAndTightensItsOwn)
{
    testing_support::TempFolder temp;
    const auto real = temp["real"];
    ASSERT_TRUE (real.createDirectory());
    const auto link = temp["link"];
    ASSERT_EQ (::symlink (real.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_TRUE (WaveTempFolder::checkPrivateFolder (link).failed());
    EXPECT_TRUE (WaveTempFolder::checkPrivateFolder (temp["missing"]).failed());

    // A file where the folder should be.
    temp["file"].replaceWithText ("x");
    EXPECT_TRUE (WaveTempFolder::checkPrivateFolder (temp["file"]).failed());

    // Its own folder, open to others, is closed.
    ::chmod (real.getFullPathName().toRawUTF8(), 0777);
    EXPECT_TRUE (WaveTempFolder::checkPrivateFolder (real).wasOk());
    EXPECT_EQ (modeOf (real) & 0777, 0700u);

    // A folder owned by someone else (only root can make one here).
    if (::geteuid() == 0)
    {
        const auto other = temp["other"];
        ASSERT_TRUE (other.createDirectory());
        ASSERT_EQ (::chown (other.getFullPathName().toRawUTF8(), 65534, 65534), 0);
        EXPECT_TRUE (WaveTempFolder::checkPrivateFolder (other).failed());
    }
}

TEST (WaveTempFolder, CreatesDistinctEightDigitNamesExclusively)
{
    auto files = WaveTempFolder::createFiles (3);
    ASSERT_EQ (files.size(), 3u);

    std::set<juce::String> names;

    for (auto& f : files)
    {
        ASSERT_NE (f.stream, nullptr);
        EXPECT_TRUE (f.file.existsAsFile());
        EXPECT_TRUE (f.file.hasFileExtension (".wav"));
        const auto stem = f.file.getFileNameWithoutExtension();
        EXPECT_GE (stem.length(), 8);
        EXPECT_LE (stem.length(), 10);
        EXPECT_TRUE (stem.containsOnly ("0123456789")) << stem;
        EXPECT_EQ (modeOf (f.file) & 0777, 0600u);
        names.insert (stem);
    }

    EXPECT_EQ (names.size(), 3u);

    for (auto& f : files)
    {
        f.stream.reset();
        f.file.deleteFile();
    }
}

TEST (WaveTempFolder, ExclusiveCreationNeverWritesThroughALink)
{
    testing_support::TempFolder temp;
    const auto victim = temp["victim.wav"];
    victim.replaceWithText ("keep me");
    const auto link = temp["00012345.wav"];
    ASSERT_EQ (::symlink (victim.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);

    EXPECT_EQ (CheckedFileOutputStream::createExclusive (link, 0600, false), nullptr);
    EXPECT_EQ (victim.loadFileAsString(), "keep me");

    // The framework's rule for a taken name: a bracketed number without a space.
    const auto next = temp.getFolder().getNonexistentChildFile ("00012345", ".wav", true);
    EXPECT_EQ (next.getFileName(), "00012345(2).wav");
    auto stream = CheckedFileOutputStream::createExclusive (next, 0600, false);
    ASSERT_NE (stream, nullptr);
    EXPECT_TRUE (stream->write ("abc", 3));
    EXPECT_TRUE (stream->close());
    EXPECT_EQ (next.loadFileAsString(), "abc");
}

TEST (WaveTempFolder, EachThreadHasItsOwnRandomGenerator)
{
    juce::Random* mine = &WaveTempFolder::getThreadRandom();
    juce::Random* theirs = nullptr;

    std::thread other ([&theirs] { theirs = &WaveTempFolder::getThreadRandom(); });
    other.join();

    EXPECT_EQ (mine, &WaveTempFolder::getThreadRandom());
    EXPECT_NE (mine, theirs);
}

TEST (CheckedFileOutputStream, RecordsAFailedWriteAndKeepsTheFailureAfterClose)
{
    // /dev/full refuses every write with "no space left on the device"; the stream must say so
    // even when the failure only shows at the flush of its buffer.
    if (! juce::File ("/dev/full").exists())
        GTEST_SKIP() << "no /dev/full";

    testing_support::TempFolder temp;
    auto stream = CheckedFileOutputStream::createExclusive (temp["a"], 0600, false);
    ASSERT_NE (stream, nullptr);
    const int full = ::open ("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE (full, 0);
    ASSERT_EQ (::dup2 (full, stream->getFileDescriptor()), stream->getFileDescriptor());
    ::close (full);

    EXPECT_TRUE (stream->write ("small", 5));   // buffered
    auto status = stream->getStatus();
    stream.reset();
    EXPECT_TRUE (status->closed);
    EXPECT_TRUE (status->failed);
    EXPECT_EQ (status->errorNumber, ENOSPC);
}

// A synced stream hands its file to the disk in windows while it is written, several at a time; the
// file holds every byte in its place, the start rewritten at the end as a writer's header is.
TEST (CheckedFileOutputStream, SyncedFileOfManyWindowsHoldsEveryByte)
{
    testing_support::TempFolder temp;
    auto stream = CheckedFileOutputStream::createExclusive (temp["big"], 0600, true);
    ASSERT_NE (stream, nullptr);

    const auto byteAt = [] (juce::int64 i) { return (char) ((i * 2654435761u) >> 13); };
    constexpr juce::int64 total = 90 * 1024 * 1024 + 77;
    std::vector<char> piece;
    juce::int64 written = 0;

    for (size_t size = 1; written < total; size = (size * 7 + 5) % (3 * 1024 * 1024))
    {
        piece.resize ((size_t) juce::jmin ((juce::int64) size, total - written));

        for (size_t k = 0; k < piece.size(); ++k)
            piece[k] = byteAt (written + (juce::int64) k);

        ASSERT_TRUE (stream->write (piece.data(), piece.size()));
        written += (juce::int64) piece.size();
    }

    ASSERT_TRUE (stream->setPosition (0));
    ASSERT_TRUE (stream->write ("HEAD", 4));
    ASSERT_TRUE (stream->close());

    juce::FileInputStream in (temp["big"]);
    ASSERT_TRUE (in.openedOk());
    ASSERT_EQ (in.getTotalLength(), total);
    std::vector<char> back (1 << 20);

    for (juce::int64 pos = 0; pos < total;)
    {
        const auto n = in.read (back.data(), (int) back.size());
        ASSERT_GT (n, 0);

        for (int k = 0; k < n; ++k, ++pos)
            ASSERT_EQ (back[(size_t) k], pos < 4 ? "HEAD"[pos] : byteAt (pos)) << "byte " << pos;
    }
}
