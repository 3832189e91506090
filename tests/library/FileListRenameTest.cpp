/*
 * Tests the model's rename flow: prepareRename turns selected rows, a prefix, a target text and
 * its replacement into a plan whose flags mark refused or colliding names. commitRename moves the
 * planned files on disk, records the moves in done, reports failures through the fixture's errors,
 * sends one "moved" notice and arms a single undo. undoRename moves the done files back when their
 * old names are still free. A set of numbered files is one row and is renamed whole or not at all.
 * describeFailedRename builds the error text from a plan's failed and notRenamedBack lists.
 */
#include "library/FileListTestSupport.h"
#include "library/FileRenameFailure.h"
#include "support/ImmutableFile.h"

using namespace filelist_test;

namespace
{
using Flags = FileListModel::RenameItemsContext;

// Eight files, but seven rows: Take_TR01.wav and Take_TR02.wav list as the one row "Take_TR.wav",
// which the row-count and name checks in every test rely on.
class RenameFixture : public ModelFixture
{
public:
    RenameFixture()
    {
        // mono keeps the default shape; only the six single files are written stereo.
        WavShape mono, stereo;
        stereo.channels = 2;

        // The two members share base and suffix and differ only in their digits, which is what the
        // rename cases keep per member.
        writeWav (dir().getChildFile ("Take_TR01.wav"), mono);
        writeWav (dir().getChildFile ("Take_TR02.wav"), mono);

        for (auto name : { "a.wav", "x.wav", "y.wav", "exists.wav", "ab.wav", "ba.wav" })
            writeWav (dir().getChildFile (name), stereo);

        // Listing must finish in the constructor so that select and rowIndex can resolve row names
        // in every test.
        listAndWait (dir());
    }

    const juce::File& dir() const { return files.getFolder(); }

    // Each name adds a one-row range, so the set comes out in row order whatever order the names
    // were given in.
    juce::SparseSet<int> select (const juce::StringArray& names) const
    {
        juce::SparseSet<int> set;

        for (const auto& name : names)
        {
            const auto index = rowIndex (name);
            EXPECT_GE (index, 0) << name;
            set.addRange ({ index, index + 1 });
        }

        return set;
    }

    /** The planned moves as "old>new" file names. */
    static juce::StringArray describe (const juce::Array<AppNotificationCenter::FilePair>& pairs)
    {
        juce::StringArray out;

        for (const auto& [from, to] : pairs)
            out.add (from.getFileName() + ">" + to.getFileName());

        return out;
    }
};
} // namespace

