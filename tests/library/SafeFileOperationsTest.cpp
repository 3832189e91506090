/*
 * Exercises the file operations from SafeFileOperations.h against real temporary folders: moves,
 * file and folder copies, new folders, shared names and the check made before a move. Each test
 * builds a small tree with write, makeLink, chmod, mkfifo or a bound socket, calls one operation,
 * and then checks both its result and that nothing else changed. Tests that need a second file
 * system take a folder from otherVolumeFolder and skip when it returns an empty File. Tests about
 * refused permissions lower this thread's capabilities with ScopedOrdinaryPermissions and give
 * folder modes back through scope guards with makeFoldersWritable, so the temporary trees can
 * still be deleted afterwards.
 */
#include "app/SafeFileOperations.h"
#include "library/FileOperationTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <utility>

using file_operation_test::isLink;
using file_operation_test::otherVolumeFolder;
using file_operation_test::write;
using testing_support::TempFolder;

namespace
{
// ASSERT_EQ returns only from this helper when symlink fails. The target is stored as given, so a
// relative target such as "nowhere" or ".." is resolved from the link's own folder.
void makeLink (const juce::String& target, const juce::File& at)
{
    ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
}

/** While it lives, this thread meets file permissions as an ordinary user does, also when the
    tests run as root (capabilities belong to a thread; the permitted set keeps them for later). */
class ScopedOrdinaryPermissions
{
public:
    // Only an effective root user lowers anything. Otherwise, or when capget fails, dropped stays
    // false and the destructor leaves the thread alone. The three capabilities cleared are the
    // ones that let root read, search and change files regardless of their mode bits, so
    // afterwards the mode bits of the test files apply.
    ScopedOrdinaryPermissions()
    {
        if (::geteuid() != 0 || ::syscall (SYS_capget, &header, saved) != 0)
            return;

        __user_cap_data_struct reduced[2] = { saved[0], saved[1] };
        // All three capability numbers are below 32, so they live in the first of the two data
        // words. Only the effective set is cleared; the permitted set keeps them, so the
        // destructor's capset may raise them again.
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        dropped = ::syscall (SYS_capset, &header, reduced) == 0;
    }

    // Writes back the sets that capget read, but only when the constructor's capset succeeded.
    ~ScopedOrdinaryPermissions()
    {
        if (dropped)
            ::syscall (SYS_capset, &header, saved);
    }

private:
    // Version 3 with pid 0 addresses the calling thread and expects two data words, which both
    // saved and reduced provide.
    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct saved[2] {};
    bool dropped = false;
};

/** Gives the owner every right on each folder below and on the folder itself, never following a link. */
void makeFoldersWritable (const juce::File& folder)
{
    struct stat info {};
    const auto path = folder.getFullPathName();

    // lstat rather than stat, so a link to a folder is neither followed nor changed, and files
    // return here: only folders get new modes. The mode is widened before opendir, so a folder
    // left with no read or search right can still be listed and later deleted.
    if (::lstat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return;

    ::chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IRWXU);

    // Every entry except . and .. recurses; the recursive call drops non-folders itself, so no
    // type check is needed here.
    if (auto* dir = ::opendir (path.toRawUTF8()))
    {
        while (auto* entry = ::readdir (dir))
            if (std::strcmp (entry->d_name, ".") != 0 && std::strcmp (entry->d_name, "..") != 0)
                makeFoldersWritable (folder.getChildFile (juce::CharPointer_UTF8 (entry->d_name)));

        ::closedir (dir);
    }
}

// Truncating both sides to whole seconds lets a copy whose stored time differs from the source
// only below one second still compare equal.
juce::int64 modificationSeconds (const juce::File& file)
{
    return file.getLastModificationTime().toMilliseconds() / 1000;
}
} // namespace

