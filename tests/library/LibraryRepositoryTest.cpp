/*
 * Tests for the library repository: it keeps an ordered list of root folders, scans each root's
 * subfolders from disk into a tree of nodes, saves the list in the settings, and rescans when the
 * notification hub reports folders. Each test makes folders under a temporary "lib" folder, builds
 * a repository on an AppContext whose settings file lives in the same temporary folder, and checks
 * the tree as text through describe and rootPaths. Change broadcasts are asynchronous, so
 * takeChanges delivers them on the spot and counts them. NoticeRecorder logs what the repository
 * posts to the hub. Tests that add it remove it before they end.
 */
#include "app/FileNameOrder.h"
#include "app/PosixPath.h"
#include "library/LibraryRepositoryImpl.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>

using testing_support::TempFolder;
using Node = LibraryRepository::Node;

namespace
{
/** The tree as text: name[children] with children in order, e.g. "Rec[Take 1,take 2[x]]". */
juce::String describe (const Node& node)
{
    // A node without children is just its file name, with no brackets, so an empty root prints as
    // "Rec".
    auto text = node.folder.getFileName();

    if (! node.children.isEmpty())
    {
        juce::StringArray parts;

        for (auto* child : node.children)
        {
            // Each describe call also checks that every child points back to its own parent, so
            // the tree's links are tested as well as its order.
            EXPECT_EQ (child->parent, &node);
            parts.add (describe (*child));
        }

        // The children are described recursively and joined by commas. For example, Rec holding
        // "Take 1" and "take 2", where "take 2" holds x, gives "Rec[Take 1,take 2[x]]".
        text << "[" << parts.joinIntoString (",") << "]";
    }

    return text;
}

// Full paths of the roots in the repository's order. It also checks that no root has a parent
// node.
juce::StringArray rootPaths (const LibraryRepository& repository)
{
    juce::StringArray paths;

    for (auto* root : repository.getFolders())
    {
        EXPECT_EQ (root->parent, nullptr);
        paths.add (root->folder.getFullPathName());
    }

    return paths;
}

// Keeps one log line per notice, in arrival order, such as "created <path>". A move notice gives
// one line per pair, written as "moved <from> -> <to>".
struct NoticeRecorder : AppNotificationCenter::NotificationListener
{
    void filesCreated (const juce::Array<juce::File>& f) override   { log.add ("created " + join (f)); }
    void filesDeleted (const juce::Array<juce::File>& f) override   { log.add ("deleted " + join (f)); }
    void filesChanged (const juce::Array<juce::File>& f) override   { log.add ("changed " + join (f)); }
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& m) override
    {
        for (auto& pair : m)
            log.add ("moved " + pair.first.getFullPathName() + " -> " + pair.second.getFullPathName());
    }

    // Several files in one notice are joined by ';' into a single log line.
    static juce::String join (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (auto& f : files)
            paths.add (f.getFullPathName());
        return paths.joinIntoString (";");
    }

    juce::StringArray log;
};

// Wraps one from/to pair in the array that notifyFilesMoved takes.
juce::Array<AppNotificationCenter::FilePair> moves (const juce::File& from, const juce::File& to)
{
    juce::Array<AppNotificationCenter::FilePair> result;
    result.add ({ from, to });
    return result;
}

// Counts change broadcasts. takeChanges reads the count and sets it back to zero.
struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class LibraryRepositoryTest : public ::testing::Test
{
protected:
    // The members are built in the order they are declared, so temp exists before the context
    // opens settings.xml inside it. That gives every test an empty saved library.
    LibraryRepositoryTest()
        : context (temp["settings.xml"], AppContext::makeSettingsOptions(), 1024)
    {
        temp["lib"].createDirectory();
    }

    // juce::File::createDirectory also makes missing parents, so "Rec/Day1/inner" builds the whole
    // chain in one call.
    juce::File dir (const juce::String& relative) const
    {
        auto folder = temp["lib"].getChildFile (relative);
        EXPECT_TRUE (folder.createDirectory().wasOk());
        return folder;
    }

    // Every repository reports to the same counter. When a test makes two repositories, the count
    // covers both.
    std::unique_ptr<LibraryRepositoryImpl> makeRepository()
    {
        auto repository = std::make_unique<LibraryRepositoryImpl> (&context);
        repository->addChangeListener (&changes);
        return repository;
    }

    /** Delivers the pending (asynchronous) change broadcast now; returns how many arrived. */
    int takeChanges (LibraryRepository& repository)
    {
        // dispatchPendingMessages delivers the waiting broadcast now. std::exchange returns the
        // count and resets it, so each call counts only what happened since the last one. Several
        // changes between two calls can arrive as one broadcast.
        repository.dispatchPendingMessages();
        return std::exchange (changes.count, 0);
    }

    // Declared before context on purpose: the context's settings file path lies inside this
    // folder.
    TempFolder temp;
    AppContext context;
    ChangeCounter changes;
};
} // namespace

