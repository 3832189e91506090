// The file list's selection is a set of files: after rows arrive, leave, move or are filtered, the
// rows of the same files are highlighted again, and every command and the rename bar act on them.

#include "app/AppCommands.h"
#include "library/FileListPaneImpl.h"
#include "library/FileListTestSupport.h"
#include "support/AppRig.h"
#include "support/ImmutableFile.h"

namespace
{
using namespace filelist_test;
using testing_support::AppRig;
using testing_support::pumpUntil;

class FileListSelectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto name : { "birdsong at dawn.wav", "hum_long.wav", "notes.wav", "rain.wav" })
            writeWav (files[name]);

        rig->fileListModel->setSortOrder ({ 1, true });
        rig->fileListModel->setFolder (files.getFolder());
        settle();

        pane = std::make_unique<FileListPaneImpl> (rig->context.get(), rig->fileListModel.get());
        pane->setBounds (0, 0, 1200, 600);
        pane->setErrorBox ([this] (const juce::String& m) { errors.add (m); });
        pane->setQuestionBox ([this] (const juce::String&, const juce::String& m, const juce::StringArray&,
                                      std::function<void (int)> a) { questions.push_back ({ m, std::move (a) }); });
        pane->onFilesChosen = [this] (const juce::Array<juce::File>& chosen, bool) { opened.addArray (chosen); };
        pane->getRenameBar().setErrorBox ([this] (const juce::String& m) { errors.add (m); });
        rig->fileListModel->setErrorBox ([this] (const juce::String& m) { errors.add (m); });
    }

    void TearDown() override
    {
        pane.reset();
        rig.reset();
    }

    /** Waits until the model has read every file and its change message has reached the pane. */
    void settle()
    {
        ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle(); }, 20000));
        testing_support::pumpFor (30);
    }

    int row (const juce::String& name) const { return rowNamed (*rig->fileListModel, name); }
    void select (std::initializer_list<juce::String> names) { selectRowsNamed (pane->getTable(), *rig->fileListModel, names); }

    /** The names of the highlighted rows, in row order. */
    juce::StringArray highlighted() const
    {
        juce::StringArray names;
        const auto rows = pane->getTable().getSelectedRows();

        for (int i = 0; i < rows.size(); ++i)
            if (const auto* r = rig->fileListModel->getItem (rows[i]))
                names.add (r->name);

        return names;
    }

    juce::StringArray filesOnDisk() const
    {
        juce::StringArray names;

        for (auto& f : files.getFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());

        names.sort (true);
        return names;
    }

    void renameWithPrefix (const juce::String& prefix)
    {
        auto& bar = pane->getRenameBar();
        bar.getPrefixField().setText (prefix, juce::dontSendNotification);
        bar.getTargetField().setText ({}, juce::dontSendNotification);
        bar.getChangeToField().setText ({}, juce::dontSendNotification);
        bar.getEnterButton().triggerClick();
        settle();
    }

    void arrive (const juce::String& name)
    {
        rig->context->notificationCenter.notifyFilesCreated ({ writeWav (files[name]) });
        settle();
    }

    void leave (const juce::String& name)
    {
        ASSERT_TRUE (files[name].deleteFile());
        rig->context->notificationCenter.notifyFilesDeleted ({ files[name] });
        settle();
    }

    struct Question
    {
        juce::String message;
        std::function<void (int)> answer;
    };

    std::unique_ptr<AppRig> rig = std::make_unique<AppRig>();
    testing_support::TempFolder files;
    std::unique_ptr<FileListPaneImpl> pane;
    juce::StringArray errors;
    std::vector<Question> questions;
    juce::Array<juce::File> opened;
};

