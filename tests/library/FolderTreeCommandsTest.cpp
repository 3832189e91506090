// The folder tree's commands on real folders: paste and drop (never replacing, announcing only what
// happened), delete behind its question, rename through the name editor, new subfolders, and the
// drag of a folder to other programs.

#include "app/AppCommands.h"
#include "app/FileDragUri.h"
#include "app/RecycleBin.h"
#include "library/FileListTestSupport.h"
#include "library/FolderTreeTestSupport.h"
#include "support/ImmutableFile.h"

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>

namespace
{
using namespace folder_tree_test;
using filelist_test::NoticeRecorder;
using filelist_test::ScopedDataHome;
using testing_support::pumpUntil;

/** Every file and folder below the folder with the content of each file, as one text. */
juce::String describeTree (const juce::File& top)
{
    // Keyed by relative path, so the text comes out sorted whatever order the iterator walks in,
    // and two calls compare equal only when no entry was added, removed or changed.
    std::map<juce::String, juce::String> entries;

    // Recursive, and symlinks are not followed, so a link cannot pull in folders from outside the
    // tree under test.
    for (const auto& entry : juce::RangedDirectoryIterator (top, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto f = entry.getFile();
        // Folders are marked "<dir>" so an added or removed empty folder still changes the text;
        // files contribute their whole content.
        entries[f.getRelativePathFrom (top)] = f.isDirectory() ? "<dir>" : f.loadFileAsString();
    }

    juce::String text;

    for (auto& [path, content] : entries)
        text << path << "=" << content << "\n";

    return text;
}

// Fixture for the command tests: the library root is added before a test builds its pane, and
// every notice the commands send is collected in notices.
class FolderTreeCommandsTest : public FolderTreeFixture
{
protected:
    void SetUp() override
    {
        addRootToLibrary();
        // Registered here so that notices from pane building onwards are recorded; each case
        // clears the list before the step it checks.
        rig->context->notificationCenter.addListener (&notices);
    }

    void TearDown() override
    {
        // The listener comes off before the base teardown runs, so the notification center keeps
        // no pointer to notices past this point.
        rig->context->notificationCenter.removeListener (&notices);
        FolderTreeFixture::TearDown();
    }

    void write (const juce::String& relativePath, const juce::String& text)
    {
        // The parent folders are created first, so nested paths such as "A/A1/take.wav" work in
        // one call; either failure stops the test there.
        const auto f = folder (relativePath);
        ASSERT_TRUE (f.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (f.replaceWithText (text));
    }

    void select (const juce::String& relativePath)
    {
        // setSelected with its second argument true deselects everything else first, so a command
        // acts on this folder alone.
        auto* found = shownItem (relativePath);
        ASSERT_NE (found, nullptr) << relativePath;
        found->setSelected (true, true);
    }

    // One entry per notice, "kind path,path", joined by "; ", e.g. "deleted
    // Rec/A/A2,Rec/Day1/Take.wav; created Rec/C/A2,Rec/C/Take.wav" after the move below.
    juce::String noticeLog()
    {
        juce::StringArray lines;

        for (auto& n : notices.notices)
        {
            juce::StringArray paths;

            for (auto& f : n.files)
                paths.add (describe (f));

            lines.add (n.kind + " " + paths.joinIntoString (","));
        }

        return lines.joinIntoString ("; ");
    }

    NoticeRecorder notices;
};

// Builds the library for the paste cases: A/A1 and B/A1 share a name, Day1 and Day2 each hold a
// Take.wav, C is a free destination, Other is a second library root and outside lies beyond the
// library as the source of drops from another program.
TEST_F (FolderTreeCommandsTest, PasteAndDropRefuseOrCarryOutAsAWhole)
{
    write ("A/A1/take.wav", "a1");
    write ("A/A2/x.txt", "a2");
    write ("B/A1/other.wav", "b");
    write ("Day1/Take.wav", "day1");
    write ("Day2/Take.wav", "day2");
    write ("C/keep.txt", "c");
    // Other becomes a second library root, used for the cut root that is refused and the copied
    // root that pastes.
    const auto other = files["Other"];
    ASSERT_TRUE (other.getChildFile ("o.wav").create().wasOk());
    ASSERT_TRUE (rig->libraryRepository->addFolder (other, nullptr));
    const auto outside = files["outside"];
    ASSERT_TRUE (outside.getChildFile ("Dropped/d.wav").create().wasOk());
    ASSERT_TRUE (outside.getChildFile ("loose.wav").replaceWithText ("loose"));
    // The repository is refreshed before the pane is made, so the tree shows every folder written
    // above.
    rig->libraryRepository->refresh();
    makePane();

    enum How { cut, copy, drop };

    struct Case
    {
        const char* what;
        How how;
        juce::StringArray sources;   // absolute paths
        const char* destination;     // relative to the root
        const char* error;           // empty: carried out
    };

    // Turns a path relative to the library root into the absolute path the clipboard and drops
    // carry.
    const auto in = [this] (const char* p) { return folder (p).getFullPathName(); };
    // Each refusal must leave disk, notices and clipboard untouched; e.g. "a good one first, then
    // a bad one" shows that keep.txt, which alone would move, stays in C because A into A/A2 is
    // refused and the paste is all or nothing.
    const Case refusals[] {
        { "a folder into itself", cut, { in ("A") }, "A", "Copying a folder to itself is not allowed." },
        { "a folder into its subfolder", copy, { in ("A") }, "A/A2", "Copying a folder to it's descendant folder is not allowed" },
        { "into its own parent", cut, { in ("A/A1") }, "A", "A file with the same name already exists." },
        { "onto an existing name", copy, { in ("A/A1") }, "B", "A file with the same name already exists." },
        { "a good one first, then a bad one", cut, { in ("C/keep.txt"), in ("A") }, "A/A2", "Copying a folder to it's descendant folder is not allowed" },
        { "two files of one name", cut, { in ("Day1/Take.wav"), in ("Day2/Take.wav") }, "C", "A file with the same name already exists." },
        { "a cut folder that is now a root", cut, { other.getFullPathName() }, "C", "Deleting the repository root is not allowed." },
        { "a dropped folder onto its own name", drop, { in ("A/A1") }, "B", "A file with the same name already exists." },
        { "an empty path", copy, { "" }, "C", "The specified file name is invalid." },
    };

    auto& clipboard = rig->context->clipboard;

    for (auto& c : refusals)
    {
        // The whole test folder is snapshotted, so a stray copy anywhere, not only at the
        // destination, fails the case.
        const auto before = describeTree (files.getFolder());
        clipboard.clear();
        // The clipboard takes the file list for every case; the cut marker is added only for cut,
        // which is what turns a paste into a move.
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (c.sources));

        if (c.how == cut)
            clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());

        notices.notices.clear();
        errors.clear();

        // A drop goes straight to the item under the pointer; cut and copy go through selection
        // and the Paste command, which must also be active.
        if (c.how == drop)
        {
            pane->filesDroppedOnItem (item (c.destination), c.sources);
        }
        else
        {
            select (c.destination);
            EXPECT_TRUE (isActive (AppCommandIDs::paste)) << c.what;
            EXPECT_TRUE (perform (AppCommandIDs::paste)) << c.what;
        }

        // Exactly one message, the case's own, is reported.
        EXPECT_EQ (errors, juce::StringArray (c.error)) << c.what;
        EXPECT_EQ (describeTree (files.getFolder()), before) << c.what;
        EXPECT_TRUE (notices.notices.empty()) << c.what;
        // The refused paste leaves the clipboard as it was, paths and marker, so the user can
        // paste again elsewhere.
        ASSERT_NE (clipboard.getFileList(), nullptr) << c.what;
        EXPECT_EQ (clipboard.getFileList()->paths, c.sources) << c.what;
        EXPECT_EQ (clipboard.getCutMarker() != nullptr, c.how == cut) << c.what;
    }

    // A copied root pastes as a copy; the clipboard keeps it.
    clipboard.clear();
    // No cut marker: a root may be copied although cutting it is refused.
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (other.getFullPathName())));
    notices.notices.clear();
    errors.clear();
    select ("C");
    perform (AppCommandIDs::paste);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString (";");
    EXPECT_TRUE (folder ("C/Other/o.wav").existsAsFile());
    EXPECT_TRUE (other.getChildFile ("o.wav").existsAsFile());
    // One "created" notice for the pasted folder itself, none for the o.wav inside it.
    EXPECT_EQ (noticeLog(), "created Rec/C/Other");
    EXPECT_NE (clipboard.getFileList(), nullptr);

    // A cut folder and a file move: deleted, then created; the clipboard empties and Paste goes off.
    clipboard.clear();
    // A folder and a file in one cut; both land in C and both sources go.
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (in ("A/A2"), in ("Day1/Take.wav"))));
    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    notices.notices.clear();
    select ("C");
    perform (AppCommandIDs::paste);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString (";");
    EXPECT_EQ (folder ("C/A2/x.txt").loadFileAsString(), "a2");
    EXPECT_EQ (folder ("C/Take.wav").loadFileAsString(), "day1");
    EXPECT_FALSE (folder ("A/A2").exists());
    EXPECT_FALSE (folder ("Day1/Take.wav").exists());
    // Sources are announced together as deleted, then the new paths together as created.
    EXPECT_EQ (noticeLog(), "deleted Rec/A/A2,Rec/Day1/Take.wav; created Rec/C/A2,Rec/C/Take.wav");
    // A carried-out move empties the clipboard, since its paths no longer exist.
    EXPECT_EQ (clipboard.getFileList(), nullptr);
    // The tree picks up C/A2 asynchronously; waiting for it makes sure Paste is checked against
    // the updated pane, where it is off because the clipboard is empty.
    ASSERT_TRUE (pumpUntil ([&] { return item ("C/A2") != nullptr; }));
    EXPECT_FALSE (isActive (AppCommandIDs::paste));

    // A drop from another program copies files and folders; the clipboard stays as it is.
    notices.notices.clear();
    // Drops carry absolute paths from outside the library, a folder and a loose file; they are
    // copied, and loose.wav is still in outside afterwards.
    pane->filesDroppedOnItem (item ("B"), { outside.getChildFile ("Dropped").getFullPathName(),
                                            outside.getChildFile ("loose.wav").getFullPathName() });
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString (";");
    EXPECT_TRUE (folder ("B/Dropped/d.wav").existsAsFile());
    EXPECT_EQ (folder ("B/loose.wav").loadFileAsString(), "loose");
    EXPECT_TRUE (outside.getChildFile ("loose.wav").existsAsFile());
    EXPECT_EQ (noticeLog(), "created Rec/B/Dropped,Rec/B/loose.wav");
    // Still empty from the move above: the drop did not put anything on the clipboard.
    EXPECT_EQ (clipboard.getFileList(), nullptr);
}

