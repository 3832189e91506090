// The file list pane's file commands on the program's services and real files: enablement, cut,
// copy, paste and drop, delete behind its question, inline rename, copy path, reveal and drag out.

#include "app/AppCommands.h"
#include "app/ProcessLauncher.h"
#include "library/FileListPaneImpl.h"
#include "library/FileListTestSupport.h"
#include "support/AppRig.h"
#include "support/RecordingLauncher.h"
#include "support/WindowTestSupport.h"

namespace
{
using testing_support::RecordingLauncher;
using namespace filelist_test;
using testing_support::AppRig;
using testing_support::pumpUntil;

// One recorded call of the pane's question box. answer is the pane's own callback; in these tests
// 0 leaves the files, 1 moves them to the trash and 2 deletes them for good.
struct Question
{
    juce::String title, message;
    juce::StringArray buttons;
    std::function<void (int)> answer;
};


class FileListCommandsTest : public ::testing::Test
{
protected:
    // The listener goes first, while notices still exists. The pane goes before the rig because it
    // was built on the rig's context and file list model.
    void TearDown() override
    {
        rig->context->notificationCenter.removeListener (&notices);
        pane.reset();
        rig.reset();
    }

    // ASSERT_TRUE here ends only this helper on a timeout, not the calling test. The wait allows
    // up to 20000 ms for the scan.
    void listFolder (const juce::File& folder)
    {
        rig->fileListModel->setFolder (folder);
        ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle(); }, 20000));
        testing_support::pumpFor (20);   // the model's change message
    }

    // The error and question boxes are swapped for recorders so that no dialog opens and each test
    // can read the messages and answer the questions itself.
    FileListPaneImpl& makePane (bool onScreen = false)
    {
        pane = std::make_unique<FileListPaneImpl> (rig->context.get(), rig->fileListModel.get());
        pane->setBounds (0, 0, 1200, 600);
        pane->setErrorBox ([this] (const juce::String& m) { errors.add (m); });
        pane->setQuestionBox ([this] (const juce::String& t, const juce::String& m, const juce::StringArray& b,
                                      std::function<void (int)> a) { questions.push_back ({ t, m, b, std::move (a) }); });
        pane->setLauncher (launcher);
        rig->context->notificationCenter.addListener (&notices);

        if (onScreen)
        {
            // Low on the shared screen, clear of other tests' windows that click with the real mouse.
            pane->setBounds (0, 640, 1200, 380);
            pane->addToDesktop (0);
            pane->setVisible (true);
        }

        return *pane;
    }

    int row (const juce::String& name) const { return rowNamed (*rig->fileListModel, name); }
    void select (std::initializer_list<juce::String> names) { selectRowsNamed (pane->getTable(), *rig->fileListModel, names); }

    // Returns perform's result, which is false for a command id the pane does not handle.
    bool run (int id) { return pane->perform (juce::ApplicationCommandTarget::InvocationInfo (id)); }

    // Fails the test when the pane does not claim the id at all; otherwise a command counts as
    // enabled when the isDisabled flag is clear.
    bool enabled (int id)
    {
        juce::ApplicationCommandInfo info (id);
        EXPECT_TRUE (pane->updateCommandInfo (id, info)) << id;
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    juce::StringArray rowNames() const
    {
        juce::StringArray names;

        for (int i = 0; i < rig->fileListModel->getNumItems(); ++i)
            names.add (rig->fileListModel->getItem (i)->name);

        return names;
    }

    // The rig is built before the pane is; each test gets its own rig and temporary folder.
    std::unique_ptr<AppRig> rig = std::make_unique<AppRig>();
    testing_support::TempFolder files;
    std::unique_ptr<FileListPaneImpl> pane;
    juce::StringArray errors;
    std::vector<Question> questions;
    RecordingLauncher launcher;
    NoticeRecorder notices;
};

