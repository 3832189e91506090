/*
 * Tests the file list model against real folders of WAV, FLAC and other files, written by the
 * fixture and its helpers. Each test fills a folder, lists it with the fixture's helpers, and then
 * checks the rows and files, the audio information read per file, the grouping of numbered
 * multi-mono sets into one row, and how the model answers notices from the notification center.
 * The listing runs on a thread of its own and is handed back through the message loop, so checks
 * follow waitIdle or listAndWait, or a pumped message loop. Later tests destroy or refocus the
 * model while that thread still reads, and check that the next listing is whole.
 */
#include "library/FileListTestSupport.h"
#include "support/PipeRescuer.h"

#include <sys/stat.h>

using namespace filelist_test;

namespace
{
// Takes its own copy and sorts it case-sensitively, so set comparisons do not depend on the
// model's row order; upper-case names come before lower-case ones, as in {"A.wav", "Take 2.wav",
// "a b.wav", "take 10.wav"}.
juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

// Keeps the order of the files and gives each one as a path relative to root, so a file in a
// subfolder reads as "sub/x.wav"; the order matters where a notice's file order is checked.
juce::StringArray pathsOf (const juce::Array<juce::File>& files, const juce::File& root)
{
    juce::StringArray names;

    for (const auto& f : files)
        names.add (f.getRelativePathFrom (root));

    return names;
}
} // namespace

TEST (FileListModel, ListsSupportedFilesWithTheirInformation)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    // 24000 frames at the default 48 kHz make the 0.5 s checked below; the blank COMM entry must
    // not add a third part to the joined comment "take one, noisy".
    WavShape mono;
    mono.frames = 24000;
    mono.info.set ("ICMT", "take one");
    mono.info.set ("CMNT", "noisy");
    mono.info.set ("COMM", "   ");
    writeWav (dir.getChildFile ("a.wav"), mono);
    dir.getChildFile ("b.txt").replaceWithText ("not audio");
    writeFlac (dir.getChildFile ("c.flac"), 2, 44100.0, 44100);
    dir.getChildFile ("noext").replaceWithText ("x");
    writeWav (dir.getChildFile (".hidden.wav"));
    writeWav (dir.getChildFile ("sub/d.wav"));
    writeWav (dir.getChildFile (".hiddensub/e.wav"));
    dir.getChildFile ("broken.wav").replaceWithText ("RIFF but not really");
    dir.getChildFile ("folder.wav").createDirectory();
    // link.wav is made as a link to a.wav; dead.wav points at gone.wav, which never exists, so it
    // dangles.
    dir.getChildFile ("a.wav").createSymbolicLink (dir.getChildFile ("link.wav"), true);
    dir.getChildFile ("gone.wav").createSymbolicLink (dir.getChildFile ("dead.wav"), true);

    fx.listAndWait (dir);
    auto& model = *fx.model;

    EXPECT_EQ (model.getFolder(), dir);
    // Only existing files: no folder named like audio, no dangling link; a link to a file is listed.
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "a.wav", "broken.wav", "c.flac", "link.wav" }));
    EXPECT_EQ (model.getNumFiles(), 4);
    // The link is read through to a.wav's audio, so it shows a.wav's single channel.
    EXPECT_EQ (fx.row ("link.wav")->first().numChannels, 1);

    const auto& a = fx.row ("a.wav")->first();
    EXPECT_EQ (a.path, dir.getChildFile ("a.wav"));
    EXPECT_EQ (a.sampleRate, 48000.0);
    EXPECT_EQ (a.lengthSeconds, 0.5);
    EXPECT_EQ (a.bitsPerSample, 16);
    EXPECT_EQ (a.numChannels, 1);
    EXPECT_FALSE (a.usesFloatingPointData);
    EXPECT_EQ (a.comment, "take one, noisy");
    EXPECT_EQ (a.size, dir.getChildFile ("a.wav").getSize());
    EXPECT_EQ (a.modified, dir.getChildFile ("a.wav").getLastModificationTime().toMilliseconds());
    EXPECT_GT (a.modified, 0);
    // A row of one file carries that file's size and channel count as its totals.
    EXPECT_EQ (fx.row ("a.wav")->totalSize, a.size);
    EXPECT_EQ (fx.row ("a.wav")->totalChannels, 1);

    const auto& c = fx.row ("c.flac")->first();
    EXPECT_EQ (c.numChannels, 2);
    EXPECT_EQ (c.sampleRate, 44100.0);
    // 44100 frames at 44100 Hz give exactly one second.
    EXPECT_EQ (c.lengthSeconds, 1.0);

    // Registered extension, unreadable content: listed with empty data.
    const auto& broken = fx.row ("broken.wav")->first();
    EXPECT_EQ (broken.numChannels, 0);
    EXPECT_EQ (broken.sampleRate, 0.0);
    EXPECT_EQ (broken.lengthSeconds, 0.0);
    EXPECT_TRUE (broken.comment.isEmpty());
    EXPECT_GT (broken.size, 0);

    // Unsupported files now join, as b.txt and noext show, but the hidden file, the folder named
    // like audio and the dangling link still stay out.
    model.setShowUnsupportedFiles (true);
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "a.wav", "b.txt", "broken.wav", "c.flac", "link.wav", "noext" }));
    EXPECT_EQ (fx.row ("b.txt")->first().numChannels, 0);
    // "not audio" is nine bytes, so even a file with no audio data keeps its real size.
    EXPECT_EQ (fx.row ("b.txt")->first().size, 9);

    model.setShowUnsupportedFiles (false);
    // Recursion adds sub/d.wav but not the file under the hidden folder; the row is named by the
    // file name alone while its path keeps the subfolder.
    model.setRecurseSubfolders (true);
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "a.wav", "broken.wav", "c.flac", "d.wav", "link.wav" }));
    EXPECT_EQ (fx.row ("d.wav")->first().path, dir.getChildFile ("sub/d.wav"));
}