/** The library folder on /dev/shm when that is a file system of its own, else an empty file. */
juce::File folderOnAnotherFileSystem (const juce::File& near)
{
    // Compares device numbers from stat: different st_dev means /dev/shm is a separate file system
    // from the given folder.
    struct stat shmInfo {}, nearInfo {};
    const juce::File shm ("/dev/shm");

    // Any failed stat, a shared device or a read-only /dev/shm gives the empty file, on which the
    // callers skip.
    if (::stat ("/dev/shm", &shmInfo) != 0 || ::stat (near.getFullPathName().toRawUTF8(), &nearInfo) != 0
        || shmInfo.st_dev == nearInfo.st_dev || ! shm.hasWriteAccess())
        return {};

    // Only a free name is chosen here; the folder is created by the caller.
    return shm.getNonexistentChildFile ("wavorium-test-tree-", {}, false);
}

TEST_F (FolderTreeCommandsTest, AFolderMovesToAnotherFileSystem)
{
    const auto elsewhere = folderOnAnotherFileSystem (files.getFolder());

    if (elsewhere == juce::File())
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    // The guard removes the /dev/shm folder on leaving the test, also after a failed assertion has
    // returned early.
    const juce::ScopeGuard cleanup { [elsewhere] { elsewhere.deleteRecursively (false); } };
    // Added as a second library root, so it appears in the tree as a paste target.
    ASSERT_TRUE (rig->libraryRepository->addFolder (elsewhere, nullptr));

    write ("Day/take.wav", "take");
    write ("Day/Sub/inner.wav", "inner");
    rig->libraryRepository->refresh();
    makePane();

    select ("Day");
    EXPECT_TRUE (perform (AppCommandIDs::cut));
    FolderTreeViewItem* target = nullptr;
    // The new root appears in the tree asynchronously; the predicate stores the item it finds in
    // target as it polls.
    ASSERT_TRUE (pumpUntil ([&] { return (target = FolderTreePaneImpl::findItemForPath (&view().getHiddenRoot(), elsewhere)) != nullptr; }));
    target->setSelected (true, true);
    // A plain rename cannot cross file systems, so the move has to carry the contents over; the
    // checks below want them complete at the target and the source gone.
    EXPECT_TRUE (perform (AppCommandIDs::paste));

    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString (";");
    EXPECT_EQ (elsewhere.getChildFile ("Day/take.wav").loadFileAsString(), "take");
    EXPECT_EQ (elsewhere.getChildFile ("Day/Sub/inner.wav").loadFileAsString(), "inner");
    EXPECT_FALSE (folder ("Day").exists());
    EXPECT_EQ (rig->context->clipboard.getFileList(), nullptr);
}