TEST_F (FileListCommandsTest, EnablementFollowsTheSelection)
{
    writeWav (files["a.wav"]);
    writeWav (files["b.wav"]);
    files["notes.txt"].replaceWithText ("not audio");
    rig->fileListModel->setShowUnsupportedFiles (true);
    listFolder (files.getFolder());
    makePane();

    const int ids[] = { AppCommandIDs::cut, AppCommandIDs::copy, AppCommandIDs::paste, AppCommandIDs::del,
                        AppCommandIDs::rename, AppCommandIDs::copyPath, AppCommandIDs::reveal, AppCommandIDs::playback };

    struct Case { std::initializer_list<juce::String> rows; const char* expected; };   // one letter per id: y/n
    // The letters follow the ids array. With two files selected, cut, copy, delete and copy path
    // are on, while paste, rename, reveal and playback are off, giving "yynynynn". notes.txt
    // differs from a.wav only in playback, and paste stays off throughout because nothing has been
    // copied yet.
    const Case cases[] = {
        { {},                     "nnnnnnnn" },
        { { "a.wav" },            "yynyyyyy" },
        { { "a.wav", "b.wav" },   "yynynynn" },
        { { "notes.txt" },        "yynyyyyn" },
    };

    for (const auto& c : cases)
    {
        select (c.rows);
        juce::String got;

        for (auto id : ids)
            got << (enabled (id) ? "y" : "n");

        EXPECT_EQ (got, c.expected) << c.expected;
    }

    // Paste follows the clipboard alone, also with no folder listed; it then does nothing.
    select ({ "a.wav" });
    // Copying makes paste enabled from here on, even after the folder is cleared.
    run (AppCommandIDs::copy);
    EXPECT_TRUE (enabled (AppCommandIDs::paste));
    rig->fileListModel->setFolder ({});
    testing_support::pumpFor (20);
    EXPECT_TRUE (enabled (AppCommandIDs::paste));
    // With no folder listed, paste still reports itself handled, but it copies nothing, shows no
    // error and sends no notice.
    EXPECT_TRUE (run (AppCommandIDs::paste));
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_TRUE (notices.notices.empty());
    // With no folder listed, the pane also refuses file drags.
    EXPECT_FALSE (pane->isInterestedInFileDrag ({ files["a.wav"].getFullPathName() }));

    juce::ApplicationCommandInfo info (AppCommandIDs::newSubfolder);
    // New subfolder is not one of this pane's commands, so the pane neither describes nor performs
    // it.
    EXPECT_FALSE (pane->updateCommandInfo (AppCommandIDs::newSubfolder, info));
    EXPECT_FALSE (run (AppCommandIDs::newSubfolder));
}