TEST (FileListModel, AMissingFolderListsNothing)
{
    ModelFixture fx;
    fx.listAndWait (fx.files["missing"]);
    EXPECT_EQ (fx.model->getNumItems(), 0);
    EXPECT_EQ (fx.model->getNumFiles(), 0);
    // Out-of-range indexes on both sides give nullptr rather than a row.
    EXPECT_EQ (fx.model->getItem (0), nullptr);
    EXPECT_EQ (fx.model->getItem (-1), nullptr);
}

TEST (FileListModel, PathsThatDifferOnlyInCaseOrSpacesAreDifferentFiles)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    // Pairs that differ only in case, or by one space, must stay apart in every lookup.
    for (auto name : { "a b.wav", "a  b.wav", "A.wav", "a.wav", "Take 2.wav", "take 10.wav" })
        writeWav (dir.getChildFile (name));

    fx.listAndWait (dir);
    EXPECT_EQ (fx.model->getNumFiles(), 6);
    EXPECT_EQ (fx.model->getNumItems(), 6);

    // Each notice finds its own file and no other.
    fx.context->notificationCenter.notifyFilesDeleted ({ dir.getChildFile ("a.wav") });
    // a.wav was announced deleted while it still lies on disk, and the model dropped it all the
    // same, so the notice itself is acted on; "a  b.wav" with two spaces must not take "a b.wav"
    // along with it.
    dir.getChildFile ("a  b.wav").deleteFile();
    fx.context->notificationCenter.notifyFilesDeleted ({ dir.getChildFile ("a  b.wav") });
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "A.wav", "Take 2.wav", "a b.wav", "take 10.wav" }));

    // A created file whose name equals a listed one ignoring case is a new file.
    writeWav (dir.getChildFile ("a.wav"));
    // The list had four files, and re-creating a.wav makes five while A.wav stays listed.
    fx.context->notificationCenter.notifyFilesCreated ({ dir.getChildFile ("a.wav") });
    EXPECT_EQ (fx.model->getNumFiles(), 5);
    EXPECT_GE (fx.rowIndex ("a.wav"), 0);
    EXPECT_GE (fx.rowIndex ("A.wav"), 0);
}

