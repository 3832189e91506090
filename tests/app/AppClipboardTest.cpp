#include "app/AppClipboard.h"
#include "app/AppNotificationCenter.h"
#include "support/TestSupport.h"

#include <fcntl.h>
#include <unistd.h>

namespace
{
struct CountingListener : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A clipboard that hears the hub's notices while it lives, holding the paths copied or cut. */
struct ListeningClipboard
{
    ListeningClipboard (const juce::StringArray& paths, bool cut)
    {
        hub.addListener (&clipboard);
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));

        if (cut)
            clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    }

    ~ListeningClipboard() { hub.removeListener (&clipboard); }

    AppNotificationCenter hub;
    AppClipboard clipboard;
};
/** Waits until a file made now in the folder gets another birth time than one made before the
    call: the disk's clock moves in steps of a few milliseconds, and a file that another program
    makes later must be born later. */
void waitForTheBirthClockToMove (const juce::File& folder)
{
    const auto probe = folder.getChildFile ("clock-probe");
    const auto bornNow = [&probe]
    {
        probe.deleteFile();
        probe.replaceWithText ("probe");
        const auto birth = CbFileIdentity::of (probe.getFullPathName()).birthNanoseconds;
        probe.deleteFile();
        return birth;
    };

    const auto first = bornNow();

    for (int i = 0; i < 2000 && first != 0 && bornNow() == first; ++i)
        juce::Thread::sleep (1);
}
} // namespace

TEST (AppClipboard, CopyThenCutReplacesOnlyAfterClear)
{
    AppClipboard clipboard;
    EXPECT_FALSE (clipboard.hasFileList());
    EXPECT_EQ (clipboard.getFileList(), nullptr);

    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList ({ "/a.wav" }));
    ASSERT_TRUE (clipboard.hasFileList());
    EXPECT_EQ (clipboard.getCutMarker(), nullptr) << "a copy pastes as a copy";

    // setItem never replaces an existing entry
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList ({ "/b.wav" }));
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray ({ "/a.wav" }));

    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList ({ "/b.wav", "/c.wav" }));
    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray ({ "/b.wav", "/c.wav" }));
    ASSERT_NE (clipboard.getCutMarker(), nullptr);
    EXPECT_TRUE (clipboard.getCutMarker()->moveOnPaste);
}

TEST (AppClipboard, EntryOfAnotherTypeReadsAsNull)
{
    AppClipboard clipboard;
    clipboard.setItem (AppClipboard::fileListKey, new CbCutMoveMarker());
    EXPECT_TRUE (clipboard.hasFileList());
    EXPECT_EQ (clipboard.getFileList(), nullptr);
}

TEST (AppClipboard, EntriesLiveWhileACallerHoldsThem)
{
    AppClipboard clipboard;
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList ({ "/a.wav" }));
    auto held = clipboard.getFileList();
    clipboard.clear();
    ASSERT_NE (held, nullptr);
    EXPECT_EQ (held->paths[0], "/a.wav");
    EXPECT_EQ (held->getReferenceCount(), 1);
}

TEST (AppClipboard, ChangeMessagesAreAsynchronousAndCoalesced)
{
    AppClipboard clipboard;
    CountingListener listener;
    clipboard.addChangeListener (&listener);

    clipboard.clear();   // also when already empty
    EXPECT_EQ (listener.count, 0);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return listener.count == 1; }, 2000));

    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList ({ "/a.wav" }));
    testing_support::pumpFor (50);
    EXPECT_EQ (listener.count, 2);

    clipboard.removeChangeListener (&listener);
}

TEST (AppClipboard, AKeptCutForgetsPathsThatAreGoneAndACopyIsLeftAlone)
{
    testing_support::TempFolder temp;
    const auto here = temp["here.wav"], gone = temp["gone.wav"], link = temp["link.wav"];
    ASSERT_TRUE (here.replaceWithText ("here"));
    ASSERT_TRUE (temp["nowhere"].createSymbolicLink (link, false));
    const juce::StringArray paths { here.getFullPathName(), gone.getFullPathName(), link.getFullPathName() };

    AppClipboard clipboard;
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
    clipboard.forgetVanishedCutPaths();
    EXPECT_EQ (clipboard.getFileList()->paths, paths) << "a copy";

    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    clipboard.forgetVanishedCutPaths();
    ASSERT_TRUE (clipboard.hasFileList());
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray (here.getFullPathName(), link.getFullPathName()))
        << "a dangling link is still there to move";
    ASSERT_NE (clipboard.getCutMarker(), nullptr);

    ASSERT_TRUE (here.deleteFile() && link.deleteFile());
    clipboard.forgetVanishedCutPaths();
    EXPECT_FALSE (clipboard.hasFileList());
    EXPECT_EQ (clipboard.getCutMarker(), nullptr);
}