TEST_F (LibraryRepositoryTest, SubfoldersAreInNaturalCaseInsensitiveOrderWithoutHiddenOnes)
{
    const auto root = dir ("Rec");

    // ".hidden" must not show. "a/.x/y" makes a hidden folder in the middle, so "a" shows only
    // "b".
    for (auto name : { "Take 10", "take 2", "Take 1", "rec", "Rec", ".hidden", "Take 2b", "a/b/c", "a/.x/y" })
        dir ("Rec/" + juce::String (name));

    // A plain file beside the folders must not become a node.
    root.getChildFile ("file.wav").replaceWithText ("not a folder");

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));
    ASSERT_EQ (repository->getFolders().size(), 1);

    // Names equal but for letter case are two folders here; their order is exact, not by chance.
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[a[b[c]],Rec,rec,Take 1,take 2,Take 2b,Take 10]");
}

TEST_F (LibraryRepositoryTest, AdmissionOfRootsComparesPathsExactly)
{
    const auto rec = dir ("x/Rec");
    dir ("x/rec");
    dir ("x/Recordings");

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (rec, nullptr));

    struct Case { juce::File folder; bool allowed; juce::String message; };
    const Case cases[] = {
        { rec, false, "The given folder already exists in the library." },
        { rec.getChildFile ("Day1"), false, "The given folder conflicts with an existing folder in the library." },
        { rec.getParentDirectory(), false, "The given folder conflicts with an existing folder in the library." },
        { temp["lib"], false, "The given folder conflicts with an existing folder in the library." },
        { temp["lib/x/rec"], true, "untouched" },          // another folder on this platform
        { temp["lib/x/Recordings"], true, "untouched" },   // a longer name is no subfolder
        { temp["lib/missing"], true, "untouched" },        // existence is the settings page's check
    };

    // Each case runs twice. With an error string, a refusal writes its message and an admission
    // leaves "untouched". With nullptr, only the result is checked, so a null error pointer must
    // be accepted.
    for (auto& c : cases)
    {
        juce::String error = "untouched";
        EXPECT_EQ (repository->canAddFolder (c.folder, &error), c.allowed) << c.folder.getFullPathName();
        EXPECT_EQ (error, c.message) << c.folder.getFullPathName();
        EXPECT_EQ (repository->canAddFolder (c.folder, nullptr), c.allowed);
    }

    juce::String error;
    EXPECT_FALSE (repository->addFolder (rec.getChildFile ("Day1"), &error));
    EXPECT_EQ (error, "The given folder conflicts with an existing folder in the library.");
    // Throws away the broadcast of the first add, so the next count covers only the add that
    // follows.
    takeChanges (*repository);

    EXPECT_TRUE (repository->addFolder (temp["lib/x/rec"], &error));
    EXPECT_EQ (takeChanges (*repository), 1);
    EXPECT_EQ (rootPaths (*repository), juce::StringArray (rec.getFullPathName(), temp["lib/x/rec"].getFullPathName()));
    EXPECT_TRUE (repository->isRootFolder (temp["lib/x/rec"]));
    // The check compares paths exactly, so a path that differs only in letter case is not a root.
    EXPECT_FALSE (repository->isRootFolder (temp["lib/x/REC"]));
    EXPECT_EQ (repository->indexOfFolder (temp["lib/x/rec"]), 1);
    EXPECT_EQ (repository->indexOfFolder (temp["lib/x/Recordings"]), -1);
}