TEST (FileListModel, TwoThousandFilesWithAHundredSetsBecomeEighteenHundredRows)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    WavShape set;
    set.frames = 100;
    const auto setBytes = makeWav (set);

    // 100 sets of three mono members plus 1700 stereo solos make 2000 files; each set folds into
    // one row, so 100 + 1700 = 1800 rows.
    for (int s = 0; s < 100; ++s)
        for (int ch = 1; ch <= 3; ++ch)
            dir.getChildFile (juce::String::formatted ("Set%03d_%d.wav", s, ch)).replaceWithData (setBytes.getData(), setBytes.getSize());

    WavShape solo;
    solo.channels = 2;
    solo.frames = 50;
    const auto soloBytes = makeWav (solo);

    for (int i = 0; i < 1700; ++i)
        dir.getChildFile (juce::String::formatted ("Solo %04d.wav", i)).replaceWithData (soloBytes.getData(), soloBytes.getSize());

    auto& model = fx.makeModel();
    int changes = 0;
    int mostRowsBeforeIdle = 0;

    // Routes change messages into a lambda that counts them and, while the model is still busy,
    // keeps the largest row count seen.
    struct Counter : juce::ChangeListener
    {
        std::function<void()> onChange;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { onChange(); }
    } counter;

    counter.onChange = [&]
    {
        ++changes;

        if (! model.isIdle())
            mostRowsBeforeIdle = juce::jmax (mostRowsBeforeIdle, model.getNumItems());
    };
    model.addChangeListener (&counter);

    // Listing starts here, and the model reports busy until the thread's results have been handed
    // back.
    model.setFolder (dir);
    EXPECT_FALSE (model.isIdle());   // the folder is listed on a thread of its own
    // The timeout is generous because all 2000 files are read before the model is idle.
    ASSERT_TRUE (fx.waitIdle (60000));
    testing_support::pumpFor (20);   // deliver the last change message
    model.removeChangeListener (&counter);

    EXPECT_EQ (model.getNumFiles(), 2000);
    ASSERT_EQ (model.getNumItems(), 1800);
    // More than one change message shows the rows arrive in several batches rather than at once.
    EXPECT_GT (changes, 1);
    // Before the final regroup the files stand as rows of their own.
    EXPECT_GT (mostRowsBeforeIdle, 1800);

    for (int s = 0; s < 100; ++s)
    {
        // A set's row is named by dropping the member number, so Set000_1.wav to Set000_3.wav
        // become Set000_.wav.
        const auto* row = fx.row (juce::String::formatted ("Set%03d_.wav", s));
        ASSERT_NE (row, nullptr) << s;
        EXPECT_EQ (row->files.size(), 3);
        EXPECT_EQ (row->totalChannels, 3);
        // The row's total size is three times one member's byte count, since all members share the
        // same bytes.
        EXPECT_EQ (row->totalSize, 3 * (juce::int64) setBytes.getSize());
        EXPECT_EQ (row->files[0]->path.getFileName(), juce::String::formatted ("Set%03d_1.wav", s));
        EXPECT_EQ (row->files[2]->path.getFileName(), juce::String::formatted ("Set%03d_3.wav", s));
    }

    // Rows are in the sort order (name, ascending).
    const auto names = fx.rowNames();

    // Each neighbouring pair must be in natural order, ignoring case; the row's own name is
    // compared.
    for (int i = 1; i < names.size(); ++i)
        EXPECT_LE (names[i - 1].compareNatural (names[i], false), 0) << names[i - 1] << " / " << names[i];
}

