// The open recording follows the program's own renames and moves of its files and of the folders
// above them; a move by another program is not followed and a save asks before it replaces.
#include "DocumentTestSupport.h"

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;
using Moves = juce::Array<AppNotificationCenter::FilePair>;

namespace
{
class FollowFixture : public DocumentFixture
{
protected:
    FollowFixture()
    {
        answerQuestionsFrom (answers, questions);

        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            ++chooserCalls;
            juce::MessageManager::callAsync ([onChosen] { onChosen ({}); });
        });
    }

    /** Saves with "Save" answered; the save's result, -1 when it never came. */
    int save()
    {
        answers = { 1 };
        auto result = std::make_shared<int> (-1);
        document->saveAsync ([result] (SaveResult r) { *result = (int) r; });
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
        return *result;
    }

    /** Moves on disk as the program does, then tells the hub. */
    void moveAndTell (const Moves& moves)
    {
        for (const auto& [from, to] : moves)
            ASSERT_TRUE (from.moveFileTo (to)) << from.getFullPathName();

        context->notificationCenter.notifyFilesMoved (moves);
    }

    static juce::String framesOf (const juce::File& file)
    {
        return testing_support::runProgram ({ "soxi", "-s", file.getFullPathName() }).output.trim();
    }

    Audio fileAudio (const juce::Array<juce::File>& files, juce::int64 length)
    {
        return readCutList ({ { WaveSourceFile::create (context->formatManager, files, false), 0, length } });
    }

    std::deque<int> answers;
    juce::StringArray questions;
    int chooserCalls = 0;
};
} // namespace

TEST_F (FollowFixture, AChangedRecordingRenamedOrMovedWithItsFolderIsSavedUnderItsNewPath)
{
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    struct Case
    {
        const char* what;
        juce::StringArray names;       // the recording's files, below the test folder
        juce::StringArray movedFrom;   // the program's moves, in order
        juce::StringArray movedTo;
        juce::StringArray newNames;    // where the recording's files are then
        juce::String newTitle;
    };

    const Case cases[] {
        { "the file renamed", { "open/edit.wav" }, { "open/edit.wav" }, { "open/edit3.wav" }, { "open/edit3.wav" }, "edit3" },
        { "its folder renamed", { "open/edit.wav" }, { "open" }, { "edit2" }, { "edit2/edit.wav" }, "edit" },
        { "a folder two levels up renamed", { "day/open/edit.wav" }, { "day" }, { "day 1" }, { "day 1/open/edit.wav" }, "edit" },
        { "renamed twice in one notice", { "open/a.wav" }, { "open/a.wav", "open/t.wav" }, { "open/t.wav", "open/b.wav" }, { "open/b.wav" }, "b" },
        { "a set renamed member by member", { "open/Take_1.wav", "open/Take_2.wav" },
          { "open/Take_1.wav", "open/Take_2.wav" }, { "open/Song_1.wav", "open/Song_2.wav" },
          { "open/Song_1.wav", "open/Song_2.wav" }, "Song_" },
    };

    std::mt19937 rng (41);
    int round = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto top = folder[juce::String ("case ") + juce::String (++round)];
        const auto pathOf = [&top] (const juce::String& name) { return top.getChildFile (name); };
        juce::Array<juce::File> files, newFiles;

        for (const auto& name : c.names)
        {
            ASSERT_TRUE (pathOf (name).getParentDirectory().createDirectory().wasOk());
            files.add (writeWav (pathOf (name), randomAudio (c.names.size() == 1 ? 2 : 1, 1000, rng)));
        }

        for (const auto& name : c.newNames)
            newFiles.add (pathOf (name));

        ASSERT_TRUE (document->loadFiles (files).wasOk());
        ASSERT_TRUE (document->deleteRange ({ 0, 10 }));
        ASSERT_TRUE (waitUntilIdle());
        const auto edited = documentAudio();

        Moves moves;
        for (int i = 0; i < c.movedFrom.size(); ++i)
            moves.add ({ pathOf (c.movedFrom[i]), pathOf (c.movedTo[i]) });
        moveAndTell (moves);

        EXPECT_EQ (document->getFiles(), newFiles);
        EXPECT_EQ (document->getDocumentTitle(), c.newTitle);
        EXPECT_TRUE (document->hasChangedSinceSaved());
        EXPECT_TRUE (document->getReplacedFiles().isEmpty());

        questions.clear();
        EXPECT_EQ (save(), (int) SaveResult::savedOk);
        EXPECT_EQ (questions.size(), 1) << "only \"Save\" is asked: " << questions.joinIntoString ("; ");
        EXPECT_EQ (chooserCalls, 0);

        for (int i = 0; i < newFiles.size(); ++i)
        {
            EXPECT_EQ (framesOf (newFiles[i]), "990") << newFiles[i].getFullPathName();
            EXPECT_FALSE (files[i].exists()) << "written again under the old path: " << files[i].getFullPathName();
        }

        EXPECT_EQ (maxDifference (fileAudio (newFiles, 990), edited), 0.0);
        EXPECT_EQ (document->getFiles(), newFiles);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    }
}

