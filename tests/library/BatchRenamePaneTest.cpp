// The rename bar on a real model and real files: the fields, the four refusals, Enter and Undo on
// disk. (Renaming the files highlighted after the rows moved under them: FileListSelectionTest.)

#include "library/BatchRenamePane.h"
#include "library/FileListTestSupport.h"
#include "support/ImmutableFile.h"

namespace
{
using namespace filelist_test;

// Builds a folder of three WAV files, lists it in the model and waits, then puts a rename bar on
// that model. The bar's refusals land in errors, while failures of the rename itself reach
// fixture.errors, as the last test shows.
class BatchRenamePaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (auto name : { "Take1.wav", "Take2.wav", "Take3.wav" })
            writeWav (fixture.files[name]);

        fixture.listAndWait (fixture.files.getFolder());
        bar = std::make_unique<BatchRenamePane> (fixture.context.get(), fixture.model.get());
        bar->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
        bar->setBounds (0, 0, 600, 88);
    }

    void TearDown() override { bar.reset(); }

    // Each name becomes a one-row range [row, row + 1) in the model's current row order, so the
    // names must already be listed. An empty list clears the selection.
    void select (juce::StringArray names)
    {
        juce::SparseSet<int> rows;

        for (auto& name : names)
            rows.addRange ({ fixture.rowIndex (name), fixture.rowIndex (name) + 1 });

        bar->setSelectedRows (rows);
    }

    // Sets the three fields with dontSendNotification, so no change message reaches the bar; the
    // texts are read when a rename is run.
    void fill (const juce::String& prefix, const juce::String& target, const juce::String& changeTo)
    {
        bar->getPrefixField().setText (prefix, juce::dontSendNotification);
        bar->getTargetField().setText (target, juce::dontSendNotification);
        bar->getChangeToField().setText (changeTo, juce::dontSendNotification);
    }

    // Takes the names straight from the folder rather than from the model, sorted so that
    // comparisons do not depend on directory order.
    juce::StringArray filesOnDisk() const
    {
        juce::StringArray names;

        for (auto& f : fixture.files.getFolder().findChildFiles (juce::File::findFiles, false))
            names.add (f.getFileName());

        names.sort (true);
        return names;
    }

    ModelFixture fixture;
    std::unique_ptr<BatchRenamePane> bar;
    juce::StringArray errors;
};

// Before any selection, the fields, Enter and Undo are off. Selecting one file clears the prefix
// and fills target and change-to with its name without the extension. Widening the selection keeps
// the edited change-to text, and an empty selection empties and disables the fields again.
TEST_F (BatchRenamePaneTest, FieldsFollowTheSelection)
{
    EXPECT_FALSE (bar->getEnterButton().isEnabled());
    EXPECT_FALSE (bar->getPrefixField().isEnabled());
    EXPECT_FALSE (bar->getUndoButton().isEnabled());

    bar->getPrefixField().setText ("P_", juce::dontSendNotification);
    select ({ "Take1.wav" });
    EXPECT_EQ (bar->getPrefixField().getText(), "");
    EXPECT_EQ (bar->getTargetField().getText(), "Take1");
    EXPECT_EQ (bar->getChangeToField().getText(), "Take1");
    EXPECT_TRUE (bar->getEnterButton().isEnabled());

    bar->getChangeToField().setText ("Shot", juce::dontSendNotification);
    select ({ "Take1.wav", "Take2.wav" });
    EXPECT_EQ (bar->getTargetField().getText(), "Take1");
    EXPECT_EQ (bar->getChangeToField().getText(), "Shot");

    select ({});
    EXPECT_EQ (bar->getTargetField().getText(), "");
    EXPECT_EQ (bar->getChangeToField().getText(), "");
    EXPECT_FALSE (bar->getEnterButton().isEnabled());
    EXPECT_FALSE (bar->getTargetField().isEnabled());
}

// Each case fills the fields for Take1 and calls executeRename directly: an unchanged name, an
// empty name, a colon, and "1" to "2", which would turn Take1 into the existing Take2. Each case
// must give exactly its one message; nothing is renamed and no undo step is left.
TEST_F (BatchRenamePaneTest, EachRefusalHasItsMessageAndRenamesNothing)
{
    const auto before = filesOnDisk();

    struct Case { const char* prefix; const char* target; const char* changeTo; const char* message; };
    const Case cases[] {
        { "", "Take1", "Take1", "File names do not change." },
        { "", "Take1", "", "New file names are empty." },
        { "", "Take", "Take:", "New file names contain invalid characters." },
        { "", "1", "2", "files with the same names already exist." },
    };

    select ({ "Take1.wav" });

    for (auto& c : cases)
    {
        errors.clear();
        fill (c.prefix, c.target, c.changeTo);
        bar->executeRename();
        EXPECT_TEXTS (errors, juce::StringArray { c.message });
    }

    EXPECT_TEXTS (filesOnDisk(), before);
    EXPECT_FALSE (fixture.model->canUndoRename());
}