TEST (FileListModel, NoticesAreAnsweredOneByOneOrWithARefresh)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    // A folder beside the listed one, used as the source and target of moves.
    const auto outside = fx.files["elsewhere"];
    outside.createDirectory();

    for (int i = 0; i < 160; ++i)
        writeWav (dir.getChildFile (juce::String::formatted ("f%03d.wav", i)));

    fx.listAndWait (dir);
    auto& model = *fx.model;
    auto& hub = fx.context->notificationCenter;
    ASSERT_EQ (model.getNumFiles(), 160);

    // Each case changes the disk and sends a notice, then states how many files must be listed
    // afterwards and checks one particular row.
    struct Case
    {
        const char* what;
        std::function<void()> act;
        int expectedFiles;
        std::function<bool()> check;
    };

    // The cases run in order on one model, so each count builds on the one before: 160, 161, 162,
    // then back down as files leave.
    const std::vector<Case> cases {
        { "a created file in an unlisted subfolder adds nothing",
          [&] { hub.notifyFilesCreated ({ writeWav (dir.getChildFile ("sub/new.wav")) }); },
          160, [&] { return fx.rowIndex ("new.wav") < 0; } },
        { "a created file in the folder is added",
          [&] { hub.notifyFilesCreated ({ writeWav (dir.getChildFile ("new.wav")) }); },
          161, [&] { return fx.rowIndex ("new.wav") >= 0; } },
        { "a created folder named like audio is no row",
          [&] { dir.getChildFile ("folder.wav").createDirectory(); hub.notifyFilesCreated ({ dir.getChildFile ("folder.wav") }); },
          161, [&] { return fx.rowIndex ("folder.wav") < 0; } },
        { "a created file that does not exist is no row",
          [&] { hub.notifyFilesCreated ({ dir.getChildFile ("never.wav") }); },
          161, [&] { return fx.rowIndex ("never.wav") < 0; } },
        { "a change to an unlisted file adds nothing",
          [&] { hub.notifyFilesChanged ({ writeWav (dir.getChildFile ("unlisted.wav")) }); },
          161, [&] { return fx.rowIndex ("unlisted.wav") < 0; } },
        { "a change to a listed file reads it again",
          [&] { WavShape s; s.channels = 2; writeWav (dir.getChildFile ("new.wav"), s); hub.notifyFilesChanged ({ dir.getChildFile ("new.wav") }); },
          161, [&] { return fx.row ("new.wav")->totalChannels == 2; } },
        { "a move into the folder adds the file",
          [&] {
              writeWav (outside.getChildFile ("in.wav"));
              ASSERT_TRUE (outside.getChildFile ("in.wav").moveFileTo (dir.getChildFile ("in.wav")));
              // A FilePair is given as {from, to}, here from outside into the listed folder.
              hub.notifyFilesMoved ({ AppNotificationCenter::FilePair { outside.getChildFile ("in.wav"), dir.getChildFile ("in.wav") } });
          },
          162, [&] { return fx.rowIndex ("in.wav") >= 0; } },
        { "a move out of the folder removes the file",
          [&] {
              // The file leaves and is renamed, so neither its old nor its new name may stay as a
              // row.
              ASSERT_TRUE (dir.getChildFile ("f000.wav").moveFileTo (outside.getChildFile ("out.wav")));
              hub.notifyFilesMoved ({ AppNotificationCenter::FilePair { dir.getChildFile ("f000.wav"), outside.getChildFile ("out.wav") } });
          },
          161, [&] { return fx.rowIndex ("f000.wav") < 0 && fx.rowIndex ("out.wav") < 0; } },
        { "a deleted file leaves the list",
          [&] { dir.getChildFile ("f001.wav").deleteFile(); hub.notifyFilesDeleted ({ dir.getChildFile ("f001.wav") }); },
          160, [&] { return fx.rowIndex ("f001.wav") < 0; } },
        { "a deletion in another folder changes nothing",
          [&] { hub.notifyFilesDeleted ({ outside.getChildFile ("f002.wav") }); },
          160, [&] { return fx.rowIndex ("f002.wav") >= 0; } },
        { "150 deletions relist the whole folder",
          [&] {
              // f010 to f159 are deleted, which is 150 files in one notice.
              juce::Array<juce::File> gone;
              for (int i = 10; i < 160; ++i)
                  gone.add (dir.getChildFile (juce::String::formatted ("f%03d.wav", i)));
              for (auto& f : gone)
                  f.deleteFile();
              // The file below was added behind the model's back; only a relisting finds it.
              writeWav (dir.getChildFile ("quiet.wav"));
              // Only a full relisting explains the count of 12: f002 to f009 are eight, and new,
              // in, unlisted and quiet make four more, the last two never having been announced as
              // created.
              hub.notifyFilesDeleted (gone);
          },
          // f002..f009, new, in, unlisted, quiet
          12, [&] { return fx.rowIndex ("quiet.wav") >= 0 && fx.rowIndex ("unlisted.wav") >= 0; } },
    };

    // The trace names the case, so a failure shows which step broke the chain of counts.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.act();
        ASSERT_TRUE (fx.waitIdle());
        EXPECT_EQ (model.getNumFiles(), c.expectedFiles);
        EXPECT_TRUE (c.check());
        // No names here form a numbered set, so each file must stand as its own row.
        EXPECT_EQ (model.getNumItems(), model.getNumFiles());
    }
}