// Every refused pair must return false and leave a, b, the dangling link and the folder as they
// were. Only then are the allowed moves tried, each checked at its new place.
TEST (SafeFileOperations, MoveNeverReplacesAndRefusesImpossibleTargets)
{
    TempFolder temp;
    const auto a = write (temp["a.wav"], "a");
    const auto b = write (temp["b.wav"], "b");
    temp["folder/sub"].createDirectory();
    makeLink ("nowhere", temp["dangling.wav"]);

    // The pairs also cover a missing source, a folder moved onto itself, and an empty File on
    // either side.
    const std::pair<juce::File, juce::File> refused[] = {
        { a, b },                          // an existing file
        { a, temp["dangling.wav"] },       // a dangling link is something, too
        { a, a },                          // itself
        { temp["missing.wav"], temp["c.wav"] },
        { temp["folder"], temp["folder/sub/folder"] },   // into itself
        { temp["folder"], temp["folder"] },
        { a, juce::File() },
        { juce::File(), temp["c.wav"] },
    };

    for (auto& [from, to] : refused)
        EXPECT_FALSE (moveWithoutReplacing (from, to)) << from.getFullPathName() << " -> " << to.getFullPathName();

    EXPECT_EQ (a.loadFileAsString(), "a");
    EXPECT_EQ (b.loadFileAsString(), "b");
    EXPECT_TRUE (isLink (temp["dangling.wav"]));
    EXPECT_TRUE (temp["folder/sub"].isDirectory());

    // Moving into an existing folder under a new name is allowed; afterwards a is gone from its
    // old place.
    EXPECT_TRUE (moveWithoutReplacing (a, temp["folder/sub/a.wav"]));
    EXPECT_FALSE (a.exists());
    EXPECT_EQ (temp["folder/sub/a.wav"].loadFileAsString(), "a");

    // A folder move carries its contents, so the a.wav moved in the previous step now shows under
    // renamed/sub.
    EXPECT_TRUE (moveWithoutReplacing (temp["folder"], temp["renamed"]));
    EXPECT_EQ (temp["renamed/sub/a.wav"].loadFileAsString(), "a");

    // A link moves as the link.
    EXPECT_TRUE (moveWithoutReplacing (temp["dangling.wav"], temp["renamed/link.wav"]));
    EXPECT_TRUE (isLink (temp["renamed/link.wav"]));
}

// Runs only when a second file system is found. An existing target there must keep "keep". The
// moved file must arrive with its content and its modification time to the second, and the folder
// must arrive whole, including its hidden subfolder and its link, with nothing left at the source.
TEST (SafeFileOperations, MoveAcrossVolumesCopiesCompletelyThenDeletes)
{
    TempFolder temp;
    const auto other = otherVolumeFolder (temp.getFolder());

    if (other == juce::File())
        GTEST_SKIP() << "no second volume here";

    const auto file = write (temp["take.wav"], "take");
    file.setLastModificationTime (juce::Time (2020, 1, 2, 3, 4, 5));
    write (temp["day/a.wav"], "a");
    write (temp["day/.hidden/b.wav"], "b");
    makeLink ("a.wav", temp["day/link.wav"]);
    write (other.getChildFile ("exists.wav"), "keep");

    EXPECT_FALSE (moveWithoutReplacing (file, other.getChildFile ("exists.wav")));
    EXPECT_EQ (other.getChildFile ("exists.wav").loadFileAsString(), "keep");

    EXPECT_TRUE (moveWithoutReplacing (file, other.getChildFile ("take.wav")));
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (other.getChildFile ("take.wav").loadFileAsString(), "take");
    EXPECT_EQ (modificationSeconds (other.getChildFile ("take.wav")), juce::Time (2020, 1, 2, 3, 4, 5).toMilliseconds() / 1000);

    EXPECT_TRUE (moveWithoutReplacing (temp["day"], other.getChildFile ("day")));
    EXPECT_FALSE (temp["day"].exists());
    EXPECT_EQ (other.getChildFile ("day/a.wav").loadFileAsString(), "a");
    EXPECT_EQ (other.getChildFile ("day/.hidden/b.wav").loadFileAsString(), "b");
    EXPECT_TRUE (isLink (other.getChildFile ("day/link.wav")));

    other.deleteRecursively();
}