TEST_F (LibraryRepositoryTest, MovingAndRemovingRoots)
{
    auto repository = makeRepository();

    for (auto name : { "A", "B", "C" })
        ASSERT_TRUE (repository->addFolder (dir (name), nullptr));

    const auto names = [&]
    {
        juce::StringArray result;
        for (auto* root : repository->getFolders())
            result.add (root->folder.getFileName());
        return result.joinIntoString (",");
    };

    // Clears the broadcasts of the three adds.
    takeChanges (*repository);

    // A move onto its own place is accepted and still broadcasts once.
    EXPECT_TRUE (repository->moveFolder (0, 0));
    EXPECT_EQ (takeChanges (*repository), 1);
    EXPECT_EQ (names(), "A,B,C");

    // Both indices must lie in 0..2. A target of 3 is refused even though three roots exist. A
    // refusal broadcasts nothing and keeps the order.
    for (auto [from, to] : { std::pair { 0, 5 }, { 0, 3 }, { -1, 0 }, { 2, -1 }, { 3, 0 } })
    {
        EXPECT_FALSE (repository->moveFolder (from, to));
        EXPECT_EQ (takeChanges (*repository), 0);
        EXPECT_EQ (names(), "A,B,C");
    }

    // Moving index 0 to 2 takes A out and puts it last: "B,C,A". Both moves arrive as a single
    // broadcast.
    EXPECT_TRUE (repository->moveFolder (0, 2));
    EXPECT_EQ (names(), "B,C,A");
    EXPECT_TRUE (repository->moveFolder (2, 0));
    EXPECT_EQ (names(), "A,B,C");
    EXPECT_EQ (takeChanges (*repository), 1);

    // A path under a root is not a root itself, so there is nothing to remove and no broadcast.
    EXPECT_FALSE (repository->removeFolder (temp["lib/B/sub"]));
    EXPECT_EQ (takeChanges (*repository), 0);
    EXPECT_TRUE (repository->removeFolder (temp["lib/B"]));
    EXPECT_EQ (takeChanges (*repository), 1);
    EXPECT_EQ (names(), "A,C");
    EXPECT_TRUE (temp["lib/B"].isDirectory());   // removing a root leaves the disk alone

    repository->clear();
    EXPECT_EQ (takeChanges (*repository), 1);
    EXPECT_TRUE (repository->getFolders().isEmpty());
}

TEST_F (LibraryRepositoryTest, CreateFolderPostsCreatedAndRescans)
{
    const auto root = dir ("Rec");
    dir ("Outside");
    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));

    NoticeRecorder notices;
    context.notificationCenter.addListener (&notices);
    takeChanges (*repository);

    // The parent lies outside the library's roots, so the call is refused and nothing is made on
    // disk.
    EXPECT_FALSE (repository->createFolder (temp["lib/Outside"], "new folder"));
    EXPECT_FALSE (temp["lib/Outside/new folder"].exists());

    // A name must stay inside its parent.
    for (auto name : { "", ".", "..", "../Escaped", "a/b" })
        EXPECT_FALSE (repository->createFolder (root, name)) << name;

    // Neither "../Escaped" nor "a/b" left anything on disk.
    EXPECT_FALSE (temp["lib/Escaped"].exists());
    EXPECT_FALSE (root.getChildFile ("a").exists());
    // A refused create posts no notice.
    EXPECT_TRUE (notices.log.isEmpty());

    EXPECT_TRUE (repository->createFolder (root, "Day 2"));
    EXPECT_TRUE (root.getChildFile ("Day 2").isDirectory());
    // Exactly one "created" notice, holding the new folder's full path.
    EXPECT_EQ (notices.log, juce::StringArray ("created " + root.getChildFile ("Day 2").getFullPathName()));

    // The hub is synchronous, so the tree already holds the new folder.
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Day 2]");
    // The rescan that ran during the notice led to one broadcast.
    EXPECT_EQ (takeChanges (*repository), 1);

    // An existing folder counts as created; an existing file does not.
    EXPECT_TRUE (repository->createFolder (root, "Day 2"));
    // When a file holds the name, the call returns false and leaves the file's text as it was.
    root.getChildFile ("notes.txt").replaceWithText ("keep me");
    EXPECT_FALSE (repository->createFolder (root, "notes.txt"));
    EXPECT_EQ (root.getChildFile ("notes.txt").loadFileAsString(), "keep me");

    context.notificationCenter.removeListener (&notices);
}