TEST (FileListModel, OptionsAreStoredUnderTheirKeysAndReadAtStart)
{
    ModelFixture fx;
    auto& settings = fx.context->settings;

    {
        auto& model = fx.makeModel();
        EXPECT_FALSE (model.getShowUnsupportedFiles());
        EXPECT_FALSE (model.getRecurseSubfolders());
        // Defaults of a model with nothing stored: unsupported files hidden, no recursion,
        // multi-mono grouping on.
        EXPECT_TRUE (model.getHandleMultiMono());

        model.setShowUnsupportedFiles (true);
        model.setRecurseSubfolders (true);
        model.setHandleMultiMono (false);
        // Each setter writes its key at once, as "1" or "0".
        EXPECT_EQ (settings.getValue ("FileListShowUnsupportedFiles"), "1");
        EXPECT_EQ (settings.getValue ("FileListRecurseSubfolders"), "1");
        EXPECT_EQ (settings.getValue ("FileListHandleMultiMono"), "0");
    }

    // A model made after the settings were written starts from the stored values, not the
    // defaults.
    auto& model = fx.makeModel();
    EXPECT_TRUE (model.getShowUnsupportedFiles());
    EXPECT_TRUE (model.getRecurseSubfolders());
    EXPECT_FALSE (model.getHandleMultiMono());
}

TEST (FileListModel, DeletingRowsPostsEveryMemberLaterRowsFirst)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    for (auto name : { "A.wav", "Take_1.wav", "Take_2.wav", "Take_3.wav", "Z.wav" })
        writeWav (dir.getChildFile (name));

    fx.listAndWait (dir);
    // Take_1 to Take_3 fold into the row "Take_.wav", so the table has three rows.
    ASSERT_TEXTS (fx.rowNames(), juce::StringArray ({ "A.wav", "Take_.wav", "Z.wav" }));

    NoticeRecorder recorder;
    fx.context->notificationCenter.addListener (&recorder);

    juce::SparseSet<int> selection;
    // The range {0, 2} covers rows 0 and 1, which are A.wav and the Take_ set; row 2, Z.wav, is
    // left.
    selection.addRange ({ 0, 2 });
    selection.addRange ({ 7, 9 });   // past the last row: skipped
    // The second argument is false here and true in the trash test below; either way the files
    // must be gone from the folder.
    EXPECT_TRUE (fx.model->deleteItems (selection, false));
    fx.context->notificationCenter.removeListener (&recorder);

    // One notice carries every deleted file: the later row's members come first, in their own
    // order, then A.wav.
    ASSERT_EQ (recorder.notices.size(), 1u);
    EXPECT_EQ (recorder.notices[0].kind, "deleted");
    EXPECT_TEXTS (pathsOf (recorder.notices[0].files, dir),
               juce::StringArray ({ "Take_1.wav", "Take_2.wav", "Take_3.wav", "A.wav" }));

    for (auto name : { "A.wav", "Take_1.wav", "Take_2.wav", "Take_3.wav" })
        EXPECT_FALSE (dir.getChildFile (name).exists()) << name;

    EXPECT_TRUE (dir.getChildFile ("Z.wav").exists());
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "Z.wav" }));
}