TEST (SafeFileOperations, CopyFileKeepsContentAndTimeAndNeverReplaces)
{
    TempFolder temp;
    // 3 MiB plus 17 bytes, so the size is not a whole number of mebibytes. The data comes from a
    // fixed seed, so every run writes the same bytes.
    juce::MemoryBlock data (3 * 1024 * 1024 + 17);
    juce::Random (7).fillBitsRandomly (data.getData(), data.getSize());

    temp["big.wav"].replaceWithData (data.getData(), data.getSize());
    temp["big.wav"].setLastModificationTime (juce::Time (2019, 5, 6, 7, 8, 9));
    ::chmod (temp["big.wav"].getFullPathName().toRawUTF8(), 0640);
    // An existing file that the copy must not replace.
    const auto other = write (temp["other.wav"], "other");
    temp["folder"].createDirectory();

    EXPECT_TRUE (copyFileWithoutReplacing (temp["big.wav"], temp["folder/big.wav"]));
    juce::MemoryBlock copied;
    temp["folder/big.wav"].loadFileAsData (copied);
    EXPECT_TRUE (copied == data);
    // The time is compared to the second, and the mode check below expects the 0640 set above to
    // come across with the copy.
    EXPECT_EQ (modificationSeconds (temp["folder/big.wav"]), modificationSeconds (temp["big.wav"]));
    struct stat info {};
    ::stat (temp["folder/big.wav"].getFullPathName().toRawUTF8(), &info);
    EXPECT_EQ (info.st_mode & 07777, 0640u);

    // Each refusal leaves its target as before: other keeps its text, big.wav keeps its full size,
    // and neither x.wav nor folder2 is created.
    EXPECT_FALSE (copyFileWithoutReplacing (temp["big.wav"], other));
    EXPECT_EQ (other.loadFileAsString(), "other");
    EXPECT_FALSE (copyFileWithoutReplacing (temp["big.wav"], temp["big.wav"]));
    EXPECT_EQ (temp["big.wav"].getSize(), (juce::int64) data.getSize());
    EXPECT_FALSE (copyFileWithoutReplacing (temp["folder"], temp["folder2"]));   // folders have their own call
    EXPECT_FALSE (copyFileWithoutReplacing (temp["missing.wav"], temp["x.wav"]));
    EXPECT_FALSE (temp["x.wav"].exists());
    EXPECT_FALSE (temp["folder2"].exists());
    // The target's parent folders must already exist; the call does not create them.
    EXPECT_FALSE (copyFileWithoutReplacing (temp["big.wav"], temp["no/such/folder/big.wav"]));
}

TEST (SafeFileOperations, CopyFolderCopiesEverythingAndLinksAsLinks)
{
    TempFolder temp;
    write (temp["Day/a.wav"], "a");
    write (temp["Day/.hidden"], "h");
    write (temp["Day/sub/deeper/b.wav"], "b");
    temp["Day/empty"].createDirectory();
    // ".." resolves from Day/sub to Day, so following the link would descend into Day without end.
    makeLink ("..", temp["Day/sub/loop"]);   // a loop: copied as a link, never entered
    write (temp["Existing/keep.wav"], "keep");

    // Hidden entries and an empty folder are copied too, and the source stays in place.
    EXPECT_TRUE (copyFolderWithoutReplacing (temp["Day"], temp["Copy"]));
    EXPECT_EQ (temp["Copy/a.wav"].loadFileAsString(), "a");
    EXPECT_EQ (temp["Copy/.hidden"].loadFileAsString(), "h");
    EXPECT_EQ (temp["Copy/sub/deeper/b.wav"].loadFileAsString(), "b");
    EXPECT_TRUE (temp["Copy/empty"].isDirectory());
    EXPECT_TRUE (isLink (temp["Copy/sub/loop"]));
    EXPECT_EQ (temp["Day/a.wav"].loadFileAsString(), "a");

    // Existing must still hold only keep.wav, the one entry a recursive findChildFiles counts.
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day"], temp["Existing"]));
    EXPECT_EQ (temp["Existing"].findChildFiles (juce::File::findFilesAndDirectories, true).size(), 1);
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day"], temp["Day"]));
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day"], temp["Day/sub/Day"]));
    // Through the link, Day/sub/loop/Day2 resolves to Day/Day2, which is still inside the source.
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day"], temp["Day/sub/loop/Day2"]));   // inside, through a link
    EXPECT_FALSE (temp["Day/sub/Day"].exists());
    EXPECT_FALSE (temp["Day2"].exists());
    // A file is not a folder: the call refuses it and creates nothing.
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day/a.wav"], temp["Other"]));
    EXPECT_FALSE (temp["Other"].exists());
}