TEST_F (LibraryRepositoryTest, RenameFolderNeverReplacesAnything)
{
    const auto root = dir ("Rec");
    dir ("Rec/Day1/inner");
    dir ("Rec/Day2");
    dir ("Other/Day1");
    root.getChildFile ("Day2/take.wav").replaceWithText ("take");
    // The link's target does not exist, so the name is taken on disk while the folder it names is
    // missing. The rename must still refuse it.
    ASSERT_EQ (::symlink ("nowhere", root.getChildFile ("dangling").getFullPathName().toRawUTF8()), 0);

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));
    NoticeRecorder notices;
    context.notificationCenter.addListener (&notices);

    const auto day1 = root.getChildFile ("Day1");
    EXPECT_FALSE (repository->renameFolder (day1, temp["lib/Other/Day3"]));          // another parent
    EXPECT_FALSE (repository->renameFolder (day1, root.getChildFile ("Day2")));      // an existing sibling
    EXPECT_FALSE (repository->renameFolder (day1, root.getChildFile ("dangling")));  // even a dangling link
    EXPECT_FALSE (repository->renameFolder (day1, day1));
    EXPECT_FALSE (repository->renameFolder (temp["lib/Other/Day1"], temp["lib/Other/Day9"]));  // not in the library
    // None of the refused renames posted a notice or changed the disk.
    EXPECT_TRUE (notices.log.isEmpty());
    EXPECT_TRUE (day1.getChildFile ("inner").isDirectory());
    EXPECT_EQ (root.getChildFile ("Day2/take.wav").loadFileAsString(), "take");
    EXPECT_TRUE (temp["lib/Other/Day1"].isDirectory());

    // A rename inside the same parent posts one "moved" notice, and the rescanned tree sorts Day10
    // after Day2 in natural order.
    EXPECT_TRUE (repository->renameFolder (day1, root.getChildFile ("Day10")));
    EXPECT_EQ (notices.log, juce::StringArray ("moved " + day1.getFullPathName() + " -> "
                                               + root.getChildFile ("Day10").getFullPathName()));
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Day2,Day10[inner]]");

    context.notificationCenter.removeListener (&notices);
}

TEST_F (LibraryRepositoryTest, DeleteFolderRefusesRootsAndPostsDeleted)
{
    const auto root = dir ("Rec");
    dir ("Rec/Day1/inner");
    dir ("Rec/Day2");
    dir ("Other");
    root.getChildFile ("Day1/inner/take.wav").replaceWithText ("take");

    // Trashing goes to a trash of this test, not the user's.
    const auto dataHome = temp["data"];
    ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));
    NoticeRecorder notices;
    context.notificationCenter.addListener (&notices);

    // A root is refused both when trashing (true) and when deleting for good (false).
    EXPECT_FALSE (repository->deleteFolder (root, false));
    EXPECT_FALSE (repository->deleteFolder (root, true));
    // Folders outside the library and an empty File are refused.
    EXPECT_FALSE (repository->deleteFolder (temp["lib/Other"], false));
    EXPECT_FALSE (repository->deleteFolder (juce::File(), false));
    EXPECT_TRUE (root.isDirectory());
    EXPECT_TRUE (temp["lib/Other"].isDirectory());

    // In the tree but gone from disk.
    root.getChildFile ("Day2").deleteRecursively();
    // Day2 is still in the tree but no longer on disk. The call is refused and posts no notice.
    EXPECT_FALSE (repository->deleteFolder (root.getChildFile ("Day2"), false));
    EXPECT_TRUE (notices.log.isEmpty());

    // With true, the folder goes to the Trash under XDG_DATA_HOME, in the freedesktop layout: its
    // contents under Trash/files and a .trashinfo file under Trash/info.
    EXPECT_TRUE (repository->deleteFolder (root.getChildFile ("Day1/inner"), true));
    EXPECT_EQ (notices.log, juce::StringArray ("deleted " + root.getChildFile ("Day1/inner").getFullPathName()));
    EXPECT_EQ (dataHome.getChildFile ("Trash/files/inner/take.wav").loadFileAsString(), "take");
    EXPECT_TRUE (dataHome.getChildFile ("Trash/info/inner.trashinfo").existsAsFile());
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Day1]");

    notices.log.clear();
    // With false, the folder is removed from disk, posts one "deleted" notice, and the root is
    // left with no children.
    EXPECT_TRUE (repository->deleteFolder (root.getChildFile ("Day1"), false));
    EXPECT_EQ (notices.log, juce::StringArray ("deleted " + root.getChildFile ("Day1").getFullPathName()));
    EXPECT_FALSE (root.getChildFile ("Day1").exists());
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec");

    context.notificationCenter.removeListener (&notices);
    ::unsetenv ("XDG_DATA_HOME");
}