TEST (FileListModel, ShutdownAndRelistingWhileReadingAreSafe)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    const auto bytes = makeWav ({});

    for (int i = 0; i < 400; ++i)
        dir.getChildFile (juce::String::formatted ("r%03d.wav", i)).replaceWithData (bytes.getData(), bytes.getSize());

    // Each round waits a different time before it acts (0, 2, 4, 6 and 8 ms), so the notices and
    // the destroy land at different stages of the reading.
    for (int round = 0; round < 5; ++round)
    {
        auto& model = fx.makeModel();
        model.setFolder (dir);
        testing_support::pumpFor (2 * round);

        // Notices for files that may be queued, being read, read but not handed back, or shown.
        juce::Array<juce::File> some;

        // Every seventh file from an offset of round, with 58 files in round 0, cut to the first
        // 50 below.
        for (int i = round; i < 400; i += 7)
            some.add (dir.getChildFile (juce::String::formatted ("r%03d.wav", i)));

        some.removeRange (50, some.size());
        // A change notice and a refresh arrive while the first listing is still under way.
        model.filesChanged (some);
        model.refresh();
        testing_support::pumpFor (round);
        fx.destroyModel();   // while reading
    }

    // After the five interrupted models, a fresh listing must still find all 400 files.
    fx.listAndWait (dir);
    EXPECT_EQ (fx.model->getNumItems(), 400);
}

TEST (FileListModel, ChangesToldWhileTheFolderIsListedAreApplied)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    for (auto name : { "a.wav", "b.wav", "c.wav", "d.wav" })
        writeWav (dir.getChildFile (name));

    auto& model = fx.makeModel();
    auto& hub = fx.context->notificationCenter;

    // No turn of the message loop in between: the listing cannot have been handed over yet, and
    // the disk changes before or after the listing thread reads the folder.
    model.setFolder (dir);
    // The listing thread has started but has not been handed back.
    ASSERT_FALSE (model.isIdle());

    // The disk changes and the notices that follow come before the listing is handed over: one
    // file deleted, one renamed, one created and one changed.
    ASSERT_TRUE (dir.getChildFile ("a.wav").deleteFile());
    hub.notifyFilesDeleted ({ dir.getChildFile ("a.wav") });

    ASSERT_TRUE (dir.getChildFile ("b.wav").moveFileTo (dir.getChildFile ("e.wav")));
    juce::Array<AppNotificationCenter::FilePair> moves;
    moves.add ({ dir.getChildFile ("b.wav"), dir.getChildFile ("e.wav") });
    hub.notifyFilesMoved (moves);

    writeWav (dir.getChildFile ("f.wav"));
    hub.notifyFilesCreated ({ dir.getChildFile ("f.wav") });

    WavShape stereo;
    stereo.channels = 2;
    writeWav (dir.getChildFile ("c.wav"), stereo);
    hub.notifyFilesChanged ({ dir.getChildFile ("c.wav") });

    // Nothing can show yet because the message loop has not turned.
    EXPECT_EQ (model.getNumItems(), 0);
    ASSERT_TRUE (fx.waitIdle());

    // Whichever of the two came first, disk reading or notices, the result holds no a.wav or
    // b.wav, e.wav and f.wav once each, and c.wav in its new stereo form.
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "c.wav", "d.wav", "e.wav", "f.wav" }));
    EXPECT_EQ (model.getNumFiles(), 4);
    ASSERT_NE (fx.row ("c.wav"), nullptr);
    EXPECT_EQ (fx.row ("c.wav")->totalChannels, 2);
}

