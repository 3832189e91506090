#include "DocumentTestSupport.h"
#include "editor/WaveTempFolder.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;

/*  The temporary folder is removed while edits are unsaved (a cleaner of the temporary-files folder,
    a user freeing space): the document still holds its temporary files open, and every save writes
    the edits; a new temporary file is made in the private folder made again. */
namespace
{
constexpr juce::int64 length = 96000;   // 2 s at 48 kHz

/** A recording made by sox: one file, or mono members of a set. */
juce::Array<juce::File> makeRecording (const juce::File& folder, const juce::StringArray& names, int channels)
{
    juce::Array<juce::File> files;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto file = folder.getChildFile (names[i]);
        const auto isOgg = file.hasFileExtension (".ogg");
        juce::StringArray command { "sox", "-n", "-r", "48000", "-c", juce::String (channels) };

        if (! isOgg)
            command.addArray ({ "-b", file.hasFileExtension (".wav") ? "24" : "16" });

        command.addArray ({ file.getFullPathName(), "synth", juce::String (length) + "s",
                            "sine", juce::String (220 * (i + 1)), "sine", "333", "vol", "0.5" });
        const auto made = testing_support::runProgram (command);
        EXPECT_EQ (made.exitCode, 0) << made.output;
        files.add (file);
    }

    return files;
}

/** Every channel of the files as floats: one file's channels, or one channel per member. */
Audio readFiles (juce::AudioFormatManager& manager, const juce::Array<juce::File>& files)
{
    Audio audio;

    for (auto& file : files)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));

        if (reader == nullptr)
            return {};

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            audio.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    }

    return audio;
}

class RemovedTempFolderFixture : public DocumentFixture
{
protected:
    RemovedTempFolderFixture()
    {
        if (const char* old = std::getenv ("TMPDIR"))
            previousTmp = old;

        ::setenv ("TMPDIR", tmp.getFolder().getFullPathName().toRawUTF8(), 1);
        answerQuestionsFrom (answers, questions);

        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            juce::MessageManager::callAsync ([onChosen, chosen = chooserAnswer] { onChosen (chosen); });
        });
    }

    ~RemovedTempFolderFixture() override
    {
        if (previousTmp.has_value())
            ::setenv ("TMPDIR", previousTmp->c_str(), 1);
        else
            ::unsetenv ("TMPDIR");
    }

    int runSave (std::function<void (WaveCutListDocument::SaveCallback)> operation)
    {
        auto result = std::make_shared<int> (-1);
        operation ([result] (SaveResult r) { *result = (int) r; });
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
        return *result;
    }

    /** A deletion, then a mute: the document then reads two temporary sources. */
    void editTwice (juce::int64 at)
    {
        ASSERT_TRUE (document->deleteRange ({ at, at + 4800 }));
        ASSERT_TRUE (waitUntilIdle());
        ASSERT_TRUE (document->mute ({ at + 9600, at + 19200 }));
        ASSERT_TRUE (waitUntilIdle());
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        ASSERT_TRUE (document->hasChangedSinceSaved());
    }

    void removeTheTemporaryFolder()
    {
        const auto user = WaveTempFolder::getUserFolder();
        ASSERT_TRUE (user.isDirectory());
        ASSERT_TRUE (user.deleteRecursively());
        ASSERT_FALSE (user.exists());
    }

    /** What the saved files hold is what the document held: sample for sample, or in length for a
        lossy format. */
    void expectSaved (const juce::Array<juce::File>& saved, const Audio& expected, bool lossless)
    {
        const auto audio = readFiles (context->formatManager, saved);
        ASSERT_EQ (audio.size(), expected.size());
        EXPECT_EQ (lengthOf (audio), lengthOf (expected));

        if (lossless)
        {
            EXPECT_EQ (maxDifference (audio, expected), 0.0);
        }

        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    }

    testing_support::TempFolder tmp;
    std::deque<int> answers;
    juce::StringArray questions;
    juce::File chooserAnswer;

private:
    std::optional<std::string> previousTmp;
};
} // namespace

TEST_F (RemovedTempFolderFixture, EverySaveWritesTheEditsOfEachFormatAfterTheFolderIsRemoved)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");

    const struct
    {
        const char* name;
        juce::StringArray files;
        int channels;
        bool lossless = true;
    } cases[] = {
        { "WAV", { "take.wav" }, 2 },
        { "AIFF", { "take.aiff" }, 2 },
        { "FLAC", { "take.flac" }, 2 },
        { "Ogg Vorbis", { "take.ogg" }, 2, false },
        { "multi-mono set", { "set_01.wav", "set_02.wav", "set_03.wav" }, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto in = folder[juce::String ("in ") + c.name];
        const auto out = folder[juce::String ("out ") + c.name];
        ASSERT_TRUE (in.createDirectory());
        ASSERT_TRUE (out.createDirectory());
        const auto files = makeRecording (in, c.files, c.channels);
        ASSERT_TRUE (document->loadFiles (files).wasOk());

        ASSERT_NO_FATAL_FAILURE (editTwice (1000));
        auto edited = documentAudio();
        ASSERT_NO_FATAL_FAILURE (removeTheTemporaryFolder());

        // Save as, into another folder.
        chooserAnswer = out.getChildFile (c.files[0]);
        juce::Array<juce::File> saved;
        for (auto& name : c.files)
            saved.add (out.getChildFile (name));

        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
        ASSERT_NO_FATAL_FAILURE (expectSaved (saved, edited, c.lossless));
        ASSERT_EQ (document->getFiles(), saved);

        // A later edit makes its new temporary file in a private folder made again.
        ASSERT_NO_FATAL_FAILURE (editTwice (0));
        juce::File tempFolder;
        ASSERT_TRUE (WaveTempFolder::getFolder (tempFolder).wasOk());
        EXPECT_GE (tempFolder.getNumberOfChildFiles (juce::File::findFiles), 1);
        struct stat info {};
        ASSERT_EQ (::stat (WaveTempFolder::getUserFolder().getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_EQ (info.st_mode & 0777, 0700u);

        // Removed again: a save in place, as a quit asks for it.
        edited = documentAudio();
        ASSERT_NO_FATAL_FAILURE (removeTheTemporaryFolder());
        answers = { 1 };
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::savedOk);
        ASSERT_NO_FATAL_FAILURE (expectSaved (saved, edited, c.lossless));
        EXPECT_FALSE (document->hasChangedSinceSaved());

        // The recording itself was never touched.
        EXPECT_EQ (lengthOf (readFiles (context->formatManager, files)), length);
        document->closeAsync (true, nullptr);
    }
}
