// The editor and names that are not valid UTF-8: such a file is never opened, a chooser's answer
// holding one is refused, and "Save as" proposes only a folder that exists.
#include "DocumentTestSupport.h"
#include "app/DiskName.h"
#include "support/RawNames.h"

using namespace document_test;
using namespace raw_names;
using SaveResult = juce::FileBasedDocument::SaveResult;

namespace
{
class NonUtf8DocumentFixture : public DocumentFixture
{
protected:
    NonUtf8DocumentFixture()
    {
        document->setQuestionBox ([this] (const juce::String& title, const juce::String& message,
                                          const juce::StringArray&, std::function<void (int)> onAnswer)
        {
            questions.add (title + " | " + message);
            juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });
        });

        document->setSaveAsChooser ([this] (const juce::File& initial, const juce::String&,
                                            std::function<void (const juce::File&)> onChosen)
        {
            proposed.add (initial);
            const auto chosen = chooserAnswer;
            juce::MessageManager::callAsync ([onChosen, chosen] { onChosen (chosen); });
        });
    }

    int runSaveAs()
    {
        auto result = std::make_shared<int> (-1);
        document->saveAsAsync ([result] (SaveResult r) { *result = (int) r; });
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
        return *result;
    }

    ScopedRawCleanup cleanup { folder.getFolder() };   // before the framework deletes the folder
    juce::StringArray questions;
    juce::Array<juce::File> proposed;
    juce::File chooserAnswer;
};
} // namespace

TEST_F (NonUtf8DocumentFixture, AFileOrChosenNameThatIsNotValidUtf8IsRefusedAndNothingIsWritten)
{
    const auto top = bytesOf (folder.getFolder());
    const auto take = writeFile ("take.wav", silence (1, 4800));
    ASSERT_TRUE (writeFile ("plain.wav", silence (1, 480)).existsAsFile());
    ASSERT_EQ (std::rename (bytesOf (folder["plain.wav"]).c_str(), (top + "/caf\xe9.wav").c_str()), 0);
    ASSERT_TRUE (writeFile ("caf\t.wav", silence (1, 960)).existsAsFile());
    ASSERT_TRUE (makeFolder (top + "/d\xe9"));
    const auto before = snapshot (top);

    // Opening it, by either text the program may hold for it: refused, and what is open stays open.
    ASSERT_TRUE (document->loadFiles ({ take }).wasOk());
    const auto escaped = juce::File::createFileWithoutCheckingPath (folder.getFolder().getFullPathName() + "/" + DiskName::fromBytes ("caf\xe9.wav"));
    const auto held = juce::File::createFileWithoutCheckingPath (heldAsText (top + "/caf\xe9.wav"));

    for (const auto& file : { escaped, held })
    {
        errors.clear();
        EXPECT_FALSE (document->loadFiles ({ file }).wasOk());
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].contains ("is not valid UTF-8")) << errors[0];
        EXPECT_EQ (document->getFiles(), juce::Array<juce::File> { take });
    }

    // A chooser's answer naming such a file or a file inside such a folder: refused, nothing written.
    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());

    const juce::Array<juce::File> answers {
        escaped, held,
        juce::File::createFileWithoutCheckingPath (heldAsText (top + "/d\xe9/new.wav")),
        juce::File::createFileWithoutCheckingPath (folder.getFolder().getFullPathName() + "/" + DiskName::fromBytes ("d\xe9") + "/new.wav"),
    };

    for (const auto& answer : answers)
    {
        errors.clear();
        chooserAnswer = answer;
        EXPECT_EQ (runSaveAs(), (int) SaveResult::userCancelledSave);
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].contains ("is not valid UTF-8")) << errors[0];
        EXPECT_TRUE (snapshot (top) == before);
        EXPECT_TRUE (document->hasChangedSinceSaved());
    }

    EXPECT_TRUE (questions.isEmpty()) << questions.joinIntoString ("\n");
}

TEST_F (NonUtf8DocumentFixture, SaveAsProposesAFolderThatExists)
{
    ASSERT_TRUE (folder["a/b"].createDirectory().wasOk());
    const auto take = writeFile ("a/b/take.wav", silence (1, 4800));
    ASSERT_TRUE (document->loadFiles ({ take }).wasOk());

    chooserAnswer = juce::File();
    EXPECT_EQ (runSaveAs(), (int) SaveResult::userCancelledSave);
    ASSERT_EQ (proposed.size(), 1);
    EXPECT_EQ (proposed[0], take);

    // The folder moved away meanwhile: the nearest folder still there, with the same name.
    ASSERT_TRUE (folder["a"].moveFileTo (folder["moved"]));
    EXPECT_EQ (runSaveAs(), (int) SaveResult::userCancelledSave);
    ASSERT_EQ (proposed.size(), 2);
    EXPECT_EQ (proposed[1], folder.getFolder().getChildFile ("take.wav"));
    EXPECT_TRUE (proposed[1].getParentDirectory().isDirectory());
}

// A recording opened through a link whose target's name is not valid UTF-8: a save in place writes
// the link's target, so it is refused with the one message, and nothing is written.
TEST_F (NonUtf8DocumentFixture, ASaveInPlaceThroughALinkToSuchANameIsRefused)
{
    const auto top = bytesOf (folder.getFolder());
    ASSERT_TRUE (writeFile ("plain.wav", silence (1, 4800)).existsAsFile());
    ASSERT_EQ (std::rename ((top + "/plain.wav").c_str(), (top + "/caf\xe9.wav").c_str()), 0);
    ASSERT_EQ (::symlink ("caf\xe9.wav", (top + "/linked.wav").c_str()), 0);
    const auto target = juce::File::createFileWithoutCheckingPath (folder.getFolder().getFullPathName() + "/" + DiskName::fromBytes ("caf\xe9.wav"));
    const auto before = snapshot (top);

    ASSERT_TRUE (document->loadFiles ({ folder["linked.wav"] }).wasOk());
    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    errors.clear();

    EXPECT_NE (saveAndWait (false), SaveResult::savedOk);
    ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n") << questions.joinIntoString ("\n");
    EXPECT_EQ (errors[0], DiskName::refusal (target));
    EXPECT_TRUE (snapshot (top) == before);
    EXPECT_TRUE (document->hasChangedSinceSaved());
}