// A copy that fails midway removes what it made, also when the folders it copied are read-only
// (archived recordings often are): the modes are given only to a copy that is complete.
TEST (SafeFileOperations, AFailedFolderCopyLeavesNothingBehindEvenWithReadOnlyFolders)
{
    TempFolder temp;
    // Declared right after temp, so it runs before temp is destroyed and gives the folders their
    // rights back in time for the tree to be deleted. Guards run in reverse order, after ordinary
    // has raised the capabilities again.
    const juce::ScopeGuard restoreModes { [&temp] { makeFoldersWritable (temp.getFolder()); } };
    write (temp["Day/keep.wav"], "keep");
    write (temp["Day/Archive/Inner/a.wav"], "a");
    const auto unreadable = write (temp["Day/Archive/Inner/unreadable.wav"], "u");
    // Mode 0 makes the file unreadable even to its owner, so the copy fails partway. Archive at
    // 0555 checks that the half-made copy is removed even though its source folder is read-only.
    ASSERT_EQ (::chmod (unreadable.getFullPathName().toRawUTF8(), 0), 0);
    ASSERT_EQ (::chmod (temp["Day/Archive"].getFullPathName().toRawUTF8(), 0555), 0);
    const auto other = otherVolumeFolder (temp.getFolder());
    // Captures other by value. Because GTEST_SKIP and failed assertions return from the test, this
    // guard also removes the folder on those paths.
    const juce::ScopeGuard removeOther { [other]
    {
        if (other != juce::File())
        {
            makeFoldersWritable (other);
            other.deleteRecursively (false);
        }
    } };

    const ScopedOrdinaryPermissions ordinary;
    // If the file still opens after the capabilities are lowered, this thread keeps rights the
    // test cannot take away, and no failing copy can be produced.
    const int probe = ::open (unreadable.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (probe >= 0)
    {
        ::close (probe);
        GTEST_SKIP() << "this thread cannot give up reading every file";
    }

    // Neither the local copy nor the cross-volume move may leave anything at its target, and the
    // source must keep every file.
    EXPECT_FALSE (copyFolderWithoutReplacing (temp["Day"], temp["Copy"]));
    EXPECT_FALSE (fileOrLinkExists (temp["Copy"]));

    if (other != juce::File())
    {
        EXPECT_FALSE (moveWithoutReplacing (temp["Day"], other.getChildFile ("Day")));
        EXPECT_FALSE (fileOrLinkExists (other.getChildFile ("Day")));
    }

    EXPECT_EQ (temp["Day/keep.wav"].loadFileAsString(), "keep");
    EXPECT_EQ (temp["Day/Archive/Inner/a.wav"].loadFileAsString(), "a");
}

// A move to another file system is a copy and then a delete. A folder that the delete could not
// wholly remove (it, or a folder inside it holding recordings, may not be changed) would be left
// half deleted beside a full copy: such a move is refused before anything changes.
TEST (SafeFileOperations, AMoveToAnotherVolumeThatCouldNotRemoveAllOfTheSourceIsRefused)
{
    // readOnlyFolder is set to 0555 before the move, and moves says whether the move must succeed.
    struct Case { const char* name; const char* readOnlyFolder; bool moves; };
    const Case cases[] = {
        { "a read-only folder with recordings inside", "Lib/Day/Archive", false },
        { "the moved folder itself read-only",         "Lib/Day",         false },
        { "its own folder read-only",                  "Lib",             false },
        { "a read-only empty folder inside",           "Lib/Day/Empty",   true },
    };

    // Each case builds its own tree in a fresh TempFolder; a skip in any case ends the whole test.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TempFolder temp;
        const juce::ScopeGuard restoreModes { [&temp] { makeFoldersWritable (temp.getFolder()); } };
        const auto other = otherVolumeFolder (temp.getFolder());

        if (other == juce::File())
            GTEST_SKIP() << "no second volume here";

        // Registered after restoreModes, so it runs first. It is reached only once other is known
        // to be a real folder.
        const juce::ScopeGuard removeOther { [other] { makeFoldersWritable (other); other.deleteRecursively (false); } };
        write (temp["Lib/Day/keep.wav"], "keep");
        write (temp["Lib/Day/Archive/a.wav"], "a");
        temp["Lib/Day/Empty"].createDirectory();
        // The empty-folder case still moves, because deleting an empty folder needs write access
        // to its parent Lib/Day, which stays writable, and not to the folder itself.
        ASSERT_EQ (::chmod (temp[c.readOnlyFolder].getFullPathName().toRawUTF8(), 0555), 0);
        const auto target = other.getChildFile ("Day");

        const ScopedOrdinaryPermissions ordinary;

        // AT_EACCESS checks with the effective ids and the current capabilities. If the folder
        // still tests writable, the refusal cannot be shown, so the test skips.
        if (::faccessat (AT_FDCWD, temp[c.readOnlyFolder].getFullPathName().toRawUTF8(), W_OK, AT_EACCESS) == 0)
            GTEST_SKIP() << "this thread cannot give up changing every folder";

        // The test expects an empty text from checkMoveLosesNothing in just the cases where the
        // move succeeds, so the check and the move must agree.
        EXPECT_EQ (checkMoveLosesNothing (temp["Lib/Day"], target).isEmpty(), c.moves);
        EXPECT_EQ (moveWithoutReplacing (temp["Lib/Day"], target), c.moves);

        // Whichever side the tree should end on must hold all three entries, and the other side
        // must not exist, so a refused move has changed nothing.
        const auto [present, absent] = c.moves ? std::pair (target, temp["Lib/Day"]) : std::pair (temp["Lib/Day"], target);
        EXPECT_EQ (present.getChildFile ("keep.wav").loadFileAsString(), "keep");
        EXPECT_EQ (present.getChildFile ("Archive/a.wav").loadFileAsString(), "a");
        EXPECT_TRUE (present.getChildFile ("Empty").isDirectory());
        EXPECT_FALSE (fileOrLinkExists (absent));
    }
}