// A move to another file system that runs into the file-size limit (a full disk, as far as the
// program can tell) is reported and leaves the source whole, no partial target and the cut in
// place. The paste runs in a child process, which sets the limit for itself.
TEST_F (FolderTreeCommandsTest, AMoveThatRunsOutOfSpaceIsReportedAndKeepsTheSource)
{
    // Checked in the parent as well, so no child process is started where the child would only
    // fail.
    if (folderOnAnotherFileSystem (files.getFolder()) == juce::File())
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";

    // The DISABLED_ prefix keeps gtest from running the child test in a normal run; here it is
    // started by name in its own process.
    testing_support::runChildTest ("FolderTreeCommandsTest.DISABLED_ChildMovesUnderAFileSizeLimit");
}

TEST_F (FolderTreeCommandsTest, DISABLED_ChildMovesUnderAFileSizeLimit)
{
    const auto elsewhere = folderOnAnotherFileSystem (files.getFolder());
    ASSERT_NE (elsewhere, juce::File());
    ASSERT_TRUE (elsewhere.createDirectory().wasOk());
    const juce::ScopeGuard cleanup { [elsewhere] { elsewhere.deleteRecursively (false); } };
    ASSERT_TRUE (rig->libraryRepository->addFolder (elsewhere, nullptr));

    // 256 KiB is four times the 64 KiB limit set below, so take.wav cannot be copied in full; the
    // fixed seed makes the data the same on every run.
    juce::MemoryBlock big (256 * 1024);
    juce::Random (7).fillBitsRandomly (big.getData(), big.getSize());
    write ("Day/a.txt", "small");
    ASSERT_TRUE (folder ("Day/take.wav").replaceWithData (big.getData(), big.getSize()));
    rig->libraryRepository->refresh();
    makePane();
    // Snapshot of Day only, taken while writes are still unlimited.
    const auto before = describeTree (folder ("Day"));

    select ("Day");
    EXPECT_TRUE (perform (AppCommandIDs::cut));
    FolderTreeViewItem* target = nullptr;
    ASSERT_TRUE (pumpUntil ([&] { return (target = FolderTreePaneImpl::findItemForPath (&view().getHiddenRoot(), elsewhere)) != nullptr; }));
    target->setSelected (true, true);

    ::signal (SIGXFSZ, SIG_IGN);
    const rlim_t limit = 64 * 1024;
    rlimit rl { limit, limit };
    // Soft and hard limit alike; the limit is set only after the test's own files are written and,
    // lowered this way, lasts for the rest of the process, which is why this runs in a child.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    notices.notices.clear();
    EXPECT_TRUE (perform (AppCommandIDs::paste));

    // One summary message, not one per failed file.
    EXPECT_EQ (errors, juce::StringArray ("Some items could not be copied or moved."));
    EXPECT_EQ (describeTree (folder ("Day")), before);
    // No partial copy is left at the destination.
    EXPECT_FALSE (elsewhere.getChildFile ("Day").exists());
    EXPECT_TRUE (notices.notices.empty());
    ASSERT_NE (rig->context->clipboard.getFileList(), nullptr);
    // The cut stays on the clipboard with its marker, so the move can be tried again.
    EXPECT_EQ (rig->context->clipboard.getFileList()->paths, juce::StringArray (folder ("Day").getFullPathName()));
    EXPECT_NE (rig->context->clipboard.getCutMarker(), nullptr);
}

