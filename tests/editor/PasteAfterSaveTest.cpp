// The file clipboard after the program's own save: Save writes the recording anew (a new file under
// the same name), and a later paste takes what was saved. A file that another program put under a
// copied name is still refused. Checked with the peers: soxi for the length, sha256sum for the bytes.

#include "DocumentTestSupport.h"
#include "library/FileTransfer.h"

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;

namespace
{
juce::String sha256Of (const juce::File& file)
{
    const auto r = testing_support::runProgram ({ "sha256sum", file.getFullPathName() });
    return r.exitCode == 0 ? r.output.upToFirstOccurrenceOf (" ", false, false) : juce::String();
}

juce::String framesOf (const juce::File& file)
{
    return testing_support::runProgram ({ "soxi", "-s", file.getFullPathName() }).output.trim();
}

class PasteAfterSaveTest : public DocumentFixture
{
protected:
    PasteAfterSaveTest() { answerQuestionsFrom (answers, questions); }

    void copyToClipboard (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;

        for (const auto& f : files)
            paths.add (f.getFullPathName());

        context->clipboard.clear();
        context->clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
    }

    void paste (const juce::File& into)
    {
        pasteFromClipboard (context->clipboard, context->notificationCenter, into,
                            [this] (const juce::String& message) { pasteErrors.add (message); });
    }

    std::deque<int> answers;
    juce::StringArray questions, pasteErrors;
};
} // namespace

TEST_F (PasteAfterSaveTest, APasteAfterTheProgramsSaveTakesTheSavedRecording)
{
    std::mt19937 rng (47);
    const auto take = writeFile ("take.wav", randomAudio (2, 3 * 48000, rng));
    const auto other = writeFile ("other.wav", randomAudio (1, 48000, rng));
    const auto target = folder["B"];
    ASSERT_TRUE (target.createDirectory().wasOk());

    copyToClipboard ({ take });
    ASSERT_TRUE (document->loadFiles ({ take }).wasOk());
    ASSERT_TRUE (document->deleteRange ({ 0, 48000 }));
    ASSERT_TRUE (waitUntilIdle());

    auto result = std::make_shared<int> (-1);
    answers = { 1 };
    document->saveAsync ([result] (SaveResult r) { *result = (int) r; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000));
    ASSERT_EQ (*result, (int) SaveResult::savedOk) << errors.joinIntoString ("; ");
    ASSERT_EQ (framesOf (take), "96000");

    paste (target);
    EXPECT_TRUE (pasteErrors.isEmpty()) << pasteErrors.joinIntoString ("; ");
    EXPECT_EQ (framesOf (target.getChildFile ("take.wav")), "96000");
    EXPECT_EQ (sha256Of (target.getChildFile ("take.wav")), sha256Of (take));

    // Another program writes a new file under a copied name: that file is not the one copied.
    copyToClipboard ({ other });
    const auto replacement = folder["replacement.wav"];
    ASSERT_TRUE (writeWav (replacement, randomAudio (1, 4800, rng), 48000.0, {}).existsAsFile());
    ASSERT_EQ (std::rename (replacement.getFullPathName().toRawUTF8(), other.getFullPathName().toRawUTF8()), 0);

    paste (target);
    EXPECT_EQ (pasteErrors.joinIntoString ("; "), "The specified file name is invalid.");
    EXPECT_FALSE (target.getChildFile ("other.wav").exists());
}