TEST_F (BatchRenamePaneTest, EnterThenUndoOnDisk)
{
    select ({ "Take1.wav", "Take2.wav", "Take3.wav" });
    // With target and change-to empty and the prefix "A_", only the prefix is prepended, so
    // Take1.wav becomes A_Take1.wav.
    fill ("A_", "", "");
    bar->getEnterButton().triggerClick();
    // Waits by pumping until Undo turns on rather than checking right after the click.
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return bar->getUndoButton().isEnabled(); }));

    EXPECT_TRUE (errors.isEmpty());
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "A_Take1.wav", "A_Take2.wav", "A_Take3.wav" }));
    EXPECT_TRUE (bar->getUndoButton().isEnabled());
    EXPECT_EQ (bar->getPrefixField().getText(), "A_");   // the fields keep their texts

    bar->getUndoButton().triggerClick();
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! bar->getUndoButton().isEnabled(); }));
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "Take1.wav", "Take2.wav", "Take3.wav" }));
    EXPECT_FALSE (bar->getUndoButton().isEnabled());
}

TEST_F (BatchRenamePaneTest, AnotherFolderDisablesUndo)
{
    select ({ "Take1.wav" });
    fill ("", "Take1", "Shot1");
    bar->executeRename();
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return bar->getUndoButton().isEnabled(); }));

    // Listing an empty temporary folder drops the undo step. The button follows later, hence the
    // wait.
    testing_support::TempFolder other;
    fixture.listAndWait (other.getFolder());
    EXPECT_FALSE (fixture.model->canUndoRename());
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return ! bar->getUndoButton().isEnabled(); }));
}

TEST_F (BatchRenamePaneTest, Layout)
{
    // The prefix field spans x 176 to 440. Enter at 444 and Undo at 512 sit 4 px apart (444 + 64 +
    // 4), and the 20 px close button ends at 596, 4 px inside the 600 px width.
    EXPECT_EQ (bar->getPrefixField().getBounds(), juce::Rectangle<int> (176, 4, 264, 24));
    EXPECT_EQ (bar->getTargetField().getY(), 32);
    EXPECT_EQ (bar->getChangeToField().getY(), 60);
    EXPECT_EQ (bar->getEnterButton().getBounds(), juce::Rectangle<int> (444, 60, 64, 24));
    EXPECT_EQ (bar->getUndoButton().getBounds(), juce::Rectangle<int> (512, 60, 64, 24));
    EXPECT_EQ (bar->getCloseButton().getBounds(), juce::Rectangle<int> (576, 4, 20, 20));
    EXPECT_EQ (bar->getCloseButton().getCommandID(), 18);
    EXPECT_EQ (bar->getCloseButton().getTooltip(), "hide rename bar");
}
} // namespace

// Enter and Undo on files the disk refuses to rename (immutable, as chattr +i makes them): the
// "ERROR" box names the file that kept its name, the others are renamed and undone.
TEST_F (BatchRenamePaneTest, AFailedEnterOrUndoSaysSo)
{
    select ({ "Take1.wav", "Take2.wav" });
    fill ("A_", "", "");

    {
        // The lock lasts only for this block: Take1 is renamed, Take2 keeps its name and is
        // reported once in fixture.errors.
        testing_support::ScopedImmutable lock (fixture.files["Take2.wav"]);
        WAVORIUM_REQUIRE_IMMUTABLE (lock);
        bar->getEnterButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! fixture.errors.isEmpty(); }));
    }

    EXPECT_TEXTS (fixture.errors, juce::StringArray ("\"Take2.wav\" could not be renamed to \"A_Take2.wav\"."));
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "A_Take1.wav", "Take2.wav", "Take3.wav" }));
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return bar->getUndoButton().isEnabled(); }));

    fixture.errors.clear();
    {
        // Now the renamed Take1 is locked, so Undo fails for it. Afterwards the files on disk are
        // unchanged and Undo is off, so the failed step is not offered again.
        testing_support::ScopedImmutable lock (fixture.files["A_Take1.wav"]);
        ASSERT_TRUE (lock.isSet());
        bar->getUndoButton().triggerClick();
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! fixture.errors.isEmpty(); }));
    }

    EXPECT_TEXTS (fixture.errors, juce::StringArray ("\"A_Take1.wav\" could not be renamed to \"Take1.wav\"."));
    EXPECT_TEXTS (filesOnDisk(), (juce::StringArray { "A_Take1.wav", "Take2.wav", "Take3.wav" }));
    EXPECT_TRUE (testing_support::pumpUntil ([this] { return ! bar->getUndoButton().isEnabled(); }));
    // Both failures reached only fixture.errors, never the bar's own refusal box.
    EXPECT_TRUE (errors.isEmpty()) << "no refusal of the bar's own";
}