TEST_F (FileListSelectionTest, RenamedFilesStayHighlightedAndDeleteTakesThem)
{
    testing_support::TempFolder data;
    const ScopedDataHome dataHome (data.getFolder());

    select ({ "birdsong at dawn.wav", "hum_long.wav" });
    renameWithPrefix ("zz_");
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "notes.wav", "rain.wav", "zz_birdsong at dawn.wav", "zz_hum_long.wav" }));
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "zz_birdsong at dawn.wav", "zz_hum_long.wav" }));

    pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::del));
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].message, "Delete selected files.\n2 items\nAre you sure?");
    questions[0].answer (1);
    settle();

    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "notes.wav", "rain.wav" }));
    EXPECT_TRUE (data["Trash/files/zz_birdsong at dawn.wav"].existsAsFile());
    EXPECT_TRUE (data["Trash/files/zz_hum_long.wav"].existsAsFile());
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (FileListSelectionTest, RowsChangingUnderTheSelectionKeepItOnTheSameFiles)
{
    // A file sorting first arrives: the same two files stay highlighted, one row further down.
    select ({ "notes.wav", "rain.wav" });
    arrive ("a first.wav");
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "notes.wav", "rain.wav" }));

    // A filter hides the selected files: nothing is highlighted, and they do not come back.
    auto& model = *rig->fileListModel;
    model.setFilterText ("hum");
    settle();
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);
    model.setFilterText ({});
    settle();
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);

    // The sort order turns round.
    select ({ "birdsong at dawn.wav", "notes.wav" });
    model.setSortOrder ({ 1, false });
    settle();
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "notes.wav", "birdsong at dawn.wav" }));
    model.setSortOrder ({ 1, true });
    settle();

    // The rows shrink until one selected row is left: it stays highlighted, and nothing is opened
    // in the player, which only the user's own choice does.
    select ({ "notes.wav", "rain.wav" });
    opened.clear();
    leave ("rain.wav");
    leave ("a first.wav");
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "notes.wav" }));
    EXPECT_TRUE (opened.isEmpty());

    // The last selected file leaves: no other row takes its place.
    leave ("notes.wav");
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);
    EXPECT_TRUE (opened.isEmpty());

    // The rename bar is told as by any selection change.
    EXPECT_FALSE (pane->getRenameBar().getEnterButton().isEnabled());
}