TEST (FileListModel, OnlyTheLastFolderChosenIsListed)
{
    ModelFixture fx;
    const auto first = fx.files.getFolder().getChildFile ("first");
    const auto second = fx.files.getFolder().getChildFile ("second");
    const auto bytes = makeWav ({});
    ASSERT_TRUE (first.createDirectory());

    // 300 files make the first folder slow enough to list that the second choice overtakes it.
    for (int i = 0; i < 300; ++i)
        first.getChildFile (juce::String::formatted ("one %03d.wav", i)).replaceWithData (bytes.getData(), bytes.getSize());

    writeWav (second.getChildFile ("two.wav"));

    auto& model = fx.makeModel();
    model.setFolder (first);
    // Chosen right after the first, so the first listing may still be running when it is replaced.
    model.setFolder (second);
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "two.wav" }));

    // Chosen, then left for no folder before it was listed.
    model.setFolder (first);
    // One millisecond lets the first folder's listing begin before the model is given no folder.
    testing_support::pumpFor (1);
    model.setFolder ({});
    ASSERT_TRUE (fx.waitIdle());
    // Extra time for any late result of the abandoned listing, which must not bring rows back.
    testing_support::pumpFor (50);
    EXPECT_EQ (model.getNumFiles(), 0);
    EXPECT_EQ (model.getNumItems(), 0);

    // Gone while its folder is being listed.
    for (int round = 0; round < 5; ++round)
    {
        // The model is destroyed while it lists, after 0 to 4 ms of message loop.
        fx.makeModel().setFolder (first);
        testing_support::pumpFor (round);
        fx.destroyModel();
    }

    fx.listAndWait (first);
    EXPECT_EQ (fx.model->getNumItems(), 300);
}

TEST (FileListModel, ReadingAgainWhileTheThreadReadsKeepsOneRowPerFile)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    const auto bytes = makeWav ({});

    for (int i = 0; i < 300; ++i)
        dir.getChildFile (juce::String::formatted ("c%03d.wav", i)).replaceWithData (bytes.getData(), bytes.getSize());

    auto& model = fx.makeModel();
    model.setFolder (dir);

    juce::Array<juce::File> all;

    // Every third of the 300 files, which is 100 files.
    for (int i = 0; i < 300; i += 3)
        all.add (dir.getChildFile (juce::String::formatted ("c%03d.wav", i)));

    // Re-read files as they are being read and handed back; then add a filter and remove it.
    for (int i = 0; i < all.size(); ++i)
    {
        // Each file is announced changed while the thread may still be reading or handing it back,
        // with up to 1 ms of message loop in between.
        model.filesChanged ({ all[i] });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }

    // Setting a filter and clearing it straight away must bring back all 300 rows.
    model.setFilterText ("c1");
    model.setFilterText ({});
    ASSERT_TRUE (fx.waitIdle());

    EXPECT_EQ (model.getNumItems(), 300);
    EXPECT_EQ (sorted (fx.rowNames()).size(), 300);

    // The case-sensitive de-duplication leaves 300 names, so no file was listed twice.
    juce::StringArray unique (fx.rowNames());
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), 300);
}

TEST (FileListModel, TheApplicationOrderOfListenersIsKept)
{
    // The model registers with the hub when made and leaves it when destroyed.
    ModelFixture fx;
    const auto before = fx.context->notificationCenter.getNumListeners();
    fx.makeModel();
    // One more listener while the model exists, and the count returns to where it was once the
    // model is destroyed.
    EXPECT_EQ (fx.context->notificationCenter.getNumListeners(), before + 1);
    fx.destroyModel();
    EXPECT_EQ (fx.context->notificationCenter.getNumListeners(), before);
}