TEST (FileListRename, PlansAndTheirFlags)
{
    RenameFixture fx;
    auto& model = *fx.model;
    // Seven rows: the two-file set plus six single files.
    ASSERT_EQ (fx.rowNames().size(), 7);

    struct Case
    {
        const char* what;
        juce::StringArray rows;
        const char* prefix;
        const char* target;
        const char* changeTo;
        int flags;
        juce::StringArray planned;
    };

    // The target is replaced only at its first occurrence in the name without its extension, then
    // the prefix goes in front. For example, "Take" becomes "Shot" and "A" is prefixed, so
    // Take_TR01.wav becomes AShot_TR01.wav. In the ab/ba case, dropping the first "a" leaves "b"
    // for both files, so both are planned to b.wav and flagged.
    const std::vector<Case> cases {
        { "a set keeps its suffix and digits", { "Take_TR.wav" }, "A", "Take", "Shot", 0,
          { "Take_TR01.wav>AShot_TR01.wav", "Take_TR02.wav>AShot_TR02.wav" } },
        { "a set whose base loses its suffix gets an underscore", { "Take_TR.wav" }, "", "_TR", "", 0,
          { "Take_TR01.wav>Take_01.wav", "Take_TR02.wav>Take_02.wav" } },
        { "an empty name", { "a.wav" }, "", "a", "", Flags::emptyName, {} },
        { "an illegal character", { "a.wav" }, "", "a", "b:c", Flags::illegalCharacters, {} },
        { "a slash is illegal too", { "a.wav" }, "../", "", "", Flags::illegalCharacters, {} },
        { "a change of letter case is a rename", { "x.wav" }, "", "x", "X", 0, { "x.wav>X.wav" } },
        { "the same name renames nothing", { "x.wav" }, "", "x", "x", 0, {} },
        { "an existing target is planned and flagged", { "y.wav" }, "", "y", "exists", Flags::targetExists, { "y.wav>exists.wav" } },
        { "two files planned to one name are flagged", { "ab.wav", "ba.wav" }, "", "a", "", Flags::targetExists,
          { "ab.wav>b.wav", "ba.wav>b.wav" } },
        { "an empty target inserts at the start", { "a.wav", "x.wav" }, "", "", "new ", 0, { "a.wav>new a.wav", "x.wav>new x.wav" } },
        { "text without the target stays, the prefix is added", { "a.wav", "x.wav" }, "p-", "x", "z", 0, { "a.wav>p-a.wav", "x.wav>p-z.wav" } },
        { "the first occurrence only", { "ab.wav" }, "", "b", "bb", 0, { "ab.wav>abb.wav" } },
        { "a refused row stops the planning of later rows", { "a.wav", "ab.wav" }, "", "a", "", Flags::emptyName, {} },
    };

    for (const auto& c : cases)
    {
        // A fresh plan per case; done stays empty because preparing never moves a file.
        const auto plan = model.prepareRename (fx.select (c.rows), c.prefix, c.target, c.changeTo);
        ASSERT_NE (plan, nullptr);
        EXPECT_EQ (plan->flags, c.flags) << c.what;
        EXPECT_TEXTS (RenameFixture::describe (plan->planned), c.planned) << c.what;
        EXPECT_TRUE (plan->done.isEmpty());
    }

    // Planning changes nothing on disk; rows past the end are skipped.
    juce::SparseSet<int> beyond;
    // Rows 100 to 199 lie past the seven rows and are skipped without a flag.
    beyond.addRange ({ 100, 200 });
    EXPECT_TRUE (model.prepareRename (beyond, "p", "", "")->planned.isEmpty());
    // Eight counts files, one more than the seven rows.
    EXPECT_EQ (fx.model->getNumFiles(), 8);
    EXPECT_TRUE (fx.dir().getChildFile ("Take_TR01.wav").existsAsFile());
}

TEST (FileListRename, CommitThenUndoOnDisk)
{
    RenameFixture fx;
    auto& model = *fx.model;
    NoticeRecorder recorder;
    fx.context->notificationCenter.addListener (&recorder);

    // "a.wav" has no "Take" in it, so it only gets the prefix and becomes Aa.wav.
    const auto plan = model.prepareRename (fx.select ({ "Take_TR.wav", "a.wav" }), "A", "Take", "Shot");
    ASSERT_EQ (plan->flags, 0);
    EXPECT_FALSE (model.canUndoRename());
    EXPECT_TRUE (model.commitRename (plan));
    EXPECT_TRUE (model.canUndoRename());

    for (auto name : { "AShot_TR01.wav", "AShot_TR02.wav", "Aa.wav" })
        EXPECT_TRUE (fx.dir().getChildFile (name).existsAsFile()) << name;

    for (auto name : { "Take_TR01.wav", "Take_TR02.wav", "a.wav" })
        EXPECT_FALSE (fx.dir().getChildFile (name).exists()) << name;

    // All three moves go out in one notice, not one notice per file.
    ASSERT_EQ (recorder.notices.size(), 1u);
    EXPECT_EQ (recorder.notices[0].kind, "moved");
    // Rows in name order: a.wav, then the set.
    const juce::StringArray forward { "a.wav>Aa.wav", "Take_TR01.wav>AShot_TR01.wav", "Take_TR02.wav>AShot_TR02.wav" };
    EXPECT_TEXTS (RenameFixture::describe (recorder.notices[0].moves), forward);
    EXPECT_TEXTS (RenameFixture::describe (plan->done), forward);

    // The model followed its own notice.
    ASSERT_TRUE (fx.waitIdle());
    // After waitIdle the renamed pair is listed again as a single set row.
    EXPECT_GE (fx.rowIndex ("AShot_TR.wav"), 0);
    EXPECT_EQ (fx.row ("AShot_TR.wav")->files.size(), 2);
    EXPECT_GE (fx.rowIndex ("Aa.wav"), 0);
    EXPECT_LT (fx.rowIndex ("Take_TR.wav"), 0);

    // Undo uses the same done list, reversed pair by pair, and clears itself.
    EXPECT_TRUE (model.undoRename());
    EXPECT_FALSE (model.canUndoRename());

    for (auto name : { "Take_TR01.wav", "Take_TR02.wav", "a.wav" })
        EXPECT_TRUE (fx.dir().getChildFile (name).existsAsFile()) << name;

    ASSERT_EQ (recorder.notices.size(), 2u);
    // The undo notice keeps the forward order, with each pair's from and to swapped.
    EXPECT_TEXTS (RenameFixture::describe (recorder.notices[1].moves),
               juce::StringArray ({ "Aa.wav>a.wav", "AShot_TR01.wav>Take_TR01.wav", "AShot_TR02.wav>Take_TR02.wav" }));
    EXPECT_GE (fx.rowIndex ("Take_TR.wav"), 0);
    // A second undo finds nothing recorded and returns false.
    EXPECT_FALSE (model.undoRename());
    fx.context->notificationCenter.removeListener (&recorder);
}