TEST (SafeFileOperations, NewFolderAndSharedNames)
{
    TempFolder temp;
    // A new name in an existing folder succeeds. An existing folder, a file, a missing parent and
    // an empty File are all refused.
    EXPECT_TRUE (createNewFolder (temp["new folder"]));
    EXPECT_TRUE (temp["new folder"].isDirectory());
    EXPECT_FALSE (createNewFolder (temp["new folder"]));
    write (temp["file"], "f");
    EXPECT_FALSE (createNewFolder (temp["file"]));
    EXPECT_FALSE (createNewFolder (temp["missing/new folder"]));
    EXPECT_FALSE (createNewFolder (juce::File()));
    EXPECT_TRUE (fileOrLinkExists (temp["file"]));
    EXPECT_FALSE (fileOrLinkExists (temp["nothing"]));

    struct Case { juce::StringArray paths; juce::String shared; };
    // The expected result is a file name that appears in two or more of the paths, or an empty
    // text when none repeats. A trailing separator does not hide a folder's name, and names
    // differing only in case count as different.
    const Case cases[] = {
        { { "/a/x.wav", "/b/y.wav" }, {} },
        { { "/a/x.wav", "/b/y.wav", "/c/x.wav" }, "x.wav" },
        { { "/a/Take", "/b/Take/" }, "Take" },           // folders, one with a trailing separator
        { { "/a/X.wav", "/b/x.wav" }, {} },              // names are case-sensitive here
        { {}, {} },
    };

    for (auto& c : cases)
        EXPECT_EQ (findSharedFileName (c.paths), c.shared) << c.paths.joinIntoString (" ");
}

