#include "library/FileListTestSupport.h"

#include <gtest/gtest.h>

using namespace filelist_test;

TEST (FileListModel, DeletingGivenFilesAnnouncesOnlyTheFilesThatLeft)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    for (auto name : { "a.wav", "b.wav", "c.wav" })
        writeWav (dir.getChildFile (name));

    fx.listAndWait (dir);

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

    // Deleting for good works meanwhile; a file already gone is not announced either.
    EXPECT_TRUE (fx.model->deleteFiles ({ dir.getChildFile ("c.wav"), dir.getChildFile ("never.wav") }, false));
    fx.context->notificationCenter.removeListener (&recorder);

    ASSERT_EQ (recorder.notices.size(), 1u);
    EXPECT_EQ (recorder.notices[0].kind, "deleted");
    EXPECT_EQ (recorder.notices[0].files, juce::Array<juce::File> ({ dir.getChildFile ("c.wav") }));
    EXPECT_FALSE (dir.getChildFile ("c.wav").exists());
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "a.wav", "b.wav" }));
}