TEST_F (FileListSelectionTest, AFileJoiningAChosenOneInASetIsNotChosenWithIt)
{
    // One mono take chosen; its sibling arrives and the two become a multi-mono set.
    arrive ("Take_1.wav");
    select ({ "Take_1.wav" });
    arrive ("Take_2.wav");
    ASSERT_EQ (rig->fileListModel->getItem (row ("Take_.wav"))->files.size(), 2);
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);

    // Delete then has nothing to act on: the sibling the user never chose stays.
    pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::del));
    EXPECT_TRUE (questions.empty());

    // The whole set chosen: a third member joining takes the highlight away too, while a member
    // leaving keeps the rest, which were chosen.
    select ({ "Take_.wav" });
    arrive ("Take_3.wav");
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);
    select ({ "Take_.wav" });
    leave ("Take_3.wav");
    leave ("Take_2.wav");
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "Take_1.wav" }));

    pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::del));
    ASSERT_EQ (questions.size(), 1u);
    EXPECT_EQ (questions[0].message, "Delete selected files.\n\"" + files["Take_1.wav"].getFullPathName() + "\"\nAre you sure?");
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (FileListSelectionTest, ACutOrCopiedFileRenamedBeforeThePasteIsTheOneThatGoes)
{
    // Two recordings of different lengths; the first is cut, then the two swap names.
    writeWav (files["first take.wav"], { 1, 48000.0, 480 });
    writeWav (files["second take.wav"], { 1, 48000.0, 960 });
    rig->context->notificationCenter.notifyFilesCreated ({ files["first take.wav"], files["second take.wav"] });
    settle();
    const auto bytes = [] (const juce::File& f)
    {
        juce::MemoryBlock block;
        return f.loadFileAsData (block) ? block : juce::MemoryBlock();
    };

    const auto firstBytes = bytes (files["first take.wav"]);
    const auto secondBytes = bytes (files["second take.wav"]);
    ASSERT_NE (firstBytes, secondBytes);

    const auto cutAndSwapThenPaste = [&] (juce::CommandID command, const juce::File& into)
    {
        select ({ "first take.wav" });
        pane->perform (juce::ApplicationCommandTarget::InvocationInfo (command));
        pane->commitInlineRename (row ("first take.wav"), "swap");
        pane->commitInlineRename (row ("second take.wav"), "first take");
        pane->commitInlineRename (row ("swap.wav"), "second take");
        settle();
        rig->fileListModel->setFolder (into);
        settle();
        pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::paste));
        rig->fileListModel->setFolder (files.getFolder());
        settle();
    };

    // Cut: the recording cut goes, under the name it has now; the other stays where it is.
    testing_support::TempFolder cutInto;
    cutAndSwapThenPaste (AppCommandIDs::cut, cutInto.getFolder());
    EXPECT_EQ (bytes (cutInto["second take.wav"]), firstBytes);
    EXPECT_FALSE (cutInto["first take.wav"].exists());
    EXPECT_EQ (bytes (files["first take.wav"]), secondBytes);
    EXPECT_FALSE (files["second take.wav"].exists());

    // Copy: the same; both stay in the folder.
    ASSERT_TRUE (cutInto["second take.wav"].moveFileTo (files["second take.wav"]));
    rig->context->notificationCenter.notifyFilesCreated ({ files["second take.wav"] });
    settle();
    testing_support::TempFolder copyInto;
    cutAndSwapThenPaste (AppCommandIDs::copy, copyInto.getFolder());
    EXPECT_EQ (bytes (copyInto["second take.wav"]), secondBytes);
    EXPECT_FALSE (copyInto["first take.wav"].exists());
    EXPECT_EQ (bytes (files["first take.wav"]), firstBytes);
    EXPECT_EQ (bytes (files["second take.wav"]), secondBytes);
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (FileListSelectionTest, RenameBarRenamesTheHighlightedRowsAtEveryEnter)
{
    select ({ "notes.wav", "rain.wav" });
    renameWithPrefix ("a_");
    renameWithPrefix ("b_");
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "birdsong at dawn.wav", "b_a_notes.wav", "b_a_rain.wav", "hum_long.wav" }));
    EXPECT_TEXTS (highlighted(), (juce::StringArray { "b_a_notes.wav", "b_a_rain.wav" }));
    EXPECT_TRUE (errors.isEmpty());

    // The selected file is deleted; the row that takes its place is chosen next.
    select ({ "birdsong at dawn.wav" });
    pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::del));
    ASSERT_EQ (questions.size(), 1u);
    questions[0].answer (2);
    settle();
    EXPECT_EQ (pane->getTable().getNumSelectedRows(), 0);

    select ({ "hum_long.wav" });
    renameWithPrefix ("c_");
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "b_a_notes.wav", "b_a_rain.wav", "c_hum_long.wav" }));
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (FileListSelectionTest, EnterRenamesTheSelectedFilesAfterRowsShifted)
{
    select ({ "notes.wav", "rain.wav" });
    arrive ("Early.wav");
    ASSERT_EQ (row ("Early.wav"), 1);

    renameWithPrefix ("X_");
    EXPECT_TRUE (errors.isEmpty());
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "birdsong at dawn.wav", "Early.wav", "hum_long.wav", "X_notes.wav", "X_rain.wav" }));
}

TEST_F (FileListSelectionTest, EnterSkipsRowsNoLongerListed)
{
    select ({ "notes.wav", "rain.wav" });
    leave ("notes.wav");

    renameWithPrefix ("X_");
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "birdsong at dawn.wav", "hum_long.wav", "X_rain.wav" }));
}
} // namespace

// F2 on a set of which one member the disk refuses to rename (immutable, as chattr +i makes it):
// the "ERROR" box names it, and the set keeps every name and stays one row.
TEST_F (FileListSelectionTest, AnInlineRenameThatFailsSaysSoAndKeepsTheSetWhole)
{
    writeWav (files["Take_01.wav"]);
    writeWav (files["Take_02.wav"]);
    rig->context->notificationCenter.notifyFilesCreated ({ files["Take_01.wav"], files["Take_02.wav"] });
    settle();
    ASSERT_GE (row ("Take_.wav"), 0);
    const auto before = filesOnDisk();

    {
        testing_support::ScopedImmutable lock (files["Take_02.wav"]);
        WAVORIUM_REQUIRE_IMMUTABLE (lock);
        pane->commitInlineRename (row ("Take_.wav"), "Shot_");
    }

    settle();
    EXPECT_TEXTS (errors, juce::StringArray ("\"Take_02.wav\" could not be renamed to \"Shot_02.wav\", so no file of its set was renamed."));
    EXPECT_TEXTS (filesOnDisk(), before);
    ASSERT_GE (row ("Take_.wav"), 0);
    EXPECT_EQ (rig->fileListModel->getItem (row ("Take_.wav"))->files.size(), 2);
}
