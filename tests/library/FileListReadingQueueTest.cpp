#include "library/FileListTestSupport.h"

using namespace filelist_test;

// Files are read on the thread a few at a time, the rest wait in the model's queue: a notice that
// takes every file on the thread off it must not leave the rest of the queue unread. Whether the
// thread is between two reads just then is up to the scheduler, so the case is played several times.
TEST (FileListModel, ANoticeNamingEveryFileOnTheReadingThreadLeavesNoneUnread)
{
    const auto bytes = makeWav ({});

    for (int round = 0; round < 12; ++round)
    {
        ModelFixture fx;
        const auto dir = fx.files["Listed"];
        const auto elsewhere = fx.files["Elsewhere"];
        ASSERT_TRUE (dir.createDirectory());
        ASSERT_TRUE (elsewhere.createDirectory());

        for (int i = 0; i < 240; ++i)
            dir.getChildFile (juce::String::formatted ("q%03d.wav", i)).replaceWithData (bytes.getData(), bytes.getSize());

        for (int s = 0; s < 30; ++s)
            for (int ch = 1; ch <= 2; ++ch)
                dir.getChildFile (juce::String::formatted ("z%02d_%d.wav", s, ch)).replaceWithData (bytes.getData(), bytes.getSize());

        // Cut, Refresh, and pasted elsewhere while the folder is read again: the listing is done on
        // its thread (no turn of the message loop hands it over meanwhile), so the notice is held and
        // applied as the listing lands, just after the first files of the queue went to the thread.
        fx.listAndWait (dir);
        auto& model = *fx.model;
        model.refresh();
        juce::Thread::sleep (150);

        juce::Array<AppNotificationCenter::FilePair> moves;

        for (int i = 0; i < 99; ++i)
        {
            const auto name = juce::String::formatted ("q%03d.wav", i);
            ASSERT_TRUE (dir.getChildFile (name).moveFileTo (elsewhere.getChildFile (name)));
            moves.add ({ dir.getChildFile (name), elsewhere.getChildFile (name) });
        }

        fx.context->notificationCenter.notifyFilesMoved (moves);
        ASSERT_TRUE (fx.waitIdle()) << "round " << round << ": " << model.getNumItems() << " rows";

        EXPECT_EQ (model.getNumFiles(), 201);
        ASSERT_EQ (model.getNumItems(), 141 + 30);
        EXPECT_EQ (fx.rowIndex ("q098.wav"), -1);
        ASSERT_NE (fx.row ("q099.wav"), nullptr);
        EXPECT_EQ (fx.row ("q099.wav")->first().numChannels, 1);

        for (int s = 0; s < 30; ++s)
        {
            const auto* row = fx.row (juce::String::formatted ("z%02d_.wav", s));
            ASSERT_NE (row, nullptr) << s;
            EXPECT_EQ (row->files.size(), 2);
            EXPECT_EQ (row->totalChannels, 2);
        }
    }
}
