#include "library/FileListTestSupport.h"

#include <gtest/gtest.h>

using namespace filelist_test;

namespace
{
/** Lists a.wav, b.wav and c.wav in the fixture's folder. */
void listThreeRecordings (ModelFixture& fx)
{
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        writeWav (fx.files.getFolder().getChildFile (name));

    fx.listAndWait (fx.files.getFolder());
}
} // namespace

TEST (FileListModel, DeletingGivenFilesAnnouncesOnlyTheFilesThatLeft)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    listThreeRecordings (fx);

    // A trash whose "files" folder is a file takes nothing.
    testing_support::TempFolder data;
    data["Trash"].createDirectory();
    ASSERT_TRUE (data["Trash/files"].replaceWithText ("not a folder"));
    const ScopedDataHome dataHome (data.getFolder());

    NoticeRecorder recorder;
    fx.context->notificationCenter.addListener (&recorder);

    EXPECT_FALSE (fx.model->deleteFiles ({ dir.getChildFile ("b.wav") }, true));
    EXPECT_TRUE (recorder.notices.empty());
    EXPECT_TRUE (dir.getChildFile ("b.wav").existsAsFile());

    // Deleting for good works meanwhile.
    EXPECT_TRUE (fx.model->deleteFiles ({ dir.getChildFile ("c.wav") }, false));
    fx.context->notificationCenter.removeListener (&recorder);

    ASSERT_EQ (recorder.notices.size(), 1u);
    EXPECT_EQ (recorder.notices[0].kind, "deleted");
    EXPECT_EQ (recorder.notices[0].files, juce::Array<juce::File> ({ dir.getChildFile ("c.wav") }));
    EXPECT_FALSE (dir.getChildFile ("c.wav").exists());
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "a.wav", "b.wav" }));
}

// Another program deleted the file after it was listed: Delete on its row, to the trash or for good,
// takes the row away, and the trash is left as it was.
TEST (FileListModel, DeletingAFileAlreadyGoneRemovesItsRow)
{
    for (const auto toTrash : { true, false })
    {
        ModelFixture fx;
        const auto& dir = fx.files.getFolder();
        listThreeRecordings (fx);

        testing_support::TempFolder data;
        const ScopedDataHome dataHome (data.getFolder());

        ASSERT_TRUE (dir.getChildFile ("b.wav").deleteFile());
        juce::SparseSet<int> rows;
        rows.addRange ({ fx.rowIndex ("b.wav"), fx.rowIndex ("b.wav") + 1 });
        EXPECT_TRUE (fx.model->deleteItems (rows, toTrash));
        ASSERT_TRUE (fx.waitIdle());

        EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "a.wav", "c.wav" })) << (toTrash ? "trash" : "delete");
        EXPECT_FALSE (data["Trash"].exists());
        EXPECT_TRUE (dir.getChildFile ("a.wav").existsAsFile());
        EXPECT_TRUE (dir.getChildFile ("c.wav").existsAsFile());
    }
}