TEST_F (FileListCommandsTest, CutCopyPasteAndDropThroughThePane)
{
    const auto source = files["Src"], folderA = files["A"], folderB = files["B"];
    folderA.createDirectory();
    folderB.createDirectory();
    writeWav (source.getChildFile ("a.wav"));
    writeWav (source.getChildFile ("b.wav"));
    writeWav (source.getChildFile ("c.wav"));
    const auto bytesOfA = source.getChildFile ("a.wav").loadFileAsString();
    listFolder (source);
    makePane();

    // Copy to A, then to B: two copies, the list stays.
    select ({ "a.wav" });
    run (AppCommandIDs::copy);
    listFolder (folderA);
    // Pasting a copy leaves the clipboard's file list in place, so a second paste into B also
    // works.
    run (AppCommandIDs::paste);
    listFolder (folderB);
    run (AppCommandIDs::paste);
    EXPECT_EQ (folderA.getChildFile ("a.wav").loadFileAsString(), bytesOfA);
    EXPECT_EQ (folderB.getChildFile ("a.wav").loadFileAsString(), bytesOfA);
    EXPECT_TRUE (rig->context->clipboard.hasFileList());
    // The rows are those of B, which now holds only the pasted copy.
    EXPECT_TEXTS (rowNames(), juce::StringArray ({ "a.wav" }));

    // Cut two into their own folder: refused, the cut stays; then into A.
    listFolder (source);
    select ({ "b.wav", "c.wav" });
    // Cut marks the clipboard with a cut marker, and the checks below use that marker to tell cut
    // from copy.
    run (AppCommandIDs::cut);
    notices.notices.clear();
    // The cut files are pasted back into their own folder, where both names are taken. The paste
    // is refused, and the marker remains so that a later paste can still move them.
    run (AppCommandIDs::paste);
    EXPECT_EQ (errors, juce::StringArray ({ "A file with the same name already exists." }));
    EXPECT_NE (rig->context->clipboard.getCutMarker(), nullptr);

    listFolder (folderA);
    run (AppCommandIDs::paste);
    // A cut paste sends two notices: first the sources as deleted, then the targets as created. It
    // then empties the clipboard, which turns paste off.
    ASSERT_EQ (notices.notices.size(), 2u);
    EXPECT_EQ (notices.notices[0].kind, "deleted");
    EXPECT_EQ (notices.notices[0].files, juce::Array<juce::File> ({ source.getChildFile ("b.wav"), source.getChildFile ("c.wav") }));
    EXPECT_EQ (notices.notices[1].kind, "created");
    EXPECT_EQ (notices.notices[1].files, juce::Array<juce::File> ({ folderA.getChildFile ("b.wav"), folderA.getChildFile ("c.wav") }));
    EXPECT_FALSE (rig->context->clipboard.hasFileList());
    EXPECT_FALSE (enabled (AppCommandIDs::paste));
    EXPECT_TEXTS (rowNames(), juce::StringArray ({ "a.wav", "b.wav", "c.wav" }));

    // A drop copies and leaves the clipboard alone; a dropped folder is refused.
    notices.notices.clear();
    errors.clear();
    // Interest in a drag does not depend on what kind of path is dragged; here a folder path is
    // accepted, and only the drop itself refuses folders.
    EXPECT_TRUE (pane->isInterestedInFileDrag ({ source.getFullPathName() }));
    writeWav (files["Ext/d.wav"]);
    // The drop copies into the listed folder A and leaves the dragged file where it was.
    pane->filesDropped ({ files["Ext/d.wav"].getFullPathName() }, 5, 5);
    EXPECT_TRUE (folderA.getChildFile ("d.wav").existsAsFile());
    EXPECT_TRUE (files["Ext/d.wav"].existsAsFile());
    ASSERT_EQ (notices.notices.size(), 1u);
    EXPECT_EQ (notices.notices[0].kind, "created");

    pane->filesDropped ({ files["Ext"].getFullPathName() }, 5, 5);
    EXPECT_EQ (errors, juce::StringArray ({ "Copying folders here is not allowed." }));
    // Neither drop has touched the clipboard, which the cut paste emptied.
    EXPECT_FALSE (rig->context->clipboard.hasFileList());
}