TEST_F (FolderTreeCommandsTest, DeleteAsksThenTrashesDeletesOrKeeps)
{
    // The data home is pointed at a temporary folder, so the trash used below is Trash in there
    // and the real one is untouched.
    testing_support::TempFolder dataHome;
    const ScopedDataHome scopedDataHome (dataHome.getFolder());
    write ("A/take.wav", "take");
    write ("B/keep.wav", "keep");
    write ("C/gone.wav", "gone");
    rig->libraryRepository->refresh();
    auto& p = makePane();

    juce::StringArray questions;
    int answer = 0;
    // Records each question as "title|message|buttons" and answers asynchronously, as a dialog
    // would; answer is read when the box is shown, so a change to it affects only later questions.
    p.setQuestionBox ([&] (const juce::String& title, const juce::String& message, const juce::StringArray& buttons,
                           std::function<void (int)> onAnswer)
    {
        questions.add (title + "|" + message + "|" + buttons.joinIntoString (","));
        juce::MessageManager::callAsync ([onAnswer, answer] { onAnswer (answer); });
    });

    // On a root: off, and nothing asked.
    EXPECT_FALSE (isActive (AppCommandIDs::del));
    // Delete on the first root does nothing and shows no question.
    perform (AppCommandIDs::del);
    testing_support::pumpFor (20);
    EXPECT_TRUE (questions.isEmpty());

    // Cancel.
    select ("A");
    EXPECT_TRUE (isActive (AppCommandIDs::del));
    // Answer 0 cancels; as the steps below show, 1 picks "Move to trashbin" and 2 "Delete".
    const auto before = describeTree (files.getFolder());
    perform (AppCommandIDs::del);
    testing_support::pumpFor (50);
    EXPECT_EQ (questions, juce::StringArray ("Confirm|Delete selected folder.\n\"" + folder ("A").getFullPathName()
                                             + "\"\nAre you sure?|Move to trashbin,Delete,Cancel"));
    EXPECT_EQ (describeTree (files.getFolder()), before);

    // Move to trashbin: the folder is in the trash with its restore information; its parent is selected.
    answer = 1;
    perform (AppCommandIDs::del);
    ASSERT_TRUE (pumpUntil ([&] { return ! folder ("A").exists(); }));
    // Freedesktop trash layout: the folder goes to files/, its origin to info/A.trashinfo as an
    // encoded Path= line.
    const auto trash = dataHome["Trash"];
    EXPECT_EQ (trash.getChildFile ("files/A/take.wav").loadFileAsString(), "take");
    const auto info = trash.getChildFile ("info/A.trashinfo").loadFileAsString();
    EXPECT_TRUE (info.contains ("Path=" + RecycleBin::encodeTrashInfoPath (folder ("A").getFullPathName()))) << info;
    // With A gone, its parent, the root, becomes the selection.
    EXPECT_EQ (selectedPath(), "Rec");
    EXPECT_EQ (item ("A"), nullptr);

    // Delete through a context menu on C while B stays selected.
    select ("B");
    answer = 2;
    // While a context menu's folder is set, it and not the selection is the target of Delete.
    view().setMenuItem (item ("C"));
    perform (AppCommandIDs::del);
    ASSERT_TRUE (pumpUntil ([&] { return ! folder ("C").exists(); }));
    // Answer 2 deletes outright: nothing of C is in the trash.
    EXPECT_FALSE (trash.getChildFile ("files/C").exists());
    EXPECT_EQ (view().getSelectedItem (0), item ("B"));
    EXPECT_TRUE (folder ("B/keep.wav").existsAsFile());
}