TEST (AppClipboard, KeepsWhatWasCutOrCopiedUnderThePathsTheProgramMovedItTo)
{
    using Moves = juce::Array<AppNotificationCenter::FilePair>;
    const auto move = [] (const char* from, const char* to) { return AppNotificationCenter::FilePair (juce::File (from), juce::File (to)); };

    struct Case
    {
        juce::StringArray paths;
        Moves moves;
        juce::StringArray expected;
    };

    const Case cases[] {
        { { "/r/a.wav", "/r/b.wav" }, { move ("/r/a.wav", "/r/x.wav") }, { "/r/x.wav", "/r/b.wav" } },
        // A file whose old name another file then takes stays with the file.
        { { "/r/a.wav" }, { move ("/r/a.wav", "/r/t.wav"), move ("/r/t.wav", "/r/b.wav") }, { "/r/b.wav" } },
        // A folder renamed: the folder and what lies inside follow; a folder whose name only begins alike does not.
        { { "/r/Day", "/r/Day/a.wav", "/r/Day 2/a.wav" }, { move ("/r/Day", "/r/Day 1") }, { "/r/Day 1", "/r/Day 1/a.wav", "/r/Day 2/a.wav" } },
        { { "/r/a.wav" }, { move ("/r/b.wav", "/r/a.wav") }, { "/r/a.wav" } },
    };

    for (const auto& c : cases)
    {
        for (const bool cut : { false, true })
        {
            ListeningClipboard listening (c.paths, cut);
            auto& clipboard = listening.clipboard;
            listening.hub.notifyFilesMoved (c.moves);
            EXPECT_EQ (clipboard.getFileList()->paths, c.expected) << c.paths.joinIntoString (",");
            EXPECT_EQ (clipboard.getCutMarker() != nullptr, cut);
        }
    }
}

TEST (AppClipboard, DropsWhatTheProgramDeletedOrTrashed)
{
    struct Case
    {
        juce::StringArray paths;
        juce::Array<juce::File> deleted;
        juce::StringArray expected;   // empty: the clipboard is empty, without a cut marker
    };

    const Case cases[] {
        { { "/r/a.wav", "/r/b.wav" }, { juce::File ("/r/a.wav") }, { "/r/b.wav" } },
        { { "/r/a.wav" }, { juce::File ("/r/a.wav") }, {} },
        { { "/r/a.wav" }, { juce::File ("/r/b.wav") }, { "/r/a.wav" } },
        // A folder deleted: what lies inside goes with it; a folder whose name only begins alike stays.
        { { "/r/Day/a.wav", "/r/Day 2/a.wav", "/r/Day" }, { juce::File ("/r/Day") }, { "/r/Day 2/a.wav" } },
    };

    for (const auto& c : cases)
    {
        for (const bool cut : { false, true })
        {
            SCOPED_TRACE (c.paths.joinIntoString (",") + (cut ? " cut" : " copied"));
            ListeningClipboard listening (c.paths, cut);
            auto& clipboard = listening.clipboard;
            listening.hub.notifyFilesDeleted (c.deleted);

            if (c.expected.isEmpty())
            {
                EXPECT_FALSE (clipboard.hasFileList());
                EXPECT_EQ (clipboard.getCutMarker(), nullptr);
            }
            else
            {
                ASSERT_NE (clipboard.getFileList(), nullptr);
                EXPECT_EQ (clipboard.getFileList()->paths, c.expected);
                EXPECT_EQ (clipboard.getCutMarker() != nullptr, cut);
            }
        }
    }
}