// Not yet edited, the recording is read from its own files; its first edit copies them. Followed to
// the new name, it copies the recording, not another file of the same shape that came to the old name.
TEST_F (FollowFixture, AnUnchangedRecordingRenamedStaysOpenAndItsFirstEditReadsItUnderItsNewName)
{
    std::mt19937 rng (43);
    const auto a = writeFile ("a.wav", randomAudio (2, 1000, rng));
    const auto shown = fileAudio ({ a }, 1000);
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());

    const auto renamed = folder["renamed.wav"];
    moveAndTell ({ AppNotificationCenter::FilePair { a, renamed } });
    ASSERT_TRUE (document->isLoaded()) << "the program's own rename closed the recording";
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ renamed }));
    EXPECT_EQ (document->getDocumentTitle(), "renamed");

    // Another file of the same shape takes the old name.
    writeWav (a, randomAudio (2, 1000, rng));
    juce::MemoryBlock newcomer;
    ASSERT_TRUE (a.loadFileAsData (newcomer));

    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    ASSERT_TRUE (document->isWorkingOnTempCopy());
    Audio expected = shown;
    for (auto& channel : expected)
        channel.erase (channel.begin(), channel.begin() + 100);
    EXPECT_EQ (maxDifference (documentAudio(), expected), 0.0) << "the edit was made on another file";

    EXPECT_EQ (save(), (int) SaveResult::savedOk);
    EXPECT_EQ (maxDifference (fileAudio ({ renamed }, 900), expected), 0.0);
    juce::MemoryBlock after;
    ASSERT_TRUE (a.loadFileAsData (after));
    EXPECT_TRUE (after == newcomer) << "the file that came to the old name was changed";

    // Unchanged again: a rename back and then a deletion by the program closes it.
    moveAndTell ({ AppNotificationCenter::FilePair { renamed, folder["back.wav"] } });
    EXPECT_EQ (document->getDocumentTitle(), "back");
    ASSERT_TRUE (folder["back.wav"].deleteFile());
    context->notificationCenter.notifyFilesDeleted ({ folder["back.wav"] });
    EXPECT_FALSE (document->isLoaded());
}

// After a followed rename, another program puts another recording under the new name: the save asks
// as before, naming the file under its new name.
TEST_F (FollowFixture, AFollowedFileReplacedByAnotherProgramIsAskedAbout)
{
    std::mt19937 rng (47);
    const auto a = writeFile ("a.wav", randomAudio (2, 1000, rng));
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    ASSERT_TRUE (document->deleteRange ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());

    const auto b = folder["b.wav"];
    moveAndTell ({ AppNotificationCenter::FilePair { a, b } });
    ASSERT_TRUE (b.moveFileTo (folder["elsewhere.wav"]));
    writeWav (b, randomAudio (2, 3000, rng));
    juce::MemoryBlock other;
    ASSERT_TRUE (b.loadFileAsData (other));

    answers = { 1, 0 };
    auto result = std::make_shared<int> (-1);
    document->saveAsync ([result] (SaveResult r) { *result = (int) r; });
    testing_support::pumpUntil ([&] { return *result >= 0; }, 30000);
    EXPECT_EQ (*result, (int) SaveResult::userCancelledSave);
    ASSERT_EQ (questions.size(), 2);
    EXPECT_EQ (questions[1], "Confirm | \"b.wav\" is no longer the file that was opened. Do you want to replace it? | Replace,Cancel");
    juce::MemoryBlock after;
    ASSERT_TRUE (b.loadFileAsData (after));
    EXPECT_TRUE (after == other);
    EXPECT_FALSE (a.exists());
}