TEST_F (FileListCommandsTest, DeleteAsksAndActsOnTheFilesItNamed)
{
    testing_support::TempFolder data;
    // The trash lives under this temporary data home, in Trash/files and Trash/info, so the real
    // trash is never touched.
    const ScopedDataHome dataHome (data.getFolder());

    const auto& dir = files.getFolder();

    for (auto name : { "b.wav", "c.wav", "d.wav", "e.wav", "Set_TR01.wav", "Set_TR02.wav" })
        writeWav (dir.getChildFile (name));

    const auto bytesOfB = dir.getChildFile ("b.wav").loadFileAsString();
    listFolder (dir);
    makePane();

    // Subjects.
    select ({ "c.wav", "d.wav", "e.wav" });
    run (AppCommandIDs::del);
    // The row named Set_TR.wav stands for Set_TR01.wav and Set_TR02.wav, so its question counts 2
    // items.
    select ({ "Set_TR.wav" });
    run (AppCommandIDs::del);
    select ({ "c.wav" });
    run (AppCommandIDs::del);
    ASSERT_EQ (questions.size(), 3u);
    EXPECT_EQ (questions[0].title, "Confirm");
    EXPECT_EQ (questions[0].buttons, juce::StringArray ({ "Move to trashbin", "Delete", "Cancel" }));
    EXPECT_EQ (questions[0].message, "Delete selected files.\n3 items\nAre you sure?");
    EXPECT_EQ (questions[1].message, "Delete selected files.\n2 items\nAre you sure?");
    // For a single file the message quotes the file's full path instead of giving a count.
    EXPECT_EQ (questions[2].message, "Delete selected files.\n\"" + dir.getChildFile ("c.wav").getFullPathName() + "\"\nAre you sure?");

    // Cancel, then Delete for good.
    questions[2].answer (0);
    EXPECT_TRUE (dir.getChildFile ("c.wav").existsAsFile());
    questions[2].answer (2);
    EXPECT_FALSE (dir.getChildFile ("c.wav").exists());
    EXPECT_FALSE (data["Trash/files/c.wav"].exists());
    questions.clear();

    // The box names b.wav; a.wav arrives while it is open and takes b.wav's row index.
    select ({ "b.wav" });
    run (AppCommandIDs::del);
    ASSERT_EQ (questions.size(), 1u);
    writeWav (dir.getChildFile ("a.wav"));
    // The new file is announced through the notification center, so the model adds it as a row
    // without a rescan. a.wav then sorts first and takes row 0, which b.wav held when the question
    // was asked.
    rig->context->notificationCenter.notifyFilesCreated ({ dir.getChildFile ("a.wav") });
    testing_support::pumpFor (20);
    ASSERT_EQ (row ("a.wav"), 0);
    // 1 moves to the trash, and the checks below show that it moves b.wav, the file the question
    // named, not whatever now sits at b.wav's old row.
    questions[0].answer (1);

    EXPECT_TRUE (dir.getChildFile ("a.wav").existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("b.wav").exists());
    EXPECT_EQ (data["Trash/files/b.wav"].loadFileAsString(), bytesOfB);
    // The trash keeps an info file whose Path line holds the original location.
    EXPECT_TRUE (data["Trash/info/b.wav.trashinfo"].loadFileAsString()
                     .contains ("Path=" + dir.getChildFile ("b.wav").getFullPathName() + "\n"));
    EXPECT_FALSE (data["Trash/files/a.wav"].exists());
    EXPECT_EQ (row ("b.wav"), -1);
}

TEST_F (FileListCommandsTest, ATrashThatCannotTakeTheFileSaysSo)
{
    // The trash's place holds a file: nothing can go there, and the file stays where it was.
    testing_support::TempFolder data;
    const ScopedDataHome dataHome (data.getFolder());
    // A plain file in the trash's place means the trash folder can never be made there.
    ASSERT_TRUE (data["Trash"].replaceWithText ("not a folder"));

    const auto take = files["take.wav"];
    writeWav (take);
    listFolder (files.getFolder());
    makePane();

    select ({ "take.wav" });
    run (AppCommandIDs::del);
    ASSERT_EQ (questions.size(), 1u);
    questions[0].answer (1);

    EXPECT_TRUE (take.existsAsFile());
    // A failed move to the trash leaves the row listed, and one error reports the failure.
    EXPECT_NE (row ("take.wav"), -1);
    EXPECT_EQ (errors, juce::StringArray ("Some files could not be moved to the trashbin."));
}