TEST_F (LibraryRepositoryTest, DeletingAFolderLinkRemovesOnlyTheLink)
{
    const auto root = dir ("Rec");
    dir ("Elsewhere/Keep");
    temp["lib/Elsewhere/Keep/take.wav"].replaceWithText ("take");
    ASSERT_EQ (::symlink (temp["lib/Elsewhere"].getFullPathName().toRawUTF8(),
                          root.getChildFile ("Link").getFullPathName().toRawUTF8()), 0);

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Link[Keep]]");

    // Deleting a link to a folder removes the link alone. The linked folder and its files stay,
    // and the node leaves the tree.
    EXPECT_TRUE (repository->deleteFolder (root.getChildFile ("Link"), false));
    EXPECT_EQ (temp["lib/Elsewhere/Keep/take.wav"].loadFileAsString(), "take");
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec");
}

TEST_F (LibraryRepositoryTest, OnlyNoticesAboutFoldersRescan)
{
    const auto root = dir ("Rec");
    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));
    // Clears the broadcast of the add.
    takeChanges (*repository);

    // Made behind the repository's back: only a rescan shows it.
    dir ("Rec/Quiet");
    root.getChildFile ("a.wav").replaceWithText ("a");
    auto& hub = context.notificationCenter;

    // None of these four notices rescans the tree: a changed folder, a created file, deleted paths
    // that are absent, and a move of files. The tree stays "Rec" and no broadcast comes.
    hub.notifyFilesChanged ({ root.getChildFile ("Quiet") });
    hub.notifyFilesCreated ({ root.getChildFile ("a.wav") });
    hub.notifyFilesDeleted ({ root.getChildFile ("gone.wav"), temp["lib/elsewhere"] });
    hub.notifyFilesMoved (moves (root.getChildFile ("b.wav"), root.getChildFile ("a.wav")));
    EXPECT_EQ (takeChanges (*repository), 0);
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec");

    // A created notice that names a folder triggers a rescan, even when it names a file beside it.
    hub.notifyFilesCreated ({ root.getChildFile ("a.wav"), root.getChildFile ("Quiet") });
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Quiet]");
    EXPECT_EQ (takeChanges (*repository), 1);

    dir ("Rec/Moved");
    // A move whose target is a folder in the library rescans, even though its source lies outside.
    hub.notifyFilesMoved (moves (temp["lib/x"], root.getChildFile ("Moved")));
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Moved,Quiet]");

    root.getChildFile ("Quiet").deleteRecursively();
    hub.notifyFilesDeleted ({ root.getChildFile ("Quiet") });
    EXPECT_EQ (describe (*repository->getFolders()[0]), "Rec[Moved]");

    // A vanished root stays a root, with no children.
    root.deleteRecursively();
    // The rescan keeps a root whose folder is gone and gives it no children.
    repository->refresh();
    EXPECT_EQ (rootPaths (*repository), juce::StringArray (root.getFullPathName()));
    EXPECT_TRUE (repository->getFolders()[0]->children.isEmpty());
}

TEST_F (LibraryRepositoryTest, XmlKeepsTheOrderAndSkipsWhatCannotBeARoot)
{
    const auto b = dir ("B");
    const auto a = dir ("A");
    dir ("A/sub");
    const auto missing = temp["lib/Missing"];

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (b, nullptr));
    // A missing folder is admitted as a root.
    ASSERT_TRUE (repository->addFolder (missing, nullptr));
    ASSERT_TRUE (repository->addFolder (a, nullptr));

    // One Path element per root, in the user's order, with the missing folder kept in place.
    auto xml = repository->createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<FolderTreeList><Path>" + b.getFullPathName() + "</Path><Path>" + missing.getFullPathName()
               + "</Path><Path>" + a.getFullPathName() + "</Path></FolderTreeList>");

    auto other = makeRepository();
    // Restoring into a second repository gives the same roots and scans them again, so A regains
    // "sub".
    EXPECT_TRUE (other->restoreFromXml (xml.get()));
    EXPECT_EQ (rootPaths (*other), rootPaths (*repository));
    EXPECT_EQ (describe (*other->getFolders()[2]), "A[sub]");

    // Twice the same, nested, relative or empty: skipped without complaint.
    const auto text = "<FolderTreeList><Path>" + a.getFullPathName() + "</Path><Path>" + a.getFullPathName()
                    + "</Path><Path>" + a.getFullPathName() + "/sub</Path><Path>relative/Rec</Path>"
                      "<Path>~/Rec</Path><Path></Path><Other>" + b.getFullPathName() + "</Other><Path>"
                    + b.getFullPathName() + "</Path></FolderTreeList>";
    // The odd list holds A twice, A's own subfolder, a relative path, a "~" path, an empty Path
    // and a non-Path tag. Only A and the later B survive, in that order.
    auto odd = juce::parseXML (text);
    ASSERT_NE (odd, nullptr);
    // Clears earlier broadcasts so the count below belongs to the restore.
    takeChanges (*other);
    EXPECT_TRUE (other->restoreFromXml (odd.get()));
    EXPECT_EQ (rootPaths (*other), juce::StringArray (a.getFullPathName(), b.getFullPathName()));
    EXPECT_GE (takeChanges (*other), 1);

    // A null element counts as success and leaves the library empty.
    EXPECT_TRUE (other->restoreFromXml (nullptr));
    EXPECT_TRUE (other->getFolders().isEmpty());
}

