#include "editor/WaveTempFolder.h"
#include "editor/WaveTempFolderCleaner.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <optional>
#include <string>
#include <set>
#include <thread>
#include <sys/file.h>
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

namespace
{
/** Every entry below the folder (links listed, never entered), relative, with a file's text. */
juce::StringArray treeOf (const juce::File& top)
{
    juce::StringArray lines;

    for (const auto& entry : juce::RangedDirectoryIterator (top, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        auto line = file.getRelativePathFrom (top);

        if (file.isSymbolicLink())
            line << " -> " << file.getLinkedTarget().getFullPathName();
        else if (file.existsAsFile())
            line << " = " << file.loadFileAsString();
        else
            line << "/";

        lines.add (line);
    }

    lines.sort (false);
    return lines;
}

void waitUntilDone (const WaveTempFolderCleaner& cleaner)
{
    for (int i = 0; i < 1000 && ! cleaner.isDone(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (cleaner.isDone());
}

/** Runs the start-up cleaning over the temporary-files folder TMPDIR names, and waits for it. */
void cleanLeftovers()
{
    const WaveTempFolderCleaner cleaner;
    waitUntilDone (cleaner);
}
} // namespace

// A killed run leaves its copies in its private folder. The next start removes them, and the
// folder of copies once it is empty, and nothing else: not a file another program keeps there, not
// what a link points to, not another user's folder, not what lies beside the private folder.
TEST (WaveTempFolderCleaner, RemovesExactlyWhatAKilledRunLeft)
{
    const auto own = juce::String ("wavorium-") + juce::String ((int) ::geteuid()) + "/" + WaveTempFolder::folderName;

    enum Kind { file, folder, link };

    struct Entry
    {
        juce::String path;   // below the temporary-files folder, "@" for the folder outside it
        Kind kind;
        juce::String target = {};   // a link's target, "@..." outside
        bool leftover = false;
    };

    const struct
    {
        const char* name;
        std::vector<Entry> entries;
        bool madeByTheProgram;   // the folder of copies is a real folder
        bool folderOfCopiesGoes;
    } cases[] = {
        { "copies of a killed run",
          { { own + "/00012345.wav", file, {}, true }, { own + "/00012345(2).wav", file, {}, true },
            { own + "/844054971.wav", file, {}, true }, { own + "/4294967295.wav", file, {}, true } },
          true, true },
        { "an empty folder of copies", {}, true, true },
        { "links, other programs' files, another user's folder",
          { { own + "/00000001.wav", file, {}, true },
            { own + "/11111111.wav", link, "@/keep.wav" },        // a link named as a copy: its target stays
            { own + "/notes.txt", file },                          // not a name the program gives
            { own + "/1234567.wav", file }, { own + "/12345678.wav.part", file }, { own + "/12345678(x).wav", file },
            { own + "/22222222.wav", folder },
            { "other-program.tmp", file },
            { "wavorium-99999/" + juce::String (WaveTempFolder::folderName) + "/33333333.wav", file },
            { juce::String (WaveTempFolder::folderName) + "/44444444.wav", file } },
          true, false },
        { "the folder of copies is a link",
          { { own, link, "@/elsewhere" }, { "@/elsewhere/55555555.wav", file } },
          false, false },
        { "the user's folder is a link",
          { { own.upToFirstOccurrenceOf ("/", false, false), link, "@/user" },
            { "@/user/" + juce::String (WaveTempFolder::folderName) + "/66666666.wav", file } },
          false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        testing_support::TempFolder temp, outside;
        const ScopedTmpDir tmpDir (temp.getFolder().getFullPathName().toRawUTF8());
        const auto resolve = [&] (const juce::String& path)
        {
            return path.startsWith ("@") ? outside.getFolder().getChildFile (path.substring (2)) : temp[path];
        };

        if (c.madeByTheProgram)
        {
            ASSERT_TRUE (temp[own].createDirectory());
        }

        for (const auto& e : c.entries)
        {
            const auto where = resolve (e.path);
            ASSERT_TRUE (where.getParentDirectory().createDirectory());

            if (e.kind == file)
                ASSERT_TRUE (where.replaceWithText ("made by " + e.path));
            else if (e.kind == folder)
                ASSERT_TRUE (where.createDirectory());
            else
            {
                // A link to a file outside that another program keeps, or to a folder outside.
                const auto target = resolve (e.target);
                ASSERT_TRUE (target.hasFileExtension (".wav") ? target.replaceWithText ("another program's recording")
                                                              : target.createDirectory().wasOk());
                ASSERT_EQ (::symlink (target.getFullPathName().toRawUTF8(), where.getFullPathName().toRawUTF8()), 0);
            }
        }

        auto expectedHere = treeOf (temp.getFolder());
        const auto expectedOutside = treeOf (outside.getFolder());

        for (const auto& e : c.entries)
            if (e.leftover)
                expectedHere.removeString (e.path + " = made by " + e.path);

        if (c.folderOfCopiesGoes)
            expectedHere.removeString (own + "/");

        cleanLeftovers();

        EXPECT_EQ (treeOf (temp.getFolder()).joinIntoString ("\n"), expectedHere.joinIntoString ("\n"));
        EXPECT_EQ (treeOf (outside.getFolder()).joinIntoString ("\n"), expectedOutside.joinIntoString ("\n"));
    }
}

// Files of another user in the private folder (only root can put them there) are not the program's.
TEST (WaveTempFolderCleaner, LeavesAFileOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";

    testing_support::TempFolder temp;
    const ScopedTmpDir tmpDir (temp.getFolder().getFullPathName().toRawUTF8());
    juce::File folder;
    ASSERT_TRUE (WaveTempFolder::getFolder (folder).wasOk());
    const auto theirs = folder.getChildFile ("12345678.wav");
    ASSERT_TRUE (theirs.replaceWithText ("x"));
    ASSERT_EQ (::chown (theirs.getFullPathName().toRawUTF8(), 65534, 65534), 0);

    cleanLeftovers();
    EXPECT_TRUE (theirs.existsAsFile());
}

// While another running program of the user holds the folder, its copies are in use and stay; the
// cleaner holds it in turn for as long as it lives, so that a second run removes nothing of the first.
TEST (WaveTempFolderCleaner, RemovesNothingWhileAnotherRunHoldsTheFolder)
{
    testing_support::TempFolder temp;
    const ScopedTmpDir tmpDir (temp.getFolder().getFullPathName().toRawUTF8());
    juce::File folder;
    ASSERT_TRUE (WaveTempFolder::getFolder (folder).wasOk());
    const auto copy = folder.getChildFile ("12345678.wav");
    ASSERT_TRUE (copy.replaceWithText ("in use"));

    {
        const int held = ::open (WaveTempFolder::getUserFolder().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE (held, 0);
        ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0);
        cleanLeftovers();
        EXPECT_TRUE (copy.existsAsFile()) << "a copy of a running program stays";
        ::close (held);
    }

    {
        const WaveTempFolderCleaner first;
        waitUntilDone (first);

        EXPECT_FALSE (copy.exists()) << "the copy of a run that ended goes";
        ASSERT_TRUE (WaveTempFolder::getFolder (folder).wasOk());
        ASSERT_TRUE (copy.replaceWithText ("made by the running program"));

        cleanLeftovers();   // a second run while the first lives
        EXPECT_TRUE (copy.existsAsFile());
    }
}

TEST (WaveTempFolder, TellsItsOwnFileNames)
{
    for (const auto* name : { "00000000.wav", "12345678.wav", "4294967295.wav", "00012345(2).wav", "00012345(17).wav" })
        EXPECT_TRUE (WaveTempFolder::isTempFileName (name)) << name;

    for (const auto* name : { "1234567.wav", "12345678901.wav", "12345678.WAV", "12345678.wav.part", "x2345678.wav",
                              "12345678().wav", "12345678(2.wav", "12345678(a).wav", "12345678 (2).wav", ".wav", "" })
        EXPECT_FALSE (WaveTempFolder::isTempFileName (name)) << name;
}
