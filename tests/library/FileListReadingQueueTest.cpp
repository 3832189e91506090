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

namespace
{
/** How many threads of this process carry the name. */
int threadsNamed (const juce::String& name)
{
    int count = 0;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == name)
            ++count;

    return count;
}
} // namespace

// An idle reading thread still wakes twice a second: it runs only while there are files to read,
// and starts again for the next folder, a refresh or a file that changed.
TEST (FileListModel, TheReadingThreadRunsOnlyWhileFilesAreRead)
{
    const auto bytes = makeWav ({});
    ModelFixture fx;
    const auto dir = fx.files["Listed"];
    ASSERT_TRUE (dir.createDirectory());

    for (int i = 0; i < 12; ++i)
        dir.getChildFile (juce::String::formatted ("take%02d.wav", i)).replaceWithData (bytes.getData(), bytes.getSize());

    fx.makeModel();
    EXPECT_EQ (threadsNamed ("FilePopulate"), 0) << "nothing to read yet";

    fx.listAndWait (dir);
    ASSERT_EQ (fx.model->getNumItems(), 12);
    EXPECT_EQ (fx.row ("take11.wav")->first().numChannels, 1);
    EXPECT_EQ (threadsNamed ("FilePopulate"), 0) << "every file is read";

    // The thread starts again for a refresh and for a file that changed.
    fx.model->refresh();
    ASSERT_TRUE (fx.waitIdle());
    ASSERT_EQ (fx.model->getNumItems(), 12);
    EXPECT_EQ (fx.row ("take00.wav")->first().numChannels, 1);

    const auto stereo = makeWav ({ 2 });
    ASSERT_TRUE (dir.getChildFile ("take03.wav").replaceWithData (stereo.getData(), stereo.getSize()));
    fx.context->notificationCenter.notifyFilesChanged ({ dir.getChildFile ("take03.wav") });
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_EQ (fx.row ("take03.wav")->first().numChannels, 2) << "the changed file is read again";
    EXPECT_EQ (threadsNamed ("FilePopulate"), 0);
}