// Names are case-sensitive here: "x.wav" and "X.wav" are two names, and a change of case alone
// renames the file (and the undo renames it back), with its bytes unchanged.
TEST (FileListRename, ACaseChangeRenamesTheFile)
{
    RenameFixture fx;
    auto& model = *fx.model;
    juce::MemoryBlock before;
    ASSERT_TRUE (fx.dir().getChildFile ("x.wav").loadFileAsData (before));

    // ls reads the directory entries themselves, so the case of the stored name is what gets
    // checked.
    const auto namesOnDisk = [&]
    {
        juce::ChildProcess ls;
        const juce::StringArray command { "ls", "-1", fx.dir().getFullPathName() };
        EXPECT_TRUE (ls.start (command));
        auto names = juce::StringArray::fromLines (ls.readAllProcessOutput().trim());
        names.sort (false);
        return names;
    };

    auto plan = model.prepareRename (fx.select ({ "x.wav" }), "", "x", "X");
    ASSERT_EQ (plan->flags, 0);
    EXPECT_TRUE (model.commitRename (plan));
    ASSERT_EQ (plan->done.size(), 1);

    auto names = namesOnDisk();
    EXPECT_TRUE (names.contains ("X.wav"));
    EXPECT_FALSE (names.contains ("x.wav"));
    juce::MemoryBlock after;
    ASSERT_TRUE (fx.dir().getChildFile ("X.wav").loadFileAsData (after));
    // The rename moves the file; the bytes must come back unchanged.
    EXPECT_EQ (after, before);
    EXPECT_TRUE (fx.waitIdle());
    EXPECT_GE (fx.rowIndex ("X.wav"), 0);

    EXPECT_TRUE (model.undoRename());
    names = namesOnDisk();
    EXPECT_TRUE (names.contains ("x.wav"));
    EXPECT_FALSE (names.contains ("X.wav"));
}