TEST_F (FolderTreeCommandsTest, NewSubfoldersOpenTheNameEditor)
{
    // The rename editor is a component on screen, so the test needs a display.
    WAVORIUM_REQUIRE_DISPLAY();
    write ("A/x.wav", "x");
    rig->libraryRepository->refresh();
    makePane();
    putOnScreen();

    select ("A");
    EXPECT_TRUE (isActive (AppCommandIDs::newSubfolder));
    EXPECT_TRUE (perform (AppCommandIDs::newSubfolder));
    // The folder exists on disk as soon as the command returns; the item and its editor follow
    // asynchronously.
    EXPECT_TRUE (folder ("A/new folder").isDirectory());
    ASSERT_TRUE (pumpUntil ([&] { auto* i = item ("A/new folder"); return i != nullptr && i->getRenameEditor() != nullptr; }));
    EXPECT_TRUE (item ("A/new folder")->isSelected());
    EXPECT_TRUE (item ("A")->isOpen());
    EXPECT_EQ (item ("A/new folder")->getRenameEditor()->getText(), "new folder");

    // Escape keeps the name.
    item ("A/new folder")->getRenameEditor()->hideEditor (true);
    testing_support::pumpFor (30);
    EXPECT_TRUE (folder ("A/new folder").isDirectory());
    EXPECT_TRUE (errors.isEmpty());

    select ("A");
    EXPECT_TRUE (perform (AppCommandIDs::newSubfolder));
    // The default name is taken, so the next one is "new folder(2)", with no space before the
    // number.
    EXPECT_TRUE (folder ("A/new folder(2)").isDirectory());
    ASSERT_TRUE (pumpUntil ([&] { auto* i = item ("A/new folder(2)"); return i != nullptr && i->getRenameEditor() != nullptr; }));

    // Typed text and Return rename it.
    auto* editor = item ("A/new folder(2)")->getRenameEditor();
    ASSERT_NE (editor->getCurrentTextEditor(), nullptr);
    // The text is set without notification, and Return then commits it as a typed name would be.
    editor->getCurrentTextEditor()->setText ("Day 2", juce::dontSendNotification);
    editor->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The rename runs after the key press, so the test waits for the folder on disk.
    ASSERT_TRUE (pumpUntil ([&] { return folder ("A/Day 2").isDirectory(); }));
    EXPECT_FALSE (folder ("A/new folder(2)").exists());
    ASSERT_TRUE (pumpUntil ([&] { return item ("A/Day 2") != nullptr; }));
    EXPECT_TRUE (item ("A/Day 2")->isSelected());
}