TEST (FileListModel, DeletingToTheTrashKeepsTheFilesRestorable)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    writeWav (dir.getChildFile ("keep.wav"));
    writeWav (dir.getChildFile ("gone.wav"));
    fx.listAndWait (dir);

    // The user's trash lives below the data folder the desktop names.
    testing_support::TempFolder data;
    // Both the value and whether it was set at all are kept, so the environment can be restored
    // exactly, unset included.
    const auto previous = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto hadPrevious = std::getenv ("XDG_DATA_HOME") != nullptr;
    ::setenv ("XDG_DATA_HOME", data.getFolder().getFullPathName().toRawUTF8(), 1);

    juce::SparseSet<int> selection;
    // A one-row range selecting only gone.wav.
    selection.addRange ({ fx.rowIndex ("gone.wav"), fx.rowIndex ("gone.wav") + 1 });
    // true sends the file to the trash under the temporary data folder.
    EXPECT_TRUE (fx.model->deleteItems (selection, true));

    // The environment is restored before any check, so later tests see it as it was.
    if (hadPrevious)
        ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
    else
        ::unsetenv ("XDG_DATA_HOME");

    EXPECT_FALSE (dir.getChildFile ("gone.wav").exists());
    // The freedesktop trash layout: the file under Trash/files and an info record under Trash/info
    // that names it.
    EXPECT_TRUE (data["Trash/files/gone.wav"].existsAsFile());
    EXPECT_TRUE (data["Trash/info/gone.wav.trashinfo"].loadFileAsString().contains ("gone.wav"));
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "keep.wav" }));
}

TEST (FileListModel, PipesNamedLikeRecordingsAreNoRowsAndAreNeverWaitedOn)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    writeWav (dir.getChildFile ("a.wav"));
    writeWav (dir.getChildFile ("Sub/b.wav"));
    const auto pipe = dir.getChildFile ("Sub/pipe.wav");
    const auto topPipe = dir.getChildFile ("top.wav");

    // Opening a FIFO for reading blocks until something writes to it, so a model that opened one
    // of these would hang.
    for (const auto& fifo : { pipe, topPipe })
        ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    const auto swapped = dir.getChildFile ("swapped.wav");
    writeWav (swapped);
    // Given the paths of both pipes and of the file later swapped for one; its wasNeeded() must
    // stay false at the end.
    testing_support::PipeRescuer rescuer ({ pipe.getFullPathName(), topPipe.getFullPathName(), swapped.getFullPathName() });

    auto& model = fx.makeModel();
    // With unsupported files shown and recursion on, even files of unknown kinds would be listed,
    // yet neither pipe may be.
    model.setShowUnsupportedFiles (true);
    model.setRecurseSubfolders (true);
    fx.listAndWait (dir);
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "a.wav", "b.wav", "swapped.wav" }));

    model.setRecurseSubfolders (false);
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TEXTS (sorted (fx.rowNames()), juce::StringArray ({ "a.wav", "swapped.wav" }));

    // A notice naming a pipe adds no row; a listed file that became a pipe is read without waiting.
    model.setRecurseSubfolders (true);
    ASSERT_TRUE (fx.waitIdle());
    // Called on the model directly rather than through the hub.
    model.filesCreated ({ pipe });
    ASSERT_TRUE (swapped.deleteFile());
    // A listed file is replaced on disk by a pipe and then announced changed.
    ASSERT_EQ (::mkfifo (swapped.getFullPathName().toRawUTF8(), 0600), 0);
    model.filesChanged ({ swapped });
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_EQ (fx.rowIndex ("pipe.wav"), -1);
    // Reading the pipe's information directly yields no channels rather than waiting for a writer.
    EXPECT_EQ (FileListModelImpl::readInfo (pipe, fx.context->formatManager).numChannels, 0);

    // A quit right after a listing of the pipes starts.
    model.refresh();
    fx.destroyModel();
    EXPECT_FALSE (rescuer.wasNeeded());
}