TEST (FileListRename, NothingIsEverOverwritten)
{
    RenameFixture fx;
    auto& model = *fx.model;

    const auto contentOf = [&] (const char* name) { juce::MemoryBlock data; fx.dir().getChildFile (name).loadFileAsData (data); return data; };
    const auto exists = contentOf ("exists.wav");
    const auto y = contentOf ("y.wav");

    // A plan refused for its names is not committed.
    auto refused = model.prepareRename (fx.select ({ "a.wav" }), "", "a", "");
    // A plan flagged emptyName is refused outright: false, nothing moved, no undo.
    EXPECT_FALSE (model.commitRename (refused));
    EXPECT_TRUE (fx.dir().getChildFile ("a.wav").existsAsFile());
    EXPECT_FALSE (model.canUndoRename());

    // Committed anyway, a plan onto an existing file leaves both files alone.
    auto onto = model.prepareRename (fx.select ({ "y.wav" }), "", "y", "exists");
    ASSERT_EQ (onto->flags, Flags::targetExists);
    // Commit still returns true for a targetExists plan, but it moves no file onto an existing
    // one, so done stays empty.
    EXPECT_TRUE (model.commitRename (onto));
    EXPECT_TRUE (onto->done.isEmpty());
    EXPECT_EQ (contentOf ("exists.wav"), exists);
    EXPECT_EQ (contentOf ("y.wav"), y);

    // Two files onto one name: the second move is refused, both recordings survive.
    const auto ab = contentOf ("ab.wav");
    const auto ba = contentOf ("ba.wav");
    // Changing ba.wav makes the two sources tell apart, so the content at b.wav shows that the
    // first move, from ab.wav, won.
    fx.dir().getChildFile ("ba.wav").appendText ("different");
    const auto ba2 = contentOf ("ba.wav");
    ASSERT_NE (ba2, ba);
    auto same = model.prepareRename (fx.select ({ "ab.wav", "ba.wav" }), "", "a", "");
    EXPECT_TRUE (model.commitRename (same));
    EXPECT_EQ (same->done.size(), 1);
    EXPECT_EQ (contentOf ("b.wav"), ab);
    EXPECT_EQ (contentOf ("ba.wav"), ba2);

    // A file made at the old name after the rename is not overwritten by the undo.
    auto plan = model.prepareRename (fx.select ({ "x.wav", "a.wav" }), "", "", "r-");
    ASSERT_EQ (plan->flags, 0);
    EXPECT_TRUE (model.commitRename (plan));
    ASSERT_TRUE (fx.dir().getChildFile ("r-x.wav").existsAsFile());
    // A new file at x.wav now blocks the undo of r-x.wav, so only r-a.wav goes back.
    fx.dir().getChildFile ("x.wav").replaceWithText ("a new recording");

    NoticeRecorder recorder;
    fx.context->notificationCenter.addListener (&recorder);
    // Undo still returns true when only part of it could be done.
    EXPECT_TRUE (model.undoRename());
    fx.context->notificationCenter.removeListener (&recorder);

    EXPECT_EQ (fx.dir().getChildFile ("x.wav").loadFileAsString(), "a new recording");
    EXPECT_TRUE (fx.dir().getChildFile ("r-x.wav").existsAsFile());
    EXPECT_TRUE (fx.dir().getChildFile ("a.wav").existsAsFile());
    EXPECT_FALSE (fx.dir().getChildFile ("r-a.wav").exists());
    ASSERT_EQ (recorder.notices.size(), 1u);
    // The undo notice lists only the move that was taken back.
    EXPECT_TEXTS (RenameFixture::describe (recorder.notices[0].moves), juce::StringArray ({ "r-a.wav>a.wav" }));
}

TEST (FileListRename, UndoSurvivesOnlyWhatThePartsSay)
{
    RenameFixture fx;
    auto& model = *fx.model;

    const auto commitOne = [&]
    {
        // Takes whatever row is first at the time, so each call renames a row that still exists.
        auto plan = model.prepareRename (fx.select ({ fx.rowNames()[0] }), "u", "", "");
        ASSERT_EQ (plan->flags, 0);
        ASSERT_TRUE (model.commitRename (plan));
        ASSERT_TRUE (model.canUndoRename());
    };

    commitOne();
    // Refreshing the same folder keeps the undo.
    model.refresh();
    EXPECT_TRUE (model.canUndoRename()) << "the same folder again keeps the undo";
    ASSERT_TRUE (fx.waitIdle());

    // Neither file is in the listed folder: any deletion notice drops the undo, as any move notice
    // does below.
    fx.context->notificationCenter.notifyFilesDeleted ({ fx.files["elsewhere/z.wav"] });
    EXPECT_FALSE (model.canUndoRename()) << "a deletion notice drops it";

    commitOne();
    fx.context->notificationCenter.notifyFilesMoved ({ AppNotificationCenter::FilePair { fx.files["elsewhere/1.wav"], fx.files["elsewhere/2.wav"] } });
    EXPECT_FALSE (model.canUndoRename()) << "a move notice drops it";

    commitOne();
    // setFolder drops the undo at once, before any listing finishes.
    model.setFolder (fx.files["other"]);
    EXPECT_FALSE (model.canUndoRename()) << "another folder drops it";
}