TEST_F (FileListCommandsTest, InlineRename)
{
    WAVORIUM_REQUIRE_DISPLAY();
    const auto& dir = files.getFolder();

    for (auto name : { "b.wav", "c.wav", "d.wav" })
        writeWav (dir.getChildFile (name));

    listFolder (dir);
    // The pane goes on screen so that its inline editor can open and take key presses.
    makePane (true);

    enum class Close { returnKey, escapeKey };
    struct Case { const char* typed; Close how; const char* error; const char* expectedRows; };
    // Each case renames whatever row is first, and the cases run in order on the files the earlier
    // ones left. The editor shows the name without its extension, and ".wav" is put back, so "bb"
    // turns b.wav into bb.wav. "b" keeps the name with no error, "c" collides with c.wav and
    // Escape discards "zz".
    const Case cases[] = {
        { "b",     Close::returnKey, "",                                           "b.wav,c.wav,d.wav" },
        { "",      Close::returnKey, "New file name is empty.",                    "b.wav,c.wav,d.wav" },
        { "b:1",   Close::returnKey, "New file name contains invalid characters.", "b.wav,c.wav,d.wav" },
        { "c",     Close::returnKey, "A file with the same name already exists.",  "b.wav,c.wav,d.wav" },
        { "zz",    Close::escapeKey, "",                                           "b.wav,c.wav,d.wav" },
        { "bb",    Close::returnKey, "",                                           "bb.wav,c.wav,d.wav" },
        { "Bb",    Close::returnKey, "",                                           "Bb.wav,c.wav,d.wav" },   // names are case-sensitive
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        errors.clear();
        select ({ rowNames()[0] });
        EXPECT_TRUE (run (AppCommandIDs::rename));
        auto* editor = pane->getRenameEditor();
        ASSERT_NE (editor, nullptr);
        // The editor's text is the name up to its last dot, for example "b" for b.wav.
        EXPECT_EQ (editor->getText(), rowNames()[0].upToLastOccurrenceOf (".", false, false));
        ASSERT_NE (editor->getCurrentTextEditor(), nullptr);
        editor->getCurrentTextEditor()->setText (c.typed, false);
        editor->getCurrentTextEditor()->keyPressed (juce::KeyPress (c.how == Close::returnKey ? juce::KeyPress::returnKey
                                                                                              : juce::KeyPress::escapeKey));
        testing_support::pumpFor (50);
        EXPECT_EQ (pane->getRenameEditor(), nullptr);
        // An empty error in a case means no error box may appear at all.
        EXPECT_EQ (errors, c.error[0] == 0 ? juce::StringArray() : juce::StringArray ({ c.error }));
        EXPECT_EQ (rowNames().joinIntoString (","), c.expectedRows);
    }

    // A file sorting in front while the editor is open: the opened file is renamed.
    select ({ "c.wav" });
    run (AppCommandIDs::rename);
    auto* editor = pane->getRenameEditor();
    ASSERT_NE (editor, nullptr);
    writeWav (dir.getChildFile ("a.wav"));
    rig->fileListModel->refresh();
    // The model rescans after a.wav is written, and the loop waits until a.wav really sorts into
    // row 0, moving the row that was opened for editing.
    ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle() && row ("a.wav") == 0; }, 20000));
    testing_support::pumpFor (20);

    auto* stillOpen = pane->getRenameEditor();
    ASSERT_NE (stillOpen, nullptr);
    ASSERT_NE (stillOpen->getCurrentTextEditor(), nullptr);
    stillOpen->getCurrentTextEditor()->setText ("renamed", false);
    stillOpen->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    testing_support::pumpFor (50);
    // The edit follows the file it was opened on, c.wav, even though that file's row index
    // changed. The remaining checks also confirm the renames left by the case loop.
    EXPECT_TRUE (dir.getChildFile ("renamed.wav").existsAsFile());
    EXPECT_TRUE (dir.getChildFile ("a.wav").existsAsFile());
    EXPECT_TRUE (dir.getChildFile ("Bb.wav").existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("bb.wav").exists());
    EXPECT_FALSE (dir.getChildFile ("c.wav").exists());
}