TEST_F (FolderTreeCommandsTest, RenameRefusesBadNamesAndFollowsTheFolder)
{
    WAVORIUM_REQUIRE_DISPLAY();
    write ("Day/Sub/take.wav", "take");
    write ("Other/o.wav", "o");
    rig->libraryRepository->refresh();
    auto& p = makePane();
    // Only subfolders can be renamed; with the root selected Rename is off.
    putOnScreen();

    // Root: off.
    EXPECT_FALSE (isActive (AppCommandIDs::rename));

    struct Case
    {
        const char* text;
        const char* error;
    };

    // Each refusal leaves disk unchanged; the same name is no error and no change.
    const Case refusals[] {
        { "", "New file name is not valid." },
        { "a:b", "New file name is not valid." },
        { "a/b", "New file name is not valid." },
        { "..", "New file name is not valid." },
        { "Other", "A file with the same name already exists." },
        { "Day", "" },     // the same name: nothing happens
    };

    for (auto& c : refusals)
    {
        errors.clear();
        const auto before = describeTree (files.getFolder());
        // Called directly with the new text, bypassing the editor, so only the name checks are
        // tested.
        p.renameFolderItem (folder ("Day"), c.text);
        EXPECT_EQ (errors.joinIntoString (";"), c.error) << c.text;
        EXPECT_EQ (describeTree (files.getFolder()), before) << c.text;
    }

    // Another letter case is another name: the folder is renamed, and back.
    errors.clear();
    // The folder is renamed, so a name differing only in letter case is taken as a different name.
    p.renameFolderItem (folder ("Day"), "day");
    EXPECT_EQ (errors.joinIntoString (";"), "");
    EXPECT_TRUE (folder ("day").isDirectory());
    EXPECT_FALSE (folder ("Day").exists());
    EXPECT_EQ (folder ("day/Sub/take.wav").loadFileAsString(), "take");
    p.renameFolderItem (folder ("day"), "Day");
    ASSERT_TRUE (folder ("Day").isDirectory());
    // Rebuilt after the renames, so the items match the folders on disk again.
    p.rebuildTree();

    // Through the editor; a rebuild between the editor closing and the rename still renames Day.
    shownItem ("Day/Sub");
    select ("Day");
    EXPECT_TRUE (perform (AppCommandIDs::rename));
    auto* editor = item ("Day")->getRenameEditor();
    ASSERT_NE (editor, nullptr);
    ASSERT_NE (editor->getCurrentTextEditor(), nullptr);
    editor->getCurrentTextEditor()->setText ("Day ~1", juce::dontSendNotification);
    // Hiding with false commits the text; the rebuild right after replaces every item before the
    // rename runs, and the folder is still found and renamed.
    editor->hideEditor (false);
    p.rebuildTree();
    ASSERT_TRUE (pumpUntil ([&] { return folder ("Day ~1").isDirectory(); }));
    EXPECT_FALSE (folder ("Day").exists());
    EXPECT_EQ (folder ("Day ~1/Sub/take.wav").loadFileAsString(), "take");

    // The renamed folder stays selected and open.
    ASSERT_TRUE (pumpUntil ([&] { return item ("Day ~1") != nullptr; }));
    EXPECT_EQ (selectedPath(), "Rec/Day ~1");
    EXPECT_TRUE (item ("Day ~1")->isOpen());
}