TEST_F (LibraryRepositoryTest, LibraryIsWrittenWithEveryChangeAndReadWhenBuilt)
{
    const auto b = dir ("B");
    const auto a = dir ("A");
    const auto c = dir ("C");

    // Saves the settings, then reads the file back through a separate PropertiesFile, so the check
    // sees what is on disk, not what is in memory.
    const auto savedRoots = [this]
    {
        // What the settings file holds, as another start reads it, while the repository lives on.
        EXPECT_TRUE (context.settings.saveIfNeeded());
        juce::PropertiesFile reread (temp["settings.xml"], AppContext::makeSettingsOptions());
        juce::StringArray paths;

        if (auto xml = reread.getXmlValue ("Library"))
            for (auto* path : xml->getChildWithTagNameIterator ("Path"))
                paths.add (path->getAllSubText());

        return paths;
    };

    // A repository adds one hub listener when it is built and removes it when it is destroyed. The
    // checks on either side of the block test both.
    const auto listenersBefore = context.notificationCenter.getNumListeners();

    {
        auto repository = makeRepository();
        EXPECT_TRUE (repository->getFolders().isEmpty());   // a first start
        EXPECT_EQ (context.notificationCenter.getNumListeners(), listenersBefore + 1);

        repository->addFolder (b, nullptr);
        repository->addFolder (a, nullptr);
        EXPECT_EQ (savedRoots(), juce::StringArray (b.getFullPathName(), a.getFullPathName()));

        repository->addFolder (c, nullptr);
        repository->moveFolder (2, 0);
        EXPECT_EQ (savedRoots(), juce::StringArray (c.getFullPathName(), b.getFullPathName(), a.getFullPathName()));

        repository->removeFolder (c);
        EXPECT_EQ (savedRoots(), juce::StringArray (b.getFullPathName(), a.getFullPathName()));
        // Detaches the shared counter before the repository is destroyed at the closing brace.
        repository->removeChangeListener (&changes);
    }

    EXPECT_EQ (context.notificationCenter.getNumListeners(), listenersBefore);
    ASSERT_TRUE (context.settings.saveIfNeeded());

    // The roots survive, in the user's order, also when one has vanished from disk meanwhile.
    b.deleteRecursively();
    // Deleting B from disk does not rewrite the saved list.
    EXPECT_EQ (savedRoots(), juce::StringArray (b.getFullPathName(), a.getFullPathName()));

    // A new repository reads its roots from the settings when it is built. B is still a root but
    // has no children.
    auto repository = makeRepository();
    EXPECT_EQ (rootPaths (*repository), juce::StringArray (b.getFullPathName(), a.getFullPathName()));
    EXPECT_TRUE (repository->getFolders()[0]->children.isEmpty());
    // Reading the roots did not drop the vanished B from the settings.
    EXPECT_EQ (savedRoots(), juce::StringArray (b.getFullPathName(), a.getFullPathName()));
}