TEST (SafeFileOperations, AMoveToAnotherVolumeThatWouldLosePipesOrSocketsIsRefused)
{
    TempFolder temp;
    const auto other = otherVolumeFolder (temp.getFolder());

    if (other == juce::File())
        GTEST_SKIP() << "no second volume here";

    // Binding a Unix socket to a path creates a socket node there, and closing the descriptor
    // leaves the node in place. The path plus its terminating zero must fit in sun_path, hence the
    // size check before memcpy. The ASSERTs leave only the lambda.
    const auto makeSocket = [] (const juce::File& at)
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const auto path = at.getFullPathName().toStdString();
        ASSERT_LT (path.size(), sizeof (address.sun_path));
        std::memcpy (address.sun_path, path.c_str(), path.size() + 1);
        EXPECT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd);
    };

    // From the RAM disk to the disk, and back.
    struct Case { juce::File folder, target; const char* lost; };
    // Each case holds a folder, a target on the other file system, and the relative path of the
    // entry a copy could not carry: a pipe one folder down, or a socket at the top.
    const Case cases[] {
        { other.getChildFile ("Day"), temp["Day"], "Sub/pipe.wav" },
        { temp["Rec"], other.getChildFile ("Rec"), "mixer.sock" },
    };

    // cases[0] is filled on the second volume and cases[1] under temp, so both directions are
    // covered.
    write (cases[0].folder.getChildFile ("take.wav"), "take");
    write (cases[0].folder.getChildFile ("Sub/a.wav"), "a");
    ASSERT_EQ (::mkfifo (cases[0].folder.getChildFile ("Sub/pipe.wav").getFullPathName().toRawUTF8(), 0600), 0);
    write (cases[1].folder.getChildFile ("take.wav"), "take");
    makeSocket (cases[1].folder.getChildFile ("mixer.sock"));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.folder.getFullPathName().toStdString());
        // The error text must name the lost entry in double quotes, by its path relative to the
        // moved folder.
        const auto error = checkMoveLosesNothing (c.folder, c.target);
        EXPECT_TRUE (error.contains ("\"" + juce::String (c.lost) + "\"")) << error;

        // The refused move leaves no target, and the source keeps both its file and the special
        // entry, which lstat finds as itself.
        EXPECT_FALSE (moveWithoutReplacing (c.folder, c.target));
        EXPECT_FALSE (fileOrLinkExists (c.target));
        EXPECT_EQ (c.folder.getChildFile ("take.wav").loadFileAsString(), "take");
        struct stat info {};
        EXPECT_EQ (::lstat (c.folder.getChildFile (c.lost).getFullPathName().toRawUTF8(), &info), 0);

        // Within one volume a move is a rename and keeps everything.
        const auto renamed = c.folder.getSiblingFile ("renamed");
        // On one volume the check passes and the special entry survives the rename. The second
        // move puts the folder back for the checks after the loop.
        EXPECT_EQ (checkMoveLosesNothing (c.folder, renamed), "");
        ASSERT_TRUE (moveWithoutReplacing (c.folder, renamed));
        EXPECT_EQ (::lstat (renamed.getChildFile (c.lost).getFullPathName().toRawUTF8(), &info), 0);
        ASSERT_TRUE (moveWithoutReplacing (renamed, c.folder));
    }

    // A lone pipe cannot cross either; a folder without such entries still can.
    EXPECT_NE (checkMoveLosesNothing (cases[0].folder.getChildFile ("Sub/pipe.wav"), temp["pipe.wav"]), "");
    // A lone pipe is refused, and so is Sub because it holds the pipe. Once the pipe is deleted,
    // Day crosses with its files.
    EXPECT_FALSE (moveWithoutReplacing (cases[0].folder.getChildFile ("Sub/pipe.wav"), temp["pipe.wav"]));
    EXPECT_NE (checkMoveLosesNothing (cases[0].folder.getChildFile ("Sub"), temp["Sub"]), "");
    ASSERT_TRUE (cases[0].folder.getChildFile ("Sub/pipe.wav").deleteFile());
    EXPECT_EQ (checkMoveLosesNothing (cases[0].folder, temp["Day"]), "");
    EXPECT_TRUE (moveWithoutReplacing (cases[0].folder, temp["Day"]));
    EXPECT_EQ (temp["Day/Sub/a.wav"].loadFileAsString(), "a");

    other.deleteRecursively();
}