TEST_F (FolderTreeCommandsTest, DragOutOffersEncodedUrisAndRecoversFromARefusedStart)
{
    // The name holds a "#", spaces and a "%", all of which must be percent-encoded in a file URI.
    write ("Take #1 50%41/x.wav", "x");
    rig->libraryRepository->refresh();
    auto& p = makePane();

    juce::Array<juce::StringArray> started;
    std::function<void()> finish;
    bool accept = false;
    // Stands in for the system's drag start: it records the URIs, keeps the finish callback for
    // the test to end the drag, and returns accept to grant or refuse the start.
    p.externalDragStarter = [&] (const juce::StringArray& uris, juce::Component* source, std::function<void()> finished)
    {
        started.add (uris);
        EXPECT_NE (dynamic_cast<FolderTreeViewItem::Layer*> (source), nullptr);
        finish = std::move (finished);
        return accept;
    };

    auto* dragged = shownItem ("Take #1 50%41");
    auto* layer = layerOf (dragged);
    ASSERT_NE (layer, nullptr);
    const auto left = juce::ModifierKeys::leftButtonModifier;

    // Each drag moves a little further; a refused start leaves the pane not dragging, so the next
    // drag may start again.
    layer->mouseDrag (mouseEvent (*layer, { 5, 5 }, { 15, 5 }, left));   // refused by the system
    EXPECT_FALSE (p.isDraggingFolderOut());
    accept = true;
    layer->mouseDrag (mouseEvent (*layer, { 5, 5 }, { 16, 5 }, left));
    EXPECT_TRUE (p.isDraggingFolderOut());
    // Ignored while a drag runs: the starter sees two starts, not three.
    layer->mouseDrag (mouseEvent (*layer, { 5, 5 }, { 17, 5 }, left));   // ignored while it runs
    ASSERT_EQ (started.size(), 2);
    // The URI is the one fileDragUri makes for the folder, with no raw "#" or space left in it.
    EXPECT_EQ (started[1], juce::StringArray (fileDragUri (folder ("Take #1 50%41"))));
    EXPECT_TRUE (started[1][0].startsWith ("file://"));
    EXPECT_FALSE (started[1][0].containsAnyOf ("# "));

    // Calling the kept callback ends the drag as the system would.
    finish();
    EXPECT_FALSE (p.isDraggingFolderOut());
}
TEST_F (FolderTreeCommandsTest, TheTreesOwnDragStartsOnlyOnTheDragGestureAndIsNotCopiedInPlace)
{
    write ("A/take.wav", "take");
    write ("A/Sub/deep.wav", "deep");
    makeFolders ({ "B" });
    rig->libraryRepository->refresh();
    auto& p = makePane();

    std::function<void()> finish;
    int starts = 0;
    p.externalDragStarter = [&] (const juce::StringArray&, juce::Component*, std::function<void()> finished)
    {
        ++starts;
        finish = std::move (finished);
        return true;
    };

    auto* dragged = shownItem ("A");
    auto* layer = layerOf (dragged);
    ASSERT_NE (layer, nullptr);
    const auto now = juce::Time::getCurrentTime();
    // Mouse events 2 pixels right of the mouse-down point, differing only in the framework's flag
    // that the pointer has moved far enough to count as a drag.
    const auto slip = [&] (bool gesture)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 7.0f, 5.0f },
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                 layer, layer, now, { 5.0f, 5.0f }, now, 1, gesture);
    };

    layer->mouseDrag (slip (false));   // two pixels, short of the framework's gesture
    EXPECT_EQ (starts, 0);
    layer->mouseDrag (slip (true));
    ASSERT_EQ (starts, 1);
    ASSERT_TRUE (p.isDraggingFolderOut());

    // The snapshot is of the library root, where every drop below would land.
    const auto before = describeTree (root);
    const juce::StringArray own (folder ("A").getFullPathName());

    // While the folder is being dragged out, dropping it on itself, on its subfolder or on its own
    // parent, the root item "", does nothing and reports nothing.
    for (auto* target : { "A", "A/Sub", "" })
    {
        p.filesDroppedOnItem (shownItem (target), own);
        EXPECT_TRUE (errors.isEmpty()) << target;
        EXPECT_EQ (describeTree (root), before) << target;
    }

    // Dropped on another folder it is copied, as from any other program.
    p.filesDroppedOnItem (shownItem ("B"), own);
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_EQ (folder ("B/A/take.wav").loadFileAsString(), "take");
    EXPECT_EQ (folder ("B/A/Sub/deep.wav").loadFileAsString(), "deep");

    // A drop that the framework posted before the drag's end still belongs to it; once the queue has
    // moved on, the same drop is a drop like any other.
    auto* rec = shownItem ("");
    finish();
    EXPECT_FALSE (p.isDraggingFolderOut());
    // Posted right after the drag ended, it still counts as the drag's own and is ignored.
    p.filesDroppedOnItem (rec, own);
    EXPECT_TRUE (errors.isEmpty());
    testing_support::pumpFor (20);
    p.filesDroppedOnItem (shownItem (""), own);
    // After the queue has run, the same drop is an ordinary copy into the root, which already
    // holds A.
    EXPECT_EQ (errors, juce::StringArray ("A file with the same name already exists."));
}
} // namespace