TEST_F (LibraryRepositoryTest, LinkLoopsEndAndAreNotEntered)
{
    const auto root = dir ("Rec");
    dir ("Rec/Day1");
    dir ("Outside/Shared");

    const auto link = [] (const juce::String& target, const juce::File& at)
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0);
    };

    // Several links back up the tree: without the check the scan grows exponentially.
    link ("..", root.getChildFile ("Day1/up"));
    // Every link here leads to the folder itself, to the root, or to the root's parent. Outside is
    // a folder the tree does not otherwise reach, and Outside/Shared/back leads back to the root.
    link (".", root.getChildFile ("Day1/self"));
    link (root.getFullPathName(), root.getChildFile ("Day1/root"));
    link (temp["lib"].getFullPathName(), root.getChildFile ("Day1/top"));
    link ("../../Outside", root.getChildFile ("Day1/outside"));
    link (root.getFullPathName(), temp["lib/Outside/Shared/back"]);

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (root, nullptr));

    // A link to a folder outside is entered like a folder; links back are listed but not entered.
    EXPECT_EQ (describe (*repository->getFolders()[0]),
               "Rec[Day1[outside[Shared[back]],root,self,top,up]]");
}

TEST (FileNameOrder, NaturalIgnoringCaseWithAnExactTieBreak)
{
    struct Case { const char* first; const char* second; int sign; };
    const Case cases[] = {
        { "Take 1", "take 2", -1 }, { "take 2", "Take 10", -1 }, { "Take 10", "Take 9", 1 },
        { "Rec", "rec", -1 }, { "rec", "Rec", 1 }, { "rec", "rec", 0 }, { "a", "B", -1 },
    };

    for (auto& c : cases)
    {
        // compareFileNamesNaturally may return any int. (result > 0) - (result < 0) maps it to -1,
        // 0 or 1 before comparing. Plain byte order would put "B" before "a", but here "a" comes
        // first.
        const auto result = compareFileNamesNaturally (c.first, c.second);
        EXPECT_EQ ((result > 0) - (result < 0), c.sign) << c.first << " / " << c.second;
    }
}

TEST_F (LibraryRepositoryTest, FoldersThatAllLinkToEachOtherAreEachEnteredOnce)
{
    // Eight folders, each holding a link to every other one: every path through the links is a
    // different way down, so a scan guarded only by the folders on its way walks them all.
    const auto makeWeb = [this] (const juce::String& parent)
    {
        // Each web has 8 folders with 7 links each, 56 links in all, made relative as "../Fj" so
        // that they resolve inside their own web.
        for (int i = 1; i <= 8; ++i)
            for (int j = 1; j <= 8; ++j)
                if (i != j)
                    ASSERT_EQ (::symlink (("../F" + juce::String (j)).toRawUTF8(),
                                          dir (parent + "/F" + juce::String (i)).getChildFile ("to" + juce::String (j))
                                              .getFullPathName().toRawUTF8()), 0);
    };

    makeWeb ("Rec");
    makeWeb ("Outside");
    // An absolute link from the library into Outside's F1, the only way into the second web.
    ASSERT_EQ (::symlink (temp["lib/Outside/F1"].getFullPathName().toRawUTF8(),
                          temp["lib/Rec/outside"].getFullPathName().toRawUTF8()), 0);

    auto repository = makeRepository();
    ASSERT_TRUE (repository->addFolder (temp["lib/Rec"], nullptr));

    // Entered: the nodes that have children. Every folder of both webs once, each with its eight links.
    std::map<juce::String, int> entered;
    int nodes = 0;

    // Counts every node. A node with children was entered, and it is keyed by its resolved path,
    // so reaching the same folder through different links lands on one key.
    const std::function<void (const Node&)> walk = [&] (const Node& node)
    {
        ++nodes;

        if (! node.children.isEmpty())
            ++entered[PosixPath::resolved (node.folder)];

        for (auto* child : node.children)
            walk (*child);
    };
    walk (*repository->getFolders()[0]);

    // 17 folders were entered: the root, Rec's F1 to F8 and Outside's F1 to F8. Outside's F1 is
    // entered through Rec/outside and the others through links inside Outside.
    EXPECT_EQ (entered.size(), 1u + 8u + 8u);

    // Each entered folder contributes 7 link nodes, which gives 1 + 9 + 16 × 7 = 122 nodes, and no
    // folder may be entered twice.
    for (const auto& [path, count] : entered)
        EXPECT_EQ (count, 1) << path;

    // The root, its nine entries, the seven links in each folder of the two webs.
    EXPECT_EQ (nodes, 1 + 9 + 16 * 7);

    // The web inside the library is listed in its own place, not below a link that came first.
    for (auto* child : repository->getFolders()[0]->children)
        if (child->folder.getFileName().startsWith ("F"))
            EXPECT_EQ (child->children.size(), 7) << child->folder.getFileName();
}