// A rename the disk refuses (an immutable file or folder, as chattr +i makes it) is never passed
// over: the error box names the file that kept its name, a set is renamed whole or not at all, and
// only the moves that happened are announced and undone.
TEST (FileListRename, AFailedRenameSaysSoAndKeepsEachSetWhole)
{
    struct Case
    {
        const char* what;
        juce::StringArray rows;
        const char* locked;          // the file or folder made immutable ("." for the folder)
        juce::StringArray namesAfter;
        const char* error;
    };

    // When the folder itself is locked, both moves fail; the text names the first failure and
    // counts the other.
    const std::vector<Case> cases {
        { "one file", { "a.wav" }, "a.wav",
          { "Take_TR.wav", "a.wav", "ab.wav", "ba.wav", "exists.wav", "x.wav", "y.wav" },
          "\"a.wav\" could not be renamed to \"r-a.wav\"." },
        { "a set whose second member is immutable keeps every name", { "Take_TR.wav" }, "Take_TR02.wav",
          { "Take_TR.wav", "a.wav", "ab.wav", "ba.wav", "exists.wav", "x.wav", "y.wav" },
          "\"Take_TR02.wav\" could not be renamed to \"r-Take_TR02.wav\", so no file of its set was renamed." },
        { "the other rows are renamed", { "Take_TR.wav", "a.wav", "x.wav" }, "Take_TR01.wav",
          { "Take_TR.wav", "ab.wav", "ba.wav", "exists.wav", "r-a.wav", "r-x.wav", "y.wav" },
          "\"Take_TR01.wav\" could not be renamed to \"r-Take_TR01.wav\", so no file of its set was renamed." },
        { "a folder that may not change", { "a.wav", "x.wav" }, ".",
          { "Take_TR.wav", "a.wav", "ab.wav", "ba.wav", "exists.wav", "x.wav", "y.wav" },
          "\"a.wav\" could not be renamed to \"r-a.wav\", nor could 1 other file." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        RenameFixture fx;
        auto& model = *fx.model;
        NoticeRecorder recorder;
        fx.context->notificationCenter.addListener (&recorder);

        // The prefix "r-" with an empty target and replacement is planned for every selected row,
        // with no flags.
        const auto plan = model.prepareRename (fx.select (c.rows), "r-", "", "");
        ASSERT_EQ (plan->flags, 0);

        {
            // The lock is held only for the commit and is lifted when the block ends.
            testing_support::ScopedImmutable lock (fx.dir().getChildFile (c.locked));
            WAVORIUM_REQUIRE_IMMUTABLE (lock);
            // Commit returns true even when moves fail; the failure shows up in fx.errors.
            EXPECT_TRUE (model.commitRename (plan));
        }

        EXPECT_TEXTS (fx.errors, juce::StringArray (c.error));
        ASSERT_TRUE (fx.waitIdle());
        // Rows are sorted so the set shows up under its row name, Take_TR.wav.
        auto rows = fx.rowNames();
        rows.sort (false);
        EXPECT_TEXTS (rows, c.namesAfter);

        juce::StringArray onDisk;

        for (const auto& f : fx.dir().findChildFiles (juce::File::findFiles, false))
            onDisk.add (f.getFileName());

        onDisk.sort (false);
        // On disk the set appears as its two member files; in every case here the set keeps its
        // old names.
        auto expected = c.namesAfter;
        expected.removeString ("Take_TR.wav");
        expected.addArray ({ "Take_TR01.wav", "Take_TR02.wav" });
        expected.sort (false);
        EXPECT_TEXTS (onDisk, expected);

        // The one notice lists the moves that happened, as the plan does; undo takes back those.
        ASSERT_EQ (recorder.notices.size(), 1u);
        // Notice and done must agree, so the undo only takes back moves that were announced.
        EXPECT_TEXTS (RenameFixture::describe (recorder.notices[0].moves), RenameFixture::describe (plan->done));
        fx.context->notificationCenter.removeListener (&recorder);
    }
}

TEST (FileListRename, AFailedUndoSaysSoAndKeepsEachSetWhole)
{
    RenameFixture fx;
    auto& model = *fx.model;

    const auto plan = model.prepareRename (fx.select ({ "Take_TR.wav", "a.wav" }), "", "", "r-");
    ASSERT_EQ (plan->flags, 0);
    ASSERT_TRUE (model.commitRename (plan));
    // Three moves: both set members and a.wav.
    ASSERT_EQ (plan->done.size(), 3);
    ASSERT_TRUE (fx.errors.isEmpty()) << fx.errors.joinIntoString ("; ");
    ASSERT_TRUE (fx.waitIdle());

    {
        // Locking the second member keeps the whole set at its new names, while a.wav is still
        // moved back.
        testing_support::ScopedImmutable lock (fx.dir().getChildFile ("r-Take_TR02.wav"));
        WAVORIUM_REQUIRE_IMMUTABLE (lock);
        EXPECT_TRUE (model.undoRename());
    }

    // The undo is consumed even though part of it failed.
    EXPECT_TEXTS (fx.errors, juce::StringArray ("\"r-Take_TR02.wav\" could not be renamed to \"Take_TR02.wav\", so no file of its set was renamed."));
    EXPECT_FALSE (model.canUndoRename());
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_GE (fx.rowIndex ("r-Take_TR.wav"), 0) << fx.rowNames().joinIntoString (", ");
    EXPECT_EQ (fx.row ("r-Take_TR.wav")->files.size(), 2);
    EXPECT_GE (fx.rowIndex ("a.wav"), 0);
    // The first member was not moved back either, since the set is undone whole or not at all.
    EXPECT_TRUE (fx.dir().getChildFile ("r-Take_TR01.wav").existsAsFile());
}

TEST (FileRenameFailure, NamesWhatKeptItsName)
{
    using Pair = AppNotificationCenter::FilePair;
    const auto pair = [] (const char* from, const char* to) { return Pair { juce::File ("/r").getChildFile (from), juce::File ("/r").getChildFile (to) }; };

    FileListModel::RenameItemsContext plan;
    // A plan with no failures gives an empty text.
    EXPECT_EQ (describeFailedRename (plan), "");

    // A set of three whose second member failed, and whose first could not be renamed back.
    plan.planned = { pair ("T_1.wav", "S_1.wav"), pair ("T_2.wav", "S_2.wav"), pair ("T_3.wav", "S_3.wav") };
    plan.failed = { pair ("T_2.wav", "S_2.wav") };
    // The first pair is both done and notRenamedBack, as happens after a failed move back.
    plan.notRenamedBack = plan.done = { pair ("T_1.wav", "S_1.wav") };
    EXPECT_EQ (describeFailedRename (plan), "\"T_2.wav\" could not be renamed to \"S_2.wav\", so no file of its set was renamed; "
                                            "\"S_1.wav\" could not get its old name back.");

    // One more of each list: the text names only the first entry of each list and counts the rest,
    // giving "1 other file".
    plan.notRenamedBack.add (pair ("T_0.wav", "S_0.wav"));
    plan.failed.add (pair ("b.wav", "c.wav"));
    EXPECT_EQ (describeFailedRename (plan), "\"T_2.wav\" could not be renamed to \"S_2.wav\", nor could 1 other file; "
                                            "\"S_1.wav\" and 1 other file could not get their old names back.");
}