// A set's name edited while its row changes: a member joining or leaving it meanwhile was not the
// user's choice, so nothing is renamed and the user is told; an unchanged set is renamed whole.
TEST_F (FileListCommandsTest, InlineRenameTakesOnlyTheFilesItsRowHeldWhenItOpened)
{
    WAVORIUM_REQUIRE_DISPLAY();
    const auto& dir = files.getFolder();

    for (auto name : { "Take_1.wav", "Take_2.wav", "Zed_1.wav", "Zed_2.wav", "Zed_3.wav" })
        writeWav (dir.getChildFile (name));

    listFolder (dir);
    makePane (true);

    // Opens the editor on the named row, lets meanwhile change the folder and rescans, then types
    // the new name and presses Return. The ASSERTs inside it only leave the lambda.
    const auto renameWhile = [&] (const juce::String& rowName, const juce::String& typed, const std::function<void()>& meanwhile)
    {
        errors.clear();
        select ({ rowName });
        ASSERT_TRUE (run (AppCommandIDs::rename));
        ASSERT_NE (pane->getRenameEditor(), nullptr);

        if (meanwhile)
        {
            meanwhile();
            rig->fileListModel->refresh();
            ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle(); }, 20000));
            testing_support::pumpFor (20);
        }

        auto* editor = pane->getRenameEditor();
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (editor->getCurrentTextEditor(), nullptr);
        editor->getCurrentTextEditor()->setText (typed, false);
        editor->getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        testing_support::pumpFor (50);
        ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle(); }, 20000));
    };

    // Lists the file names on disk, sorted with case, so the checks read the folder itself rather
    // than the model.
    const auto names = [&]
    {
        juce::StringArray found;
        for (const auto& f : dir.findChildFiles (juce::File::findFiles, false))
            found.add (f.getFileName());
        found.sort (false);
        return found.joinIntoString (",");
    };

    testing_support::TempFolder recorder;
    // The third take is written in another folder and then moved in, so it appears complete; its
    // bytes are kept to prove later that it was neither renamed nor altered.
    const auto written = writeWav (recorder["Take_3.wav"]);
    juce::MemoryBlock third;
    ASSERT_TRUE (written.loadFileAsData (third));

    // A recorder writes a third take while the name is edited.
    renameWhile ("Take_.wav", "Song_", [&] { ASSERT_TRUE (written.moveFileTo (dir.getChildFile ("Take_3.wav"))); });
    EXPECT_EQ (errors, juce::StringArray (FileListPaneImpl::rowChangedWhileRenamingMessage));
    EXPECT_EQ (names(), "Take_1.wav,Take_2.wav,Take_3.wav,Zed_1.wav,Zed_2.wav,Zed_3.wav");
    juce::MemoryBlock after;
    ASSERT_TRUE (dir.getChildFile ("Take_3.wav").loadFileAsData (after));
    EXPECT_TRUE (after == third);

    // A member leaves the set meanwhile.
    renameWhile ("Zed_.wav", "Song_", [&] { ASSERT_TRUE (dir.getChildFile ("Zed_3.wav").deleteFile()); });
    EXPECT_EQ (errors, juce::StringArray (FileListPaneImpl::rowChangedWhileRenamingMessage));
    EXPECT_EQ (names(), "Take_1.wav,Take_2.wav,Take_3.wav,Zed_1.wav,Zed_2.wav");

    // Unchanged: the whole set is renamed; Escape renames nothing and says nothing.
    renameWhile ("Zed_.wav", "Song_", {});
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (names(), "Song_1.wav,Song_2.wav,Take_1.wav,Take_2.wav,Take_3.wav");
}