TEST (AppClipboard, TellsWhichPathsNowNameAnotherFileThanTheOneTaken)
{
    testing_support::TempFolder temp;
    const auto a = temp["a.wav"], b = temp["b.wav"], kept = temp["kept.wav"], gone = temp["gone.wav"],
               later = temp["later.wav"], link = temp["link.wav"];
    for (const auto& f : { a, b, kept, gone })
        ASSERT_TRUE (f.replaceWithText (f.getFileName()));
    ASSERT_TRUE (kept.createSymbolicLink (link, false));

    const juce::StringArray paths { a.getFullPathName(), kept.getFullPathName(), gone.getFullPathName(),
                                    later.getFullPathName(), link.getFullPathName() };
    AppNotificationCenter hub;
    AppClipboard clipboard;
    hub.addListener (&clipboard);
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
    EXPECT_TRUE (clipboard.getFileList()->findPathsNamingOtherFiles().isEmpty());
    waitForTheBirthClockToMove (temp.getFolder());

    // a.wav deleted and b.wav renamed to its name by another program; kept.wav written again in
    // place; gone.wav deleted; later.wav, nothing when taken, made; the link pointed elsewhere
    // (another link: a link is moved or copied as itself).
    ASSERT_TRUE (a.deleteFile() && b.moveFileTo (a));
    {
        juce::FileOutputStream out (kept);
        ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.writeText ("again", false, false, nullptr));
    }
    ASSERT_TRUE (gone.deleteFile());
    ASSERT_TRUE (later.replaceWithText ("later"));
    ASSERT_TRUE (link.deleteFile() && a.createSymbolicLink (link, false));

    EXPECT_EQ (clipboard.getFileList()->findPathsNamingOtherFiles(),
               juce::StringArray (a.getFullPathName(), later.getFullPathName(), link.getFullPathName()));

    // The program's own rename is followed with what was taken: the file is still the one.
    const auto renamed = temp["renamed.wav"];
    ASSERT_TRUE (kept.moveFileTo (renamed));
    hub.notifyFilesMoved ({ AppNotificationCenter::FilePair { kept, renamed } });
    EXPECT_EQ (clipboard.getFileList()->paths[1], renamed.getFullPathName());
    EXPECT_FALSE (clipboard.getFileList()->findPathsNamingOtherFiles().contains (renamed.getFullPathName()));

    // So is its deletion, and so is what is kept after a cut forgets the vanished paths.
    hub.notifyFilesDeleted ({ a });
    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    clipboard.forgetVanishedCutPaths();
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray (renamed.getFullPathName(), later.getFullPathName(), link.getFullPathName()));
    EXPECT_EQ (clipboard.getFileList()->findPathsNamingOtherFiles(),
               juce::StringArray (later.getFullPathName(), link.getFullPathName()));
    hub.removeListener (&clipboard);
}

// Another program deletes a copied file and makes a new one under its name, which a disk often
// gives the freed inode number: the newcomer is still another file, plain files and links alike.
TEST (AppClipboard, AFileMadeAnewOnAFreedInodeIsAnotherFile)
{
    testing_support::TempFolder temp;
    const auto file = temp["take.wav"], link = temp["link.wav"];
    ASSERT_TRUE (file.replaceWithText ("taken"));
    ASSERT_EQ (::symlink ("take.wav", link.getFullPathName().toRawUTF8()), 0);

    const juce::StringArray paths { file.getFullPathName(), link.getFullPathName() };
    const CbFileList list (paths);
    waitForTheBirthClockToMove (temp.getFolder());
    bool inodeReused = false;

    for (int i = 0; i < paths.size(); ++i)
    {
        const auto before = list.identities[(size_t) i];
        const auto path = paths[i].toStdString();
        ASSERT_EQ (::unlink (path.c_str()), 0);

        if (i == 0)
        {
            const auto fd = ::open (path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
            ASSERT_GE (fd, 0);
            ::close (fd);
        }
        else
        {
            ASSERT_EQ (::symlink ("other.wav", path.c_str()), 0);
        }

        inodeReused = inodeReused || CbFileIdentity::of (paths[i]).inode == before.inode;
    }

    EXPECT_EQ (list.findPathsNamingOtherFiles(), paths) << (inodeReused ? "an inode number was reused" : "no inode number was reused");
}

// The program's own save writes a recording anew under its name (a new file, as a safe save does):
// the clipboard takes the saved file for the one it held. A file that another program put there
// is never announced, and is still another file.
TEST (AppClipboard, TakesTheFileTheProgramSavedUnderACopiedPath)
{
    testing_support::TempFolder temp;
    const auto saved = temp["saved.wav"], replaced = temp["replaced.wav"], unlisted = temp["unlisted.wav"];

    for (const auto& f : { saved, replaced, unlisted })
        ASSERT_TRUE (f.replaceWithText (f.getFileName()));

    for (const bool cut : { false, true })
    {
        SCOPED_TRACE (cut ? "cut" : "copy");
        ListeningClipboard listening ({ saved.getFullPathName(), replaced.getFullPathName() }, cut);
        auto& clipboard = listening.clipboard;

        for (const auto& f : { saved, replaced, unlisted })
        {
            const auto next = temp[f.getFileName() + ".new"];
            ASSERT_TRUE (next.replaceWithText ("written anew"));
            ASSERT_EQ (std::rename (next.getFullPathName().toRawUTF8(), f.getFullPathName().toRawUTF8()), 0);
        }

        listening.hub.notifyFilesChanged ({ saved, unlisted });

        EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray (saved.getFullPathName(), replaced.getFullPathName()));
        EXPECT_EQ (clipboard.getFileList()->findPathsNamingOtherFiles(), juce::StringArray (replaced.getFullPathName()));
        EXPECT_EQ (clipboard.getCutMarker() != nullptr, cut);
    }
}