// A folder that another program moved or deleted, or one the disk refuses to change (immutable, as
// chattr +i makes it): the rename or the new subfolder fails, the "ERROR" box names the folder,
// and nothing on disk changes.
TEST_F (FolderTreeCommandsTest, AFailedRenameOrNewSubfolderSaysSo)
{
    write ("Day/take.wav", "take");
    write ("Locked/Sub/deep.wav", "deep");
    makeFolders ({ "Gone", "Moved" });
    rig->libraryRepository->refresh();
    auto& p = makePane();
    // Opens Locked, so Sub has an item to rename.
    shownItem ("Locked/Sub");

    // Behind the library's back, as another program does.
    ASSERT_TRUE (folder ("Gone").deleteRecursively());
    // No refresh follows, so the tree still shows Gone and Moved.
    ASSERT_TRUE (folder ("Moved").moveFileTo (folder ("Elsewhere")));

    // Sets the immutable flag on Locked for the scope of lock; the next line checks the flag took
    // hold before the test relies on it.
    testing_support::ScopedImmutable lock (folder ("Locked"));
    WAVORIUM_REQUIRE_IMMUTABLE (lock);
    // Full path in double quotes, as the error messages quote folders.
    const auto quoted = [this] (const char* relativePath) { return folder (relativePath).getFullPathName().quoted(); };

    struct Case
    {
        const char* what;
        std::function<void()> act;
        juce::String error;
    };

    // Renaming Locked/Sub changes the entries of Locked, which its immutable flag forbids.
    const Case cases[] {
        { "rename of a folder moved away", [&] { p.renameFolderItem (folder ("Moved"), "Night"); },
          "The folder " + quoted ("Moved") + " could not be renamed to \"Night\"." },
        { "rename inside an immutable folder", [&] { p.renameFolderItem (folder ("Locked/Sub"), "Night"); },
          "The folder " + quoted ("Locked/Sub") + " could not be renamed to \"Night\"." },
        { "new subfolder of a deleted folder", [&] { select ("Gone"); perform (AppCommandIDs::newSubfolder); },
          "A new folder could not be created in " + quoted ("Gone") + "." },
        { "new subfolder of an immutable folder", [&] { select ("Locked"); perform (AppCommandIDs::newSubfolder); },
          "A new folder could not be created in " + quoted ("Locked") + "." },
    };

    for (const auto& c : cases)
    {
        // Names the case in any failure from this iteration.
        SCOPED_TRACE (c.what);
        errors.clear();
        notices.notices.clear();
        const auto before = describeTree (files.getFolder());
        c.act();
        EXPECT_EQ (errors.joinIntoString (";"), c.error);
        EXPECT_EQ (describeTree (files.getFolder()), before);
        // A failure announces nothing.
        EXPECT_TRUE (notices.notices.empty());
    }
}