TEST_F (FileListCommandsTest, CopyPathsRevealAndDragOut)
{
    WAVORIUM_REQUIRE_DISPLAY();
    const auto& dir = files.getFolder();
    writeWav (dir.getChildFile ("Set_TR01.wav"));
    writeWav (dir.getChildFile ("Set_TR02.wav"));
    writeWav (dir.getChildFile ("Take #1 50%41 \xc3\xbc.wav"));
    listFolder (dir);
    makePane();

    // The name is built from the same UTF-8 bytes the file was written with, so that the two
    // compare equal.
    const auto odd = dir.getChildFile (juce::CharPointer_UTF8 ("Take #1 50%41 \xc3\xbc.wav"));
    select ({ "Set_TR.wav", odd.getFileName() });
    // Seeding the clipboard shows that copy path replaces the text rather than leaving it.
    juce::SystemClipboard::copyTextToClipboard ("before");
    run (AppCommandIDs::copyPath);
    // The set row expands to both members, and the paths are joined by newlines in row order.
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(),
               dir.getChildFile ("Set_TR01.wav").getFullPathName() + "\n" + dir.getChildFile ("Set_TR02.wav").getFullPathName()
                   + "\n" + odd.getFullPathName());

    select ({ "Set_TR.wav" });
    run (AppCommandIDs::reveal);
    // Reveal on a two-file row makes one launcher call, and it opens the folder that holds the
    // files.
    EXPECT_EQ (launcher.calls(), juce::StringArray ({ "xdg-open|" + dir.getFullPathName() }));

    // Drag out: encoded URIs; a refused start lets the next drag start.
    std::vector<juce::StringArray> drags;
    std::function<void()> finish;
    bool accept = false;
    // Stands in for the desktop's drag: it records the URIs, keeps the done callback for later and
    // returns whether the drag started.
    pane->startExternalDrag = [&] (const juce::StringArray& uris, std::function<void()> done)
    {
        drags.push_back (uris);
        finish = std::move (done);
        return accept;
    };

    juce::SparseSet<int> rows;
    // The two rows are the set row and the odd name, yet three URIs go out, one for each file
    // behind the rows.
    rows.addRange ({ 0, rig->fileListModel->getNumItems() });
    // The pane gives the table no internal drag description and starts the drag outside the
    // program instead. The stub refuses that first start, so no drag counts as running.
    EXPECT_TRUE (pane->getDragSourceDescription (rows).isVoid());
    ASSERT_EQ (drags.size(), 1u);
    EXPECT_FALSE (pane->isDraggingFilesOut());

    for (const auto& uri : drags[0])
    {
        // A '+' is escaped first so that decoding does not turn a real plus into a space. The
        // scheme is stripped ignoring case, and each decoded path must name an existing file.
        const auto decoded = juce::URL::removeEscapeChars (uri.replace ("+", "%2B").replace ("file://", juce::String(), true));
        EXPECT_TRUE (juce::File (decoded).existsAsFile()) << uri;
    }

    EXPECT_EQ (drags[0].size(), 3);
    accept = true;
    pane->getDragSourceDescription (rows);
    EXPECT_EQ (drags.size(), 2u);
    EXPECT_TRUE (pane->isDraggingFilesOut());
    // While a drag runs, further starts never reach the stub; calling the done callback ends the
    // drag and lets the next one start.
    pane->getDragSourceDescription (rows);
    EXPECT_EQ (drags.size(), 2u);   // one drag at a time
    finish();
    EXPECT_FALSE (pane->isDraggingFilesOut());
    pane->getDragSourceDescription (rows);
    EXPECT_EQ (drags.size(), 3u);
}
TEST_F (FileListCommandsTest, TheListsOwnDragLetGoOverTheListCopiesNothing)
{
    const auto source = files["Src"];
    writeWav (source.getChildFile ("a.wav"));
    writeWav (source.getChildFile ("Sub/b.wav"));
    writeWav (files["Ext/a.wav"]);
    // With subfolders included, the list shows Src/a.wav and Src/Sub/b.wav as two flat rows.
    rig->fileListModel->setRecurseSubfolders (true);
    listFolder (source);
    makePane();

    std::function<void()> finish;
    pane->startExternalDrag = [&] (const juce::StringArray&, std::function<void()> done)
    {
        finish = std::move (done);
        return true;
    };

    juce::SparseSet<int> rows;
    rows.addRange ({ 0, rig->fileListModel->getNumItems() });
    ASSERT_EQ (rows.size(), 2);
    pane->getDragSourceDescription (rows);
    ASSERT_TRUE (pane->isDraggingFilesOut());

    const juce::StringArray own (source.getChildFile ("Sub/b.wav").getFullPathName(), source.getChildFile ("a.wav").getFullPathName());
    // The pane's own running drag dropped back onto the same list is ignored: no copy, no error
    // and no notice. In particular, Sub/b.wav is not copied up into Src.
    pane->filesDropped (own, 5, 5);
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_TRUE (notices.notices.empty());
    EXPECT_FALSE (source.getChildFile ("b.wav").exists()) << "a file of a subfolder is not copied up";

    // Other files dropped meanwhile are another program's.
    pane->filesDropped ({ files["Ext/a.wav"].getFullPathName() }, 5, 5);
    // A file from outside the running drag is handled as a normal drop; Src already has an a.wav,
    // so it is refused.
    EXPECT_EQ (errors, juce::StringArray ({ "A file with the same name already exists." }));

    // The same drag let go over another folder's list copies.
    errors.clear();
    ASSERT_TRUE (files["Other"].createDirectory().wasOk());
    listFolder (files["Other"]);
    // Over another folder's list the same drag copies both files flat into that folder, so
    // Sub/b.wav arrives as Other/b.wav.
    pane->filesDropped (own, 5, 5);
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_TRUE (files["Other/a.wav"].existsAsFile());
    EXPECT_TRUE (files["Other/b.wav"].existsAsFile());

    finish();
    EXPECT_FALSE (pane->isDraggingFilesOut());
}
} // namespace
