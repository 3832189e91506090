/*
 * Tests how the document saves: in place, as new files through a chooser, when asked before
 * closing or loading, and around changes other programs make on disk. SaveFixture answers question
 * boxes from a queue and the save-as chooser with a set file, both on a later turn of the message
 * loop, and runSave pumps that loop until the save callback has run and the document is idle.
 * Results are checked with sox, soxi, ffmpeg, ffprobe and flac where a test requires them, against
 * raw bytes for files that must stay the same, and against the notices a hub listener hears. One
 * test runs its save in a child process under a file-size limit, and FileListSaveFixture puts the
 * program's file list model in front of the document.
 */
#include "DocumentTestSupport.h"
#include "app/FolderChild.h"
#include "audiofiles/WavAudioFormat.h"
#include "library/FileListModelImpl.h"
#include "support/OddNames.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;

namespace
{
/** Reads a whole file through the program's formats as 32-bit integers per channel. */
std::vector<std::vector<int>> readInts (juce::AudioFormatManager& manager, const juce::File& file)
{
    // Returns an empty vector when no registered format can read the file, so a missing file
    // compares unequal to any real one.
    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (file));
    if (reader == nullptr)
        return {};

    // One buffer per channel, sized to the whole file; the int casts below limit this to files
    // under 2^31 frames.
    std::vector<std::vector<int>> channels (reader->numChannels, std::vector<int> ((size_t) reader->lengthInSamples));
    std::vector<int*> dest;
    for (auto& c : channels)
        dest.push_back (c.data());

    // The final false asks the reader not to fill leftover destination channels with copies; with
    // one buffer per channel there are none.
    reader->read (dest.data(), (int) dest.size(), 0, (int) reader->lengthInSamples, false);
    return channels;
}

class SaveFixture : public DocumentFixture
{
protected:
    // Boxes are set on the document, so a fixture that makes a new document has to call setUpBoxes
    // again.
    SaveFixture() { setUpBoxes(); }

    /** The question boxes answer from the queue (none left: "Cancel"), the chooser with chooserAnswer. */
    void setUpBoxes()
    {
        answerQuestionsFrom (answers, questions);

        // Records the starting file name and filter, then answers on a later message-loop turn
        // rather than inside the call; an empty chooserAnswer acts as a cancelled chooser.
        document->setSaveAsChooser ([this] (const juce::File& initial, const juce::String& filter,
                                            std::function<void (const juce::File&)> onChosen)
        {
            chooserCalls.add (initial.getFileName() + " | " + filter);
            // Copied when the chooser is called, so changing chooserAnswer afterwards does not
            // change an answer already on its way.
            const auto chosen = chooserAnswer;
            juce::MessageManager::callAsync ([onChosen, chosen] { onChosen (chosen); });
        });
    }

    /** Runs a save operation and waits for its result; -1 when its callback never came. */
    int runSave (std::function<void (WaveCutListDocument::SaveCallback)> operation)
    {
        // Shared so that a callback arriving after runSave has given up still writes to live
        // memory.
        auto result = std::make_shared<int> (-1);
        operation ([result] (SaveResult r) { *result = (int) r; });
        // Needs both the callback and an idle document, so later checks never see a save still
        // finishing; after 30 s it returns whatever the result holds.
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
        return *result;
    }

    void edit (juce::Range<juce::int64> range)
    {
        // An ASSERT failing here only leaves this helper, as with any void helper in gtest; the
        // test itself goes on.
        ASSERT_TRUE (document->deleteRange (range));
        ASSERT_TRUE (waitUntilIdle());
    }

    // Question answers in order; in these tests 1 picks Save or Replace, 0 Cancel and 2 Discard
    // changes, as the results below bear out.
    std::deque<int> answers;
    juce::StringArray questions;
    juce::StringArray chooserCalls;
    juce::File chooserAnswer;
};

// Collects the files in created and changed notices separately, so a test can tell a new file from
// a rewritten one.
struct HubRecorder : AppNotificationCenter::NotificationListener
{
    void filesCreated (const juce::Array<juce::File>& f) override { created.addArray (f); }
    void filesChanged (const juce::Array<juce::File>& f) override { changed.addArray (f); }
    juce::Array<juce::File> created, changed;
};

TEST_F (SaveFixture, SaveAsAfterACutWritesTheRecordingOneSecondShorterWithItsMetadata)
{
    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    WAVORIUM_REQUIRE_PROGRAM ("sox");

    // A BWF at 8 kHz with bext, INFO and a cue point, written by the framework's stock writer.
    const double rate = 8000.0;
    std::mt19937 rng (11);
    // 62 seconds at 8 kHz, 496000 frames per channel.
    const auto audio = randomAudio (2, (juce::int64) (62 * rate), rng);
    const auto source = folder["source.wav"];
    {
        juce::StringPairArray metadata;
        metadata.set ("bwav description", "Interview");
        metadata.set ("bwav originator", "Wavorium test");
        metadata.set ("bwav time reference", "1728000000");
        metadata.set ("IART", "Someone");
        metadata.set ("ICMT", "A comment");
        metadata.set ("NumCuePoints", "1");
        metadata.set ("Cue0Identifier", "1");
        // 16000 frames is two seconds in, before the cut at 60 seconds, so the cue point keeps its
        // offset.
        metadata.set ("Cue0Offset", "16000");
        metadata.set ("Cue0BlockStart", "0");
        metadata.set ("Cue0ChunkStart", "0");
        metadata.set ("Cue0SampleOffset", "16000");

        auto stream = source.createOutputStream();
        juce::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.release(), rate, 2, 24, metadata, 0));
        std::vector<const float*> channels { audio[0].data(), audio[1].data() };
        writer->writeFromFloatArrays (channels.data(), 2, (int) lengthOf (audio));
    }
    // The source's bytes are kept to prove at the end that saving as a new file never writes to
    // the source.
    juce::MemoryBlock sourceBytes;
    ASSERT_TRUE (source.loadFileAsData (sourceBytes));

    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
    const auto sourceMetadata = document->getMetadataValues();
    ASSERT_EQ (sourceMetadata.getValue ("IART", {}), "Someone");
    ASSERT_EQ (sourceMetadata.getValue ("NumCuePoints", {}), "1");

    // Cuts frames [480000, 488000), the 61st second.
    ASSERT_TRUE (document->cut ({ (juce::int64) (60 * rate), (juce::int64) (61 * rate) }));
    ASSERT_TRUE (waitUntilIdle());

    HubRecorder hub;
    context->notificationCenter.addListener (&hub);
    chooserAnswer = folder["Saved.wav"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    context->notificationCenter.removeListener (&hub);

    // The chooser starts at the source's name and offers the writable extensions.
    EXPECT_EQ (chooserCalls, juce::StringArray ("source.wav | *.wav;*.aif;*.aiff;*.flac;*.ogg"));
    // A Save as to a new file is announced as created and not as changed.
    EXPECT_EQ (hub.created, juce::Array<juce::File> ({ chooserAnswer }));
    EXPECT_TRUE (hub.changed.isEmpty());
    EXPECT_EQ (document->getDocumentTitle(), "Saved");
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_TRUE (document->canUndo());   // a Save as to a new file keeps the history
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    // Exactly one second shorter, same format, as sox sees it.
    const auto samples = testing_support::runProgram ({ "soxi", "-s", chooserAnswer.getFullPathName() });
    // 61 * 8000 = 488000 frames.
    EXPECT_EQ (samples.output.trim(), juce::String (61 * 8000));
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-b", chooserAnswer.getFullPathName() }).output.trim(), "24");
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-c", chooserAnswer.getFullPathName() }).output.trim(), "2");
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-r", chooserAnswer.getFullPathName() }).output.trim(), "8000");

    // Sample-identical outside the cut, against sox's own trims of the source.
    const auto head = folder["head.wav"], tail = folder["tail.wav"], joined = folder["joined.wav"];
    // Sox's own trims around the same [480000, 488000) cut, joined, give the file the save should
    // match.
    ASSERT_EQ (testing_support::runProgram ({ "sox", source.getFullPathName(), head.getFullPathName(), "trim", "0", "480000s" }).exitCode, 0);
    ASSERT_EQ (testing_support::runProgram ({ "sox", source.getFullPathName(), tail.getFullPathName(), "trim", "488000s" }).exitCode, 0);
    ASSERT_EQ (testing_support::runProgram ({ "sox", head.getFullPathName(), tail.getFullPathName(), joined.getFullPathName() }).exitCode, 0);
    // Compared as scaled integers, so the 24-bit samples must match exactly.
    EXPECT_TRUE (readInts (context->formatManager, chooserAnswer) == readInts (context->formatManager, joined));

    // The metadata came along; the source is untouched.
    std::unique_ptr<juce::AudioFormatReader> saved (context->formatManager.createReaderFor (chooserAnswer));
    ASSERT_NE (saved, nullptr);
    // "(absent)" as the default makes a key missing from both files count as equal, while a key
    // missing from only one fails.
    for (auto key : { "bwav description", "bwav originator", "bwav time reference", "IART", "ICMT", "NumCuePoints", "Cue0Offset" })
        EXPECT_EQ (saved->metadataValues.getValue (key, "(absent)"), sourceMetadata.getValue (key, "(absent)")) << key;

    juce::MemoryBlock after;
    ASSERT_TRUE (source.loadFileAsData (after));
    EXPECT_TRUE (after == sourceBytes);
}

TEST_F (SaveFixture, SaveInPlaceReloadsAndClearsTheHistory)
{
    std::mt19937 rng (5);
    const auto file = writeFile ("a.wav", randomAudio (2, 4000, rng));
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    // Removes 1000 of the 4000 frames, leaving 3000.
    edit ({ 0, 1000 });

    HubRecorder hub;
    context->notificationCenter.addListener (&hub);
    answers = { 1 };
    // Cleared so that back() below is the last event of this save.
    listener.events.clear();
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    context->notificationCenter.removeListener (&hub);

    EXPECT_EQ (questions, juce::StringArray ("File has been changed | Do you want to save the changes to \"a\"? | Save,Cancel"));
    // A save in place is announced as changed, never as created.
    EXPECT_EQ (hub.changed, juce::Array<juce::File> ({ file }));
    EXPECT_TRUE (hub.created.isEmpty());
    // After a save in place the document is reloaded from what was written, so no history remains.
    EXPECT_FALSE (document->canUndo());
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    EXPECT_EQ (document->getDocumentTitle(), "a");
    EXPECT_EQ (document->getTotalLength(), 3000);
    // The last event is a reset, as a fresh load gives.
    EXPECT_EQ (listener.events.back().kind, Event::reset);
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", file.getFullPathName() }).output.trim(), "3000");

    // Unchanged: still asks, titled differently, and saves on "Save".
    questions.clear();
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (questions[0].startsWith ("Requested to save | "));
    // Both saves rendered, the second one even with nothing changed.
    EXPECT_EQ (counts->renders, 2);
}

TEST_F (SaveFixture, SaveIfNeededAsksOnlyAChangedDocument)
{
    const auto file = writeFile ("b.wav", silence (1, 1000));
    juce::MemoryBlock before;
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    ASSERT_TRUE (file.loadFileAsData (before));

    // An unchanged document saves without asking and reports savedOk.
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (questions.isEmpty());

    edit ({ 0, 10 });
    answers = { 0 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::userCancelledSave);
    EXPECT_EQ (questions[0], "File has been changed | Do you want to save the changes to \"b\"? | Save,Discard changes,Cancel");
    // Discard changes reports savedOk but writes nothing, as the render count shows.
    answers = { 2 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (document->hasChangedSinceSaved());   // discarding writes nothing and keeps the edits
    EXPECT_EQ (counts->renders, 0);

    // Loading on a changed document asks first; "Cancel" keeps the edits.
    answers = { 0 };
    auto loaded = std::make_shared<int> (-1);
    // Loading answers through its own callback: false when the question was cancelled.
    document->loadFilesAsync ({ file }, [loaded] (bool ok) { *loaded = ok ? 1 : 0; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return *loaded >= 0; }));
    EXPECT_EQ (*loaded, 0);
    // 1000 - 10: the edit survived the cancelled load.
    EXPECT_EQ (document->getTotalLength(), 990);

    // A failed render: the message, failedToWriteToFile, the document still changed, the file intact.
    WaveDocumentJobRunner::RenderOutcome failed;
    failed.result = "write failed";
    // The forced outcome stands in for the next render's result.
    forced->render.push_back (failed);
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::failedToWriteToFile);
    EXPECT_EQ (errors, juce::StringArray ("write failed"));
    EXPECT_TRUE (document->hasChangedSinceSaved());
    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before);

    // A cancelled render: no message.
    WaveDocumentJobRunner::RenderOutcome cancelled;
    cancelled.result = "canceled";
    cancelled.cancelled = true;
    forced->render.push_back (cancelled);
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveIfNeededAsync (cb); }), (int) SaveResult::userCancelledSave);
    // Still the one message from the failed render; the cancelled render added none.
    EXPECT_EQ (errors.size(), 1);

    // Closing a changed document asks too.
    answers = { 0 };
    // Cancel leaves the document loaded.
    EXPECT_EQ (runSave ([this] (auto cb) { document->closeAsync (false, cb); }), (int) SaveResult::userCancelledSave);
    EXPECT_TRUE (document->isLoaded());
    answers = { 2 };
    // Discard changes closes it and reports savedOk.
    EXPECT_EQ (runSave ([this] (auto cb) { document->closeAsync (false, cb); }), (int) SaveResult::savedOk);
    EXPECT_FALSE (document->isLoaded());
}

TEST_F (SaveFixture, MultiMonoSetSavedAsMixGivesEqualMembersByTheSuffixRule)
{
    std::mt19937 rng (9);
    const auto a = writeFile ("Take_TR01.wav", randomAudio (1, 2000, rng));
    const auto b = writeFile ("Take_TR02.wav", randomAudio (1, 2000, rng));
    ASSERT_TRUE (document->loadFiles ({ a, b }).wasOk());
    // The title is the members' shared name without their track numbers.
    EXPECT_EQ (document->getDocumentTitle(), "Take_TR");
    EXPECT_EQ (document->getSampleRateAndChannels().numChannels, 2);
    edit ({ 100, 200 });

    // The track number in the chosen name is replaced by each member's own, so Mix_TR05 gives
    // Mix_TR01 and Mix_TR02.
    EXPECT_EQ (document->makeSaveAsTargets (folder["Mix_TR05.wav"]),
               juce::Array<juce::File> ({ folder["Mix_TR01.wav"], folder["Mix_TR02.wav"] }));

    // A chosen name with no number gets "_" and two-digit member numbers, Mix_01 and Mix_02.
    chooserAnswer = folder["Mix.wav"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    // A set offers only WAV in the chooser.
    EXPECT_EQ (chooserCalls[0], "Take_TR01.wav | *.wav");
    for (auto name : { "Mix_01.wav", "Mix_02.wav" })
    {
        // 2000 - 100 = 1900 frames in each member.
        EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", folder[name].getFullPathName() }).output.trim(), "1900") << name;
        EXPECT_EQ (testing_support::runProgram ({ "soxi", "-c", folder[name].getFullPathName() }).output.trim(), "1") << name;
    }
    // The chosen name itself is never written, only the members.
    EXPECT_FALSE (folder["Mix.wav"].exists());
    EXPECT_EQ (document->getDocumentTitle(), "Mix_");
}

TEST_F (SaveFixture, AMultiMonoSetSavedInPlaceRewritesEveryMemberExactly)
{
    std::mt19937 rng (31);
    const auto left = randomAudio (1, 3000, rng), right = randomAudio (1, 3000, rng);
    const auto a = writeFile ("Take_TR01.wav", left);
    const auto b = writeFile ("Take_TR02.wav", right);
    ASSERT_TRUE (document->loadFiles ({ a, b }).wasOk());
    edit ({ 1000, 1500 });
    // Captured before the save to compare with what the reload gives.
    const auto edited = documentAudio();

    HubRecorder hub;
    context->notificationCenter.addListener (&hub);
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    context->notificationCenter.removeListener (&hub);

    // A save in place never asks the chooser.
    EXPECT_TRUE (chooserCalls.isEmpty());
    EXPECT_EQ (hub.changed, juce::Array<juce::File> ({ a, b }));
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ a, b }));
    EXPECT_EQ (document->getDocumentTitle(), "Take_TR");
    EXPECT_FALSE (document->canUndo());
    EXPECT_EQ (maxDifference (documentAudio(), edited), 0.0);

    // Each member is still a mono file of the set, channel by channel.
    EXPECT_EQ (maxDifference (readCutList ({ { WaveSourceFile::create (context->formatManager, { a }, false), 0, 2500 } }),
                              Audio { edited[0] }), 0.0);
    EXPECT_EQ (maxDifference (readCutList ({ { WaveSourceFile::create (context->formatManager, { b }, false), 0, 2500 } }),
                              Audio { edited[1] }), 0.0);

    juce::StringArray names;
    // "*.wav*" also catches any name with more after ".wav", so a leftover working file beside the
    // members would show up.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFolder(), false, "*.wav*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Take_TR01.wav", "Take_TR02.wav" }));
}

// Members of a set may differ in depth; a save writes every member at its own, so no member loses
// its low bits or grows.
TEST_F (SaveFixture, ASetOfMixedDepthsSavedInPlaceKeepsEveryMembersSamples)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    const auto a = folder["Take_1.wav"], b = folder["Take_2.wav"];
    // Half a second at 48 kHz of noise, one file at 16 bits and one at 24, so the set's members
    // differ in depth.
    for (auto [file, bits] : { std::pair { a, "16" }, std::pair { b, "24" } })
        ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-b", bits, file.getFullPathName(), "rate", "48000",
                                                  "synth", "0.05", "whitenoise", "vol", "0.5" }).exitCode, 0);

    // Read before the document opens them, as the samples to compare after the save.
    const auto opened = std::vector { readInts (context->formatManager, a), readInts (context->formatManager, b) };
    ASSERT_TRUE (document->loadFiles ({ a, b }).wasOk());
    edit ({ 0, 10 });

    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& file = i == 0 ? a : b;
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (testing_support::runProgram ({ "soxi", "-b", file.getFullPathName() }).output.trim(), i == 0 ? "16" : "24");

        auto expected = opened[i][0];
        // The edit removed the first 10 frames of each member.
        expected.erase (expected.begin(), expected.begin() + 10);
        const auto saved = readInts (context->formatManager, file);
        ASSERT_EQ (saved.size(), 1u);
        // Read as scaled integers, equality means no member lost low bits or gained changed ones.
        EXPECT_TRUE (saved[0] == expected);
    }
}

TEST_F (SaveFixture, ASaveInPlaceDoesNotDisturbAReaderPlayingTheOpenedFile)
{
    std::mt19937 rng (37);
    const auto audio = randomAudio (2, 8000, rng);
    const auto file = writeFile ("playing.wav", audio);
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());

    // A reader over its own sources of the loaded list, as the player keeps one, halfway through.
    auto own = WaveCutList::cloneWithOwnSources (document->getCutList(), context->formatManager);
    ASSERT_TRUE (own.has_value());
    auto reader = WaveCutListReader::create();
    reader->setCutList (*own);
    reader->setPosition (0);
    Audio played (2, std::vector<float> (8000));
    float* firstHalf[] = { played[0].data(), played[1].data() };
    // The first 4000 of 8000 frames are read before the save replaces the file.
    ASSERT_TRUE (reader->read (firstHalf, 2, 4000));

    edit ({ 0, 2000 });
    answers = { 1 };
    ASSERT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    // 8000 - 2000 frames after the reload.
    ASSERT_EQ (document->getTotalLength(), 6000);

    // The rest still plays the recording that was opened, not the one written in its place.
    float* secondHalf[] = { played[0].data() + 4000, played[1].data() + 4000 };
    ASSERT_TRUE (reader->read (secondHalf, 2, 4000));
    // Zero difference over all 8000 frames means the second half still came from the recording as
    // opened.
    EXPECT_EQ (maxDifference (played, audio), 0.0);
}

TEST_F (SaveFixture, UndoAfterASaveWorksOnTheSavedNameAndNeverOnTheOriginal)
{
    std::mt19937 rng (41);
    const auto audio = randomAudio (2, 5000, rng);
    const auto a = writeFile ("a.wav", audio);
    juce::MemoryBlock original;
    ASSERT_TRUE (a.loadFileAsData (original));
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    edit ({ 0, 1000 });

    // Save as a new file: the history stays, and undo now edits the new file's recording.
    chooserAnswer = folder["b.wav"];
    ASSERT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    ASSERT_TRUE (document->undo());
    EXPECT_TRUE (document->hasChangedSinceSaved());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);

    answers = { 1 };
    // Now saved in place, onto b.wav, which the document holds after the Save as.
    ASSERT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ folder["b.wav"] }));
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);

    // After the save in place the history starts afresh: nothing left to undo.
    EXPECT_FALSE (document->canUndo());
    EXPECT_FALSE (document->undo());
    EXPECT_FALSE (document->hasChangedSinceSaved());

    juce::MemoryBlock after;
    ASSERT_TRUE (a.loadFileAsData (after));
    // a.wav keeps its original bytes through all of this.
    EXPECT_TRUE (after == original);
}

TEST_F (SaveFixture, SavingAsOntoItsOwnSourceRewritesItFromTheTemporaryCopy)
{
    std::mt19937 rng (43);
    const auto audio = randomAudio (2, 6000, rng);
    // Written with time reference "1000", checked again after the save.
    const auto a = writeFile ("own.wav", audio, "1000");

    // Only the metadata changed: the document is still on its source when the save begins.
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    ASSERT_TRUE (document->getMetadata().setValue ("IART", "Someone"));
    // Only metadata changed, so no temporary copy exists yet when the save begins.
    ASSERT_FALSE (document->isWorkingOnTempCopy());

    chooserAnswer = a;
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    // Writing onto its own source makes the document take a temporary copy first, one in all.
    EXPECT_EQ (counts->tempCopies, 1);
    EXPECT_TRUE (questions.isEmpty());   // the chooser asked about the one target
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    EXPECT_EQ (document->getMetadata().getValue ("IART"), "Someone");
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "1000");
    EXPECT_FALSE (document->hasChangedSinceSaved());

    // And after a cut, the same again.
    edit ({ 0, 3000 });
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    Audio tail;
    for (auto& c : audio)
        tail.emplace_back (c.begin() + 3000, c.end());
    // The saved file holds frames 3000 to 6000 of the original.
    EXPECT_EQ (maxDifference (documentAudio(), tail), 0.0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
}

TEST_F (SaveFixture, SaveAsAsksBeforeReplacingTargetsTheChooserDidNotShow)
{
    const auto a = writeFile ("Take_1.wav", silence (1, 500));
    const auto b = writeFile ("Take_2.wav", silence (1, 500));
    ASSERT_TRUE (document->loadFiles ({ a, b }).wasOk());
    edit ({ 0, 10 });

    // "Mix_1.wav" was confirmed by the chooser; "Mix_2.wav" exists and was not.
    const auto other = writeFile ("Mix_2.wav", silence (1, 3));
    juce::MemoryBlock otherBytes;
    ASSERT_TRUE (other.loadFileAsData (otherBytes));
    // With members Take_1 and Take_2, choosing Mix_1.wav gives targets Mix_1.wav and Mix_2.wav.
    chooserAnswer = folder["Mix_1.wav"];
    // Cancels the replace question, so nothing at all is written.
    answers = { 0 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::userCancelledSave);
    EXPECT_EQ (questions, juce::StringArray ("Confirm | \"Mix_2.wav\" already exists. Do you want to replace it? | Replace,Cancel"));
    juce::MemoryBlock after;
    ASSERT_TRUE (other.loadFileAsData (after));
    EXPECT_TRUE (after == otherBytes);
    // Cancelling one target writes no other target either.
    EXPECT_FALSE (folder["Mix_1.wav"].exists());

    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    // 500 - 10 = 490 frames now in Mix_2.wav.
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", other.getFullPathName() }).output.trim(), "490");
}

TEST_F (SaveFixture, ASaveAsAnswerArrivingAfterAnEditOrALoadWritesNothing)
{
    // The desktop's chooser runs as another program: the window stays usable until it answers.
    std::function<void (const juce::File&)> pendingAnswer;
    // Keeps the answer instead of calling it, so the test decides what happens before the chooser
    // replies.
    document->setSaveAsChooser ([&pendingAnswer] (const juce::File&, const juce::String&,
                                                  std::function<void (const juce::File&)> onChosen)
    {
        pendingAnswer = std::move (onChosen);
    });

    const auto first = writeFile ("first.wav", silence (1, 500));
    const auto second = writeFile ("second.wav", silence (2, 700));
    const auto existing = writeFile ("existing.wav", silence (1, 3));   // confirmed by the chooser
    juce::MemoryBlock existingBytes;
    ASSERT_TRUE (existing.loadFileAsData (existingBytes));

    struct Case
    {
        const char* what;
        std::function<void()> meanwhile;
        juce::File target;
    };

    // Each case changes the document while the chooser is open; existing.wav stands for a file the
    // chooser already confirmed.
    const Case cases[] = {
        { "an edit", [this] { edit ({ 0, 10 }); }, folder["new.wav"] },
        { "an undo", [this] { ASSERT_TRUE (document->undo()); }, existing },
        { "a load", [&] { ASSERT_TRUE (document->loadFiles ({ second }).wasOk()); }, existing },
    };

    for (const auto& c : cases)
    {
        // Every case starts from the same loaded and edited state, so the Save as always has
        // something to save.
        ASSERT_TRUE (document->loadFiles ({ first }).wasOk());
        edit ({ 0, 20 });
        errors.clear();

        auto result = std::make_shared<int> (-1);
        // Reset so the next check proves this very save reached the chooser.
        pendingAnswer = nullptr;
        document->saveAsAsync ([result] (SaveResult r) { *result = (int) r; });
        ASSERT_TRUE (pendingAnswer != nullptr) << c.what;

        // The change comes before the answer, as when the user keeps working while the chooser is
        // open.
        c.meanwhile();
        pendingAnswer (c.target);
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);

        EXPECT_EQ (*result, (int) SaveResult::userCancelledSave) << c.what;
        EXPECT_FALSE (folder["new.wav"].exists()) << c.what;
        juce::MemoryBlock after;
        ASSERT_TRUE (existing.loadFileAsData (after));
        // Even a target the chooser confirmed must keep its bytes.
        EXPECT_TRUE (after == existingBytes) << c.what << ": the file the chooser confirmed is untouched";
        ASSERT_EQ (errors.size(), 1) << c.what;
        EXPECT_TRUE (errors[0].contains ("nothing was saved")) << errors[0];
    }

    // An answer for the document as it still is saves.
    ASSERT_TRUE (document->loadFiles ({ first }).wasOk());
    edit ({ 0, 20 });
    errors.clear();
    auto result = std::make_shared<int> (-1);
    document->saveAsAsync ([result] (SaveResult r) { *result = (int) r; });
    ASSERT_TRUE (pendingAnswer != nullptr);
    pendingAnswer (existing);
    testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
    EXPECT_EQ (*result, (int) SaveResult::savedOk);
    // 500 - 20 = 480 frames, written into the file the chooser confirmed.
    EXPECT_EQ (readInts (context->formatManager, existing)[0].size(), 480u);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
}

TEST_F (SaveFixture, ANameWithoutAWritableExtensionGetsWavAndIsAskedAbout)
{
    const auto file = writeFile ("c.wav", silence (2, 500));
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    edit ({ 0, 10 });

    // A name without a writable extension gets ".wav"; no question, as Export.wav does not exist
    // yet.
    chooserAnswer = folder["Export"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (folder["Export.wav"].existsAsFile());
    EXPECT_TRUE (questions.isEmpty());

    // Now "Export.wav" exists, and the chooser only confirmed "Export".
    edit ({ 0, 10 });
    answers = { 0 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::userCancelledSave);
    EXPECT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].startsWith ("Confirm | \"Export.wav\" already exists."));

    // A cancelled chooser changes nothing.
    chooserAnswer = juce::File();
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::userCancelledSave);
}

TEST_F (SaveFixture, ASetSavedUnderNamesBeginningWithATildeStaysInTheChosenFolder)
{
    testing_support::TempFolder outside;
    // Points the home folder at outside for the test, so snapshot() at the end shows anything
    // written there.
    odd_names::ScopedHome scope (outside.getFolder());

    std::mt19937 rng (5);
    const auto a = writeFile ("Take_TR01.wav", randomAudio (1, 1000, rng));
    const auto b = writeFile ("Take_TR02.wav", randomAudio (1, 1000, rng));
    ASSERT_TRUE (document->loadFiles ({ a, b }).wasOk());

    for (const auto& name : odd_names::names())
    {
        SCOPED_TRACE (name.toStdString());
        edit ({ 0, 10 });

        // A name without ".wav" gets it first; the members are named after the result.
        const auto chosen = folderChild (folder.getFolder(), name);
        // A name already ending in ".wav" is used as is; any other gets ".wav" added as a sibling
        // file.
        const auto withWav = name.endsWith (".wav") ? chosen : siblingFile (chosen, name + ".wav");
        // Targets are worked out before the save so they can be checked afterwards.
        const auto targets = document->makeSaveAsTargets (withWav);
        ASSERT_EQ (targets.size(), 2);

        chooserAnswer = chosen;
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);

        for (const auto& target : targets)
        {
            EXPECT_EQ (target.getParentDirectory(), folder.getFolder());
            // Each member's name begins with the chosen name without its extension.
            EXPECT_TRUE (target.getFileName().startsWith (withWav.getFileNameWithoutExtension())) << target.getFileName();
            EXPECT_EQ (testing_support::runProgram ({ "soxi", "-c", target.getFullPathName() }).output.trim(), "1");
        }
    }

    EXPECT_EQ (scope.snapshot(), "");
}

TEST_F (SaveFixture, A32BitIntegerSourceSavesThroughTheChooser)
{
    const auto file = folder["int32.wav"];
    {
        auto stream = file.createOutputStream();
        juce::mod::WavAudioFormat format;   // its second quality option writes 32-bit integers
        // Mono, 32 bits, with quality option index 1.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.release(), 48000.0, 1, 32, {}, 1));
        std::vector<float> samples (100, 0.25f);
        const float* channels[] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, 100);
    }
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    // The test is meaningful only if the source really is 32-bit integer.
    if (! document->getCutList().front().source->isInt32)
        GTEST_SKIP() << "the framework wrote a float file";

    // A 32-bit integer source cannot be saved in place, so Save goes through the chooser instead.
    EXPECT_FALSE (document->canSaveInPlace());
    edit ({ 0, 10 });
    chooserAnswer = folder["int32 copy.wav"];
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (chooserCalls.size(), 1);
    EXPECT_TRUE (chooserAnswer.existsAsFile());
    // Once saved as a new file, the document can be saved in place.
    EXPECT_TRUE (document->canSaveInPlace());
}

TEST_F (SaveFixture, AChangedDocumentWhoseFileWasDeletedWritesItAgainAsCreated)
{
    const auto file = writeFile ("gone.wav", silence (2, 500));
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    edit ({ 0, 10 });
    file.deleteFile();
    // The notice of deletion arrives, but a changed document stays loaded.
    context->notificationCenter.notifyFilesDeleted ({ file });
    ASSERT_TRUE (document->isLoaded());

    HubRecorder hub;
    context->notificationCenter.addListener (&hub);
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    context->notificationCenter.removeListener (&hub);
    // A file that no longer existed is announced as created when written again.
    EXPECT_EQ (hub.created, juce::Array<juce::File> ({ file }));
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (SaveFixture, SavingInPlaceAsksBeforeOverwritingAnotherRecordingMovedIntoItsPlace)
{
    std::mt19937 rng (17);
    const auto a = writeFile ("a.wav", randomAudio (2, 1000, rng));
    const auto b = writeFile ("b.wav", randomAudio (2, 1000, rng));
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    edit ({ 0, 10 });

    // Renamed by another program: the open recording to x.wav, and b.wav to the open name. The
    // program hears of other files only.
    ASSERT_TRUE (a.moveFileTo (folder["x.wav"]));
    ASSERT_TRUE (b.moveFileTo (a));
    juce::Array<AppNotificationCenter::FilePair> moves;
    // A notice about two unrelated files, so the program learns nothing about a.wav itself.
    moves.add ({ folder["c.wav"], folder["d.wav"] });
    context->notificationCenter.notifyFilesMoved (moves);
    ASSERT_TRUE (document->isLoaded());   // changed: stays open
    ASSERT_EQ (document->getFiles(), juce::Array<juce::File> ({ a }));

    juce::MemoryBlock other;
    ASSERT_TRUE (a.loadFileAsData (other));

    // Save, then Cancel at the question about the replaced file.
    answers = { 1, 0 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::userCancelledSave);
    ASSERT_EQ (questions.size(), 2);
    EXPECT_EQ (questions[1], "Confirm | \"a.wav\" is no longer the file that was opened. Do you want to replace it? | Replace,Cancel");
    // Nothing was rendered and a.wav still holds b's bytes.
    EXPECT_EQ (counts->renders, 0);
    EXPECT_TRUE (document->hasChangedSinceSaved());
    juce::MemoryBlock after;
    ASSERT_TRUE (a.loadFileAsData (after));
    EXPECT_TRUE (after == other);

    // Confirmed: written, and from then on the document's own file again.
    questions.clear();
    answers = { 1, 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (questions.size(), 2);
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", a.getFullPathName() }).output.trim(), "990");
    // Once written, a.wav counts as the document's own file again.
    EXPECT_TRUE (document->getReplacedFiles().isEmpty());

    // Unchanged, a move of another file into its place by another program closes it at the next
    // notice, like a move of its own file away.
    ASSERT_TRUE (a.moveFileTo (folder["y.wav"]));
    ASSERT_TRUE (folder["x.wav"].moveFileTo (a));
    context->notificationCenter.notifyFilesMoved (moves);
    EXPECT_FALSE (document->isLoaded());
}

// Another program recording again into the same file (truncated and rewritten in place, so the
// same file on disk) while an edit of the old take is open: saving in place asks before it
// replaces the new recording.
TEST_F (SaveFixture, SavingInPlaceAsksBeforeOverwritingARecordingWrittenAgainInItsPlace)
{
    std::mt19937 rng (23);
    const auto a = writeFile ("a.wav", randomAudio (2, 1000, rng));
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    edit ({ 0, 10 });

    // Inode number of a file, or 0 when stat fails.
    const auto inodeOf = [] (const juce::File& f)
    {
        struct stat info {};
        return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::uint64) info.st_ino : 0;
    };

    const auto inode = inodeOf (a);
    const auto newTake = folder["new take.wav"];
    writeFile ("new take.wav", randomAudio (2, 3000, rng));
    juce::MemoryBlock newer;
    ASSERT_TRUE (newTake.loadFileAsData (newer));

    {
        // FileOutputStream on an existing file starts at its end, so setPosition(0) and truncate
        // are needed to rewrite it in place.
        juce::FileOutputStream out (a);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (0));
        ASSERT_TRUE (out.truncate().wasOk());
        ASSERT_TRUE (out.write (newer.getData(), newer.getSize()));
    }

    // Same inode: the path never pointed to a new file, only its contents changed.
    ASSERT_EQ (inodeOf (a), inode);   // the same file, written again

    // Save, then Cancel at the replace question.
    answers = { 1, 0 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::userCancelledSave);
    ASSERT_EQ (questions.size(), 2);
    EXPECT_EQ (questions[1], "Confirm | \"a.wav\" is no longer the file that was opened. Do you want to replace it? | Replace,Cancel");
    EXPECT_EQ (counts->renders, 0);
    juce::MemoryBlock after;
    ASSERT_TRUE (a.loadFileAsData (after));
    EXPECT_TRUE (after == newer);
    // The new take's 3000 frames stay in a.wav.
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", a.getFullPathName() }).output.trim(), "3000");

    // Confirmed: the edit is written, and the document's own save does not count as a change.
    questions.clear();
    answers = { 1, 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    // 1000 - 10 = 990 frames after confirming.
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", a.getFullPathName() }).output.trim(), "990");
    // The document's own write must not mark the file as replaced.
    EXPECT_TRUE (document->getReplacedFiles().isEmpty());
}

TEST_F (SaveFixture, AnEditIsRefusedWhenAnotherFileTookTheRecordingsPlaceUnannounced)
{
    std::mt19937 rng (19);
    const auto a = writeFile ("a.wav", randomAudio (1, 1000, rng));
    // Same channel count and length as a.wav, so only the file's identity tells them apart.
    const auto b = writeFile ("b.wav", randomAudio (1, 1000, rng));   // the same shape: only its identity differs
    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    const auto shown = documentAudio();

    // Another program put b.wav in its place; the document still holds the recording it opened.
    ASSERT_TRUE (a.moveFileTo (folder["old.wav"]));
    ASSERT_TRUE (b.moveFileTo (a));

    // The call is accepted; the refusal comes when the background work finds the file is not the
    // one opened.
    ASSERT_TRUE (document->cut ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (errors, juce::StringArray (WaveCutListDocumentImpl::wrongTempCopyText())) << errors.joinIntoString ("; ");
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    // The refused cut leaves the document unchanged, unedited and still on its source.
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_EQ (document->getTotalLength(), 1000);
    EXPECT_EQ (maxDifference (documentAudio(), shown), 0.0);
}

TEST_F (SaveFixture, TheNoticesOfASaveComeAfterTheDocumentIsSavedAndBeforeTheCallback)
{
    // A hub listener older than the document hears of a save after the document has.
    struct Probe : AppNotificationCenter::NotificationListener
    {
        WaveCutListDocumentImpl* document = nullptr;
        std::shared_ptr<int> result;
        juce::StringArray seen;

        void note (const char* kind)
        {
            seen.add (juce::String (kind) + " title=" + document->getDocumentTitle()
                      + " changed=" + (document->hasChangedSinceSaved() ? "1" : "0")
                      + " undo=" + (document->canUndo() ? "1" : "0")
                      + " called=" + (*result >= 0 ? "1" : "0"));
        }

        void filesCreated (const juce::Array<juce::File>&) override { note ("created"); }
        void filesChanged (const juce::Array<juce::File>&) override { note ("changed"); }
    } probe;

    // Re-adding the document after the probe registers the probe first, which the comment above
    // calls older.
    context->notificationCenter.removeListener (document.get());
    context->notificationCenter.addListener (&probe);
    context->notificationCenter.addListener (document.get());
    probe.document = document.get();

    const auto file = writeFile ("a.wav", silence (2, 1000));
    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    edit ({ 0, 10 });

    // Like runSave, but shares the result with the probe so it can tell whether the callback ran
    // before each notice.
    auto run = [this, &probe] (std::function<void (WaveCutListDocument::SaveCallback)> operation)
    {
        probe.result = std::make_shared<int> (-1);
        auto result = probe.result;
        operation ([result] (SaveResult r) { *result = (int) r; });
        EXPECT_TRUE (testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000));
        return *result;
    };

    chooserAnswer = folder["b.wav"];
    EXPECT_EQ (run ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    answers = { 1 };
    EXPECT_EQ (run ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    context->notificationCenter.removeListener (&probe);

    // Each notice comes with the new title, the document marked saved and the callback not yet
    // run; after Save as undo is still possible, after a save in place it is not.
    EXPECT_EQ (probe.seen, juce::StringArray ({ "created title=b changed=0 undo=1 called=0",
                                                "changed title=b changed=0 undo=0 called=0" }));
}

TEST_F (SaveFixture, SavingInPlaceKeepsEachFormat)
{
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    const struct
    {
        const char* name;
        // Compared with the first four bytes read back, to show the saved file kept its container.
        const char* magic;     // the first four bytes of the saved file
        int bits;
        // nullptr skips the soxi checks for that case.
        const char* soxiType;
        // The lossy case skips the sample-exact comparison.
        bool lossless = true;
    } cases[] = {
        { "take.wav",  "RIFF", 24, "wav" },
        { "take.bwf",  "RIFF", 16, nullptr },
        { "take.aif",  "FORM", 16, "aiff" },
        { "take.aiff", "FORM", 24, "aiff" },
        { "take.flac", "fLaC", 24, "flac" },
        { "take.ogg",  "OggS", 16, nullptr, false },
        { "float/take.wav", "RIFF", 32, "wav" },
        { "eight/take.wav", "RIFF", 8, "wav" },
    };

    std::mt19937 rng (29);

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder[c.name];
        file.getParentDirectory().createDirectory();
        const auto audio = randomAudio (2, 4800, rng);
        {
            std::unique_ptr<juce::AudioFormat> format;
            const auto ext = file.getFileExtension();
            // The writer is picked by extension; every other extension, .bwf included, gets WAV.
            if (ext == ".aif" || ext == ".aiff")   format = std::make_unique<juce::AiffAudioFormat>();
            else if (ext == ".flac")               format = std::make_unique<juce::FlacAudioFormat>();
            else if (ext == ".ogg")                format = std::make_unique<juce::OggVorbisAudioFormat>();
            else                                   format = std::make_unique<juce::WavAudioFormat>();

            auto stream = file.createOutputStream();
            // 48 kHz stereo at the case's bit depth.
            std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.release(), 48000.0, 2, c.bits, {}, 0));
            ASSERT_NE (writer, nullptr);
            const float* channels[] = { audio[0].data(), audio[1].data() };
            ASSERT_TRUE (writer->writeFromFloatArrays (channels, 2, 4800));
        }

        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
        EXPECT_EQ (document->getDocumentTitle(), "take");
        EXPECT_TRUE (document->canSaveInPlace());
        edit ({ 0, 100 });
        const auto edited = documentAudio();

        answers = { 1 };
        chooserCalls.clear();
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
        EXPECT_TRUE (chooserCalls.isEmpty());
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        errors.clear();

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), c.magic);
        // 4800 - 100 = 4700 frames after the reload.
        EXPECT_EQ (document->getTotalLength(), 4700);   // reloaded from what was written
        EXPECT_TRUE (document->canSaveInPlace());

        // What was written is exactly what the document held.
        if (c.lossless)
            EXPECT_EQ (maxDifference (documentAudio(), edited), 0.0);

        if (c.soxiType != nullptr)
        {
            // Standard output only: sox warns about the float header, whose fmt chunk has no extension.
            auto soxi = [&file] (const char* option)
            {
                const auto out = testing_support::runProgramForStdout ({ "soxi", option, file.getFullPathName() });
                return juce::String::fromUTF8 ((const char*) out.getData(), (int) out.getSize()).trim();
            };
            EXPECT_EQ (soxi ("-t"), c.soxiType);
            EXPECT_EQ (soxi ("-b"), juce::String (c.bits));
            EXPECT_EQ (soxi ("-s"), "4700");
        }
    }
}

TEST_F (SaveFixture, ASetWhoseNamesDoNotParseIsTitledAndSavedWithNumberedSuffixes)
{
    const auto left = writeFile ("left.wav", silence (1, 700));
    const auto right = writeFile ("right.wav", silence (1, 700));
    ASSERT_TRUE (document->loadFiles ({ left, right }).wasOk());
    // Names with no shared numbered part give the first file's name as the title.
    EXPECT_EQ (document->getDocumentTitle(), "left");
    EXPECT_EQ (document->getSampleRateAndChannels().numChannels, 2);
    edit ({ 0, 100 });

    // "Mix" without a number or extension gives Mix_01.wav and Mix_02.wav.
    chooserAnswer = folder["Mix"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (chooserCalls, juce::StringArray ("left.wav | *.wav"));
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ folder["Mix_01.wav"], folder["Mix_02.wav"] }));
    EXPECT_EQ (document->getDocumentTitle(), "Mix_");
    // Neither the chosen name nor that name with ".wav" is written.
    EXPECT_FALSE (folder["Mix"].exists());
    EXPECT_FALSE (folder["Mix.wav"].exists());
    for (auto name : { "Mix_01.wav", "Mix_02.wav" })
        EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", folder[name].getFullPathName() }).output.trim(), "600") << name;
}

/** The program's file list model over the test folder, made before the document as at start-up. */
class FileListSaveFixture : public SaveFixture
{
protected:
    FileListSaveFixture()
    {
        // The first document is dropped so the model can exist before the new one, as at start-up.
        document->removeListener (&listener);
        document.reset();
        model = std::make_unique<FileListModelImpl> (context.get());
        makeDocument();
        // The new document has no boxes yet.
        setUpBoxes();
        model->setFolder (folder.getFolder());
        EXPECT_TRUE (waitForList());
    }

    bool waitForList()
    {
        return testing_support::pumpUntil ([this] { return model->isIdle(); }, 20000);
    }

    int rowIndex (const juce::String& name) const
    {
        for (int i = 0; i < model->getNumItems(); ++i)
            if (model->getItem (i)->name == name)
                return i;

        return -1;
    }

    /** The length the file list shows for a row, in frames at 48 kHz; -1 without the row. */
    juce::int64 listedFrames (const juce::String& name) const
    {
        const auto index = rowIndex (name);
        // Seconds times 48000, rounded; e.g. 0.05 s gives 2400.
        return index < 0 ? -1 : juce::roundToInt (model->getItem (index)->first().lengthSeconds * 48000.0);
    }

    // A one-row selection for the named row, in the form deleteItems and prepareRename take.
    juce::SparseSet<int> rowsNamed (const juce::String& name) const
    {
        juce::SparseSet<int> rows;
        rows.addRange ({ rowIndex (name), rowIndex (name) + 1 });
        return rows;
    }

    std::unique_ptr<FileListModelImpl> model;
};

TEST_F (FileListSaveFixture, SavesReachTheFileListThroughTheHub)
{
    std::mt19937 rng (23);
    const auto a = writeFile ("a.wav", randomAudio (2, 4800, rng));
    // The list is refreshed so the new file has a row before the document opens it.
    model->refresh();
    ASSERT_TRUE (waitForList());
    ASSERT_EQ (listedFrames ("a.wav"), 4800);

    ASSERT_TRUE (document->loadFiles ({ a }).wasOk());
    edit ({ 0, 2400 });
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    ASSERT_TRUE (waitForList());
    // The list picked up the shorter file through the hub, with no refresh by the test.
    EXPECT_EQ (listedFrames ("a.wav"), 2400);
    EXPECT_FALSE (document->canUndo());

    edit ({ 0, 1200 });
    chooserAnswer = folder["b.wav"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    ASSERT_TRUE (waitForList());
    EXPECT_EQ (listedFrames ("b.wav"), 1200);
    // Save as writes a new file and leaves a.wav's row as it was.
    EXPECT_EQ (listedFrames ("a.wav"), 2400);
    // The history stays after Save as to a new file.
    EXPECT_TRUE (document->canUndo());
}

// Deleting closes an unchanged document only; a rename in the file list is followed, changed or not.
TEST_F (FileListSaveFixture, DeletingInTheFileListClosesOnlyAnUnchangedDocumentARenameIsFollowed)
{
    const struct
    {
        const char* what;
        bool rename;
        bool changed;
    } cases[] = {
        { "deleted, unchanged", false, false },
        { "deleted, changed", false, true },
        { "renamed, unchanged", true, false },
        { "renamed, changed", true, true },
    };

    int n = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new name for each case so rows from earlier cases never match.
        const auto name = "take" + juce::String (++n) + ".wav";
        const auto file = writeFile (name, silence (2, 1000));
        model->refresh();
        ASSERT_TRUE (waitForList());
        ASSERT_GE (rowIndex (name), 0);

        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
        if (c.changed)
            edit ({ 0, 10 });

        if (c.rename)
            ASSERT_TRUE (model->commitRename (model->prepareRename (rowsNamed (name), "moved ", "", "")));
        else
            ASSERT_TRUE (model->deleteItems (rowsNamed (name), false));

        ASSERT_FALSE (file.exists());
        // Only a deleted, unchanged document closes.
        EXPECT_EQ (document->isLoaded(), c.changed || c.rename);

        if (! document->isLoaded())
        {
            EXPECT_EQ (document->getDocumentTitle(), "untitled");
            continue;
        }

        // A renamed document follows its file to the new name.
        const auto savedName = c.rename ? "moved " + name : name;
        EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ folder[savedName] }));

        if (! c.changed)
            continue;

        // A later save in place writes the file under its name now: again, as a new file, when it
        // was deleted.
        answers = { 1 };
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
        ASSERT_TRUE (waitForList());
        EXPECT_EQ (listedFrames (savedName), 990);
        EXPECT_FALSE (document->hasChangedSinceSaved());
        // A deleted file is written again under its name; a renamed one leaves the old name empty.
        EXPECT_EQ (file.exists(), ! c.rename);
    }
}
} // namespace

// A save in place that runs into the file-size limit (a full disk, as far as the program can tell)
// leaves the document changed and the recording exactly as it was. The save runs in a child
// process, which sets the limit for itself and checks the document through the program's own
// job runner.
TEST_F (SaveFixture, ASaveInPlaceUnderAFileSizeLimitKeepsTheOriginalAndTheEdits)
{
    std::mt19937 rng (13);
    // Two seconds of stereo at 48 kHz, large enough that half its size cuts the new file off
    // partway.
    const auto file = writeFile ("take.wav", randomAudio (2, 96000, rng));
    juce::MemoryBlock before;
    ASSERT_TRUE (file.loadFileAsData (before));

    // The child test reads the file's path from the environment variable given here.
    testing_support::runChildTest ("DocumentSaveChild.DISABLED_SaveInPlaceUnderAFileSizeLimit",
                                   { "WAVORIUM_DOCUMENT_CHILD_FILE=" + file.getFullPathName() });

    juce::MemoryBlock after;
    ASSERT_TRUE (file.loadFileAsData (after));
    EXPECT_TRUE (after == before);

    // Nothing half-written is left beside it.
    juce::StringArray names;
    // settings.xml is left out of the comparison; every other file counts.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFolder(), false, "*", juce::File::findFiles))
        if (entry.getFile().getFileName() != "settings.xml")
            names.add (entry.getFile().getFileName());
    EXPECT_EQ (names, juce::StringArray ("take.wav"));
}

// The DISABLED_ prefix keeps it out of ordinary runs; the parent test starts it in its own
// process.
TEST (DocumentSaveChild, DISABLED_SaveInPlaceUnderAFileSizeLimit)
{
    const juce::File file (juce::SystemStats::getEnvironmentVariable ("WAVORIUM_DOCUMENT_CHILD_FILE", {}));
    ASSERT_TRUE (file.existsAsFile());

    testing_support::TempFolder settingsFolder;
    AppContext context (settingsFolder["settings.xml"], AppContext::makeSettingsOptions(), 16);
    AppContext::registerAudioFormats (context.formatManager);

    // The program's own job runner; only the boxes are the test's.
    WaveCutListDocumentImpl document (&context);

    // As the program quits: the jobs' dialogs and workers go before the document, on every way out.
    const juce::ScopeGuard endJobs { [] { AsyncProgressDialog::cancelAndWaitForAll(); } };
    juce::StringArray errors, questions;
    document.setErrorBox ([&] (const juce::String& message) { errors.add (message); });
    document.setQuestionBox ([&] (const juce::String& title, const juce::String&, const juce::StringArray& buttons,
                                  std::function<void (int)> onAnswer)
    {
        questions.add (title + " | " + buttons.joinIntoString (","));
        // Always answers Save.
        juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });
    });

    ASSERT_TRUE (document.loadFiles ({ file }).wasOk());
    ASSERT_TRUE (document.deleteRange ({ 0, 1000 }));
    // 96000 - 1000 = 95000 frames once the delete has finished.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! document.isBusy() && document.getTotalLength() == 95000; }, 30000));
    ASSERT_TRUE (document.isWorkingOnTempCopy());
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    // Half the original's size: the new file cannot be completed.
    ::signal (SIGXFSZ, SIG_IGN);
    const auto limit = (rlim_t) (file.getSize() / 2);
    rlimit rl { limit, limit };
    // From here on every file this process writes is limited, the new file of the save among them.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    // The quit request's way: asked because changed, answered "Save".
    auto result = std::make_shared<int> (-1);
    // saveIfNeededAsync asks first because the document is changed.
    document.saveIfNeededAsync ([result] (SaveResult r) { *result = (int) r; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return *result >= 0 && ! document.isBusy(); }, 30000));

    EXPECT_EQ (*result, (int) SaveResult::failedToWriteToFile);
    EXPECT_EQ (questions, juce::StringArray ("File has been changed | Save,Discard changes,Cancel"));
    EXPECT_EQ (errors, juce::StringArray ("write failed"));
    EXPECT_TRUE (document.hasChangedSinceSaved());
    EXPECT_TRUE (document.isLoaded());
    EXPECT_TRUE (document.canUndo());
    // Both the edit and the original file survive the failed save.
    EXPECT_EQ (document.getTotalLength(), 95000);
    EXPECT_EQ (document.getFiles(), juce::Array<juce::File> ({ file }));
}

namespace
{
// Writes the lowest bytes bytes of value, most significant first; e.g. 0x0102 with bytes 2 writes
// 0x01 then 0x02.
void putBigEndian (juce::MemoryOutputStream& out, juce::uint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

/** An AIFF-C file of 32-bit float samples at 48 kHz, one channel, as float recorders write them. */
void writeFloatAifc (const juce::File& file, const std::vector<float>& samples)
{
    // The body is everything after the FORM chunk's size field, whose length goes into that field.
    juce::MemoryOutputStream body;
    body.write ("AIFC", 4);
    body.write ("FVER", 4);
    putBigEndian (body, 4, 4);
    putBigEndian (body, 0xA2805140, 4);
    body.write ("COMM", 4);
    // 36 = 2 (channels) + 4 (frames) + 2 (bits) + 10 (rate) + 4 (type) + 1 + 12 + 1 (length byte,
    // name, pad).
    putBigEndian (body, 36, 4);
    putBigEndian (body, 1, 2);
    putBigEndian (body, (juce::uint32) samples.size(), 4);
    putBigEndian (body, 32, 2);
    const unsigned char rate48k[] = { 0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0 };   // 80-bit extended
    body.write (rate48k, sizeof (rate48k));
    body.write ("fl32", 4);
    // A counted string: its length first, then a pad byte since 1 + 12 is odd.
    body.writeByte (12);
    body.write ("32-bit float", 12);
    body.writeByte (0);
    body.write ("SSND", 4);
    // 8 bytes of offset and block size, then 4 per sample.
    putBigEndian (body, (juce::uint32) (8 + 4 * samples.size()), 4);
    putBigEndian (body, 0, 4);
    putBigEndian (body, 0, 4);

    for (auto sample : samples)
    {
        juce::uint32 bits;
        // The float's bits as they are, so values above full scale reach the file unchanged.
        memcpy (&bits, &sample, 4);
        putBigEndian (body, bits, 4);
    }

    juce::MemoryOutputStream whole;
    whole.write ("FORM", 4);
    putBigEndian (whole, (juce::uint32) body.getDataSize(), 4);
    whole << body.getMemoryBlock();
    // The whole file is written at once, replacing any file already there.
    ASSERT_TRUE (file.replaceWithData (whole.getData(), whole.getDataSize()));
}
} // namespace

// The AIFF writer offers 8 to 24 bits: a deeper AIFF recording, float or integer, would lose its
// overs or its low bits in a save in place, so "Save" asks for a new file instead, as for a 32-bit
// integer WAV file.
TEST_F (SaveFixture, A32BitAiffOrFlacSavesThroughTheChooserAndKeepsTheOriginal)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("flac");

    // Float with overs above full scale, written here; 32-bit integer, written by sox.
    std::vector<float> overs (1000);
    for (size_t i = 0; i < overs.size(); ++i)
        overs[i] = i % 2 == 0 ? 1.5f : -0.123456789f;

    writeFloatAifc (folder["float.aif"], overs);
    // 0.02 s of sine at 48 kHz, stored as 32-bit signed integers.
    ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-b", "32", "-e", "signed-integer",
                                              folder["int32.aiff"].getFullPathName(), "rate", "48000",
                                              "synth", "0.02", "sine", "441", "vol", "0.7" }).exitCode, 0);

    // The framework's FLAC writer stops at 24 bits; the flac program writes 32.
    ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-b", "32", "-e", "signed-integer",
                                              folder["int32 source.wav"].getFullPathName(), "rate", "48000",
                                              "synth", "0.02", "sine", "441", "vol", "0.7" }).exitCode, 0);
    ASSERT_EQ (testing_support::runProgram ({ "flac", "-s", "--no-padding", "-o", folder["int32.flac"].getFullPathName(),
                                              folder["int32 source.wav"].getFullPathName() }).exitCode, 0);

    for (auto* name : { "float.aif", "int32.aiff", "int32.flac" })
    {
        SCOPED_TRACE (name);
        const auto file = folder[name];
        juce::MemoryBlock original;
        ASSERT_TRUE (file.loadFileAsData (original));

        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
        // Each of the three files opens at 32 bits.
        EXPECT_EQ (document->getCutList().front().source->reader->bitsPerSample, 32u);
        // A 32-bit AIFF or FLAC cannot be saved in place, so Save goes through the chooser.
        EXPECT_FALSE (document->canSaveInPlace());
        const auto opened = documentAudio();
        edit ({ 0, 10 });

        const auto copy = folder[file.getFileNameWithoutExtension() + " copy.wav"];
        chooserAnswer = copy;
        chooserCalls.clear();
        answers = { 1 };
        // Save with no in-place option takes the chooser's file and writes a WAV copy.
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
        EXPECT_EQ (chooserCalls.size(), 1);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        // The original keeps its bytes exactly.
        EXPECT_TRUE (after == original);

        // The new file holds every sample the recording held after the cut, overs included.
        ASSERT_TRUE (document->loadFiles ({ copy }).wasOk());
        auto expected = opened;
        for (auto& channel : expected)
            channel.erase (channel.begin(), channel.begin() + 10);
        // Exact equality also holds for the overs, so they were not clipped.
        EXPECT_EQ (maxDifference (documentAudio(), expected), 0.0);
    }
}

// An Ogg Vorbis recording is encoded again when it is saved, in place or as a new file; it keeps
// the bit rate it had rather than falling to the lowest quality the encoder offers.
TEST_F (SaveFixture, AnOggVorbisRecordingSavedInPlaceKeepsItsBitRate)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    const auto bitRate = [] (const juce::File& file)
    {
        // The file's bit rate as ffprobe reports it, as a number.
        return testing_support::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "format=bit_rate",
                                              "-of", "default=nw=1:nk=1", file.getFullPathName() })
            .output.trim().getDoubleValue();
    };

    // Two encoder qualities, so keeping the rate is tested at more than one level.
    for (auto* quality : { "3", "8" })
    {
        SCOPED_TRACE (quality);
        const auto file = folder["take q" + juce::String (quality) + ".ogg"];
        ASSERT_EQ (testing_support::runProgram ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "anoisesrc=d=2:c=pink:r=48000:a=0.3:seed=7", "-ac", "2", "-c:a", "libvorbis",
                                                  "-q:a", quality, file.getFullPathName() })
                       .exitCode, 0);
        const auto original = bitRate (file);
        // Both qualities must be well above the lowest rate for the check below to mean anything.
        ASSERT_GT (original, 90000.0);

        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
        edit ({ 0, 100 });
        answers = { 1 };
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        // At least 80 percent of the original rate, after a save in place.
        EXPECT_GE (bitRate (file), 0.8 * original);

        chooserAnswer = folder["copy q" + juce::String (quality) + ".ogg"];
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
        // And after a Save as to a new Ogg Vorbis file.
        EXPECT_GE (bitRate (chooserAnswer), 0.8 * original);
    }
}

// The framework's Ogg Vorbis reader and writer know eight comment names; an Ogg Vorbis recording
// saved in place or as a new Ogg Vorbis file keeps every comment, repeated names and any value too.
TEST_F (SaveFixture, AnOggVorbisRecordingKeepsEveryCommentWhenSaved)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    const auto file = folder["take.ogg"];
    juce::StringArray command { "sox", "-n", "-r", "48000", "-c", "2" };

    // Repeated names, a newline in a value and "=" inside a value are all included.
    for (auto* comment : { "TITLE=Dawn chorus", "ARTIST=Field team", "ARTIST=Second recordist", "ALBUM=Marsh",
                           "DATE=2026-05-01", "GENRE=Field recording", "LOCATION=52.1 N, 5.3 E", "RECORDIST=A. Vogel",
                           "COPYRIGHT=(c) 2026", "DESCRIPTION=Wind from the west\nrain later", "NOTE=a=b" })
        command.addArray ({ "--add-comment", comment });

    command.addArray ({ file.getFullPathName(), "synth", "1", "sine", "440", "sine", "660", "vol", "0.5" });
    const auto made = testing_support::runProgram (command);
    ASSERT_EQ (made.exitCode, 0) << made.output;

    const auto comments = [] (const juce::File& f)
    {
        // The stream's tags as JSON, compared as text.
        return testing_support::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream_tags", "-of", "json",
                                              f.getFullPathName() }).output.trim();
    };

    const auto original = comments (file);

    // ffprobe joins the two ARTIST values with ";" and shows DESCRIPTION under "comment".
    for (auto* expected : { "\"ARTIST\": \"Field team;Second recordist\"", "\"LOCATION\": \"52.1 N, 5.3 E\"",
                            "\"RECORDIST\": \"A. Vogel\"", "\"COPYRIGHT\": \"(c) 2026\"",
                            "\"comment\": \"Wind from the west\\nrain later\"", "\"NOTE\": \"a=b\"" })
        ASSERT_TRUE (original.contains (expected)) << expected << "\n" << original;

    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    edit ({ 0, 100 });
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    // Identical ffprobe output means every comment came through.
    EXPECT_EQ (comments (file), original);

    chooserAnswer = folder["copy.ogg"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (comments (chooserAnswer), original);
}

// Vorbis orders 3, 5, 6, 7 and 8 channels apart from WAV (5.1: L C R Ls Rs LFE against L R C LFE Ls Rs).
// A tone per channel: a WAV saved as Ogg Vorbis has each tone where ffmpeg's decoder (which turns the
// Vorbis order into the WAV order) finds it, and reads back with each tone on its own channel, as does
// an Ogg Vorbis file that ffmpeg's encoder made of the WAV.
TEST_F (SaveFixture, OggVorbisKeepsEachChannelOnItsLoudspeaker)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");

    constexpr int rate = 48000, frames = 24000;
    // Tones 200 Hz apart: channel 0 at 300 Hz, channel 5 at 1300 Hz.
    const auto toneOf = [] (int channel) { return 300.0 + 200.0 * channel; };

    // The channel whose tone is the loudest in the samples (Goertzel at each channel's tone).
    const auto loudestTone = [&] (const float* samples, int numFrames, int stride, int numChannels)
    {
        int best = -1;
        double bestPower = 0.0;

        for (int k = 0; k < numChannels; ++k)
        {
            const auto w = juce::MathConstants<double>::twoPi * toneOf (k) / rate;
            double s1 = 0.0, s2 = 0.0;

            for (int i = 0; i < numFrames; ++i)
            {
                // Goertzel recurrence: s0 = x + 2 cos(w) s1 - s2 over every frame read.
                const auto s0 = samples[(size_t) i * (size_t) stride] + 2.0 * std::cos (w) * s1 - s2;
                s2 = s1;
                s1 = s0;
            }

            // Power at the tone from the last two states of the recurrence.
            const auto power = s1 * s1 + s2 * s2 - 2.0 * std::cos (w) * s1 * s2;

            if (power > bestPower)
            {
                bestPower = power;
                best = k;
            }
        }

        return best;
    };

    // Loads the file into the document and lists, for each channel, the index of its loudest tone;
    // "0 1 2" means each tone sits on its own channel.
    const auto programChannels = [&] (const juce::File& f, int numChannels)
    {
        juce::StringArray found;
        EXPECT_TRUE (document->loadFiles ({ f }).wasOk()) << f.getFileName();
        const auto audio = documentAudio();

        for (int c = 0; c < numChannels && c < (int) audio.size(); ++c)
            found.add (juce::String (loudestTone (audio[(size_t) c].data(), juce::jmin (frames, (int) audio[(size_t) c].size()), 1, numChannels)));

        return found.joinIntoString (" ");
    };

    for (int numChannels : { 3, 6, 8 })
    {
        SCOPED_TRACE (numChannels);
        juce::StringArray inOrder, command { "sox", "-n", "-r", juce::String (rate), "-b", "24", "-c", juce::String (numChannels) };
        const auto tones = folder["tones" + juce::String (numChannels) + ".wav"];
        // Length in frames, 24000 at 48 kHz.
        command.addArray ({ tones.getFullPathName(), "synth", juce::String (frames) + "s" });

        for (int c = 0; c < numChannels; ++c)
        {
            command.addArray ({ "sine", juce::String (toneOf (c)) });
            inOrder.add (juce::String (c));
        }

        command.addArray ({ "vol", "0.3" });
        ASSERT_EQ (testing_support::runProgram (command).exitCode, 0);
        // The WAV itself must read back in order before the Ogg Vorbis results mean anything.
        ASSERT_EQ (programChannels (tones, numChannels), inOrder.joinIntoString (" "));

        chooserAnswer = folder["tones" + juce::String (numChannels) + ".ogg"];
        // The document still holds the WAV loaded just above, so that is what is saved as Ogg
        // Vorbis.
        ASSERT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);

        bool decoded = false;
        // Decodes to interleaved 32-bit floats on standard output.
        const auto raw = testing_support::runProgramForStdout ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                                chooserAnswer.getFullPathName(), "-f", "f32le", "-c:a",
                                                                "pcm_f32le", "-" }, &decoded);
        ASSERT_TRUE (decoded);
        const auto* samples = static_cast<const float*> (raw.getData());
        // Bytes divided by 4 per float and by the channel count give frames.
        const auto decodedFrames = (int) (raw.getSize() / sizeof (float) / (size_t) numChannels);
        ASSERT_GE (decodedFrames, frames / 2);
        juce::StringArray byFfmpeg;

        // samples + c with stride numChannels reads channel c from the interleaved data.
        for (int c = 0; c < numChannels; ++c)
            byFfmpeg.add (juce::String (loudestTone (samples + c, decodedFrames, numChannels, numChannels)));

        EXPECT_EQ (byFfmpeg.joinIntoString (" "), inOrder.joinIntoString (" ")) << "as ffmpeg decodes what we wrote";
        EXPECT_EQ (programChannels (chooserAnswer, numChannels), inOrder.joinIntoString (" ")) << "as we read what we wrote";

        // ffmpeg's encoder takes a three-channel WAV without a layout for 2.1; it knows 5.1 and 7.1.
        if (numChannels == 3)
            continue;

        const auto theirs = folder["ffmpeg" + juce::String (numChannels) + ".ogg"];
        // ffmpeg's own encoding of the same WAV, read by the program.
        ASSERT_EQ (testing_support::runProgram ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-i", tones.getFullPathName(),
                                                  "-c:a", "libvorbis", theirs.getFullPathName() }).exitCode, 0);
        EXPECT_EQ (programChannels (theirs, numChannels), inOrder.joinIntoString (" ")) << "as we read what ffmpeg wrote";
    }
}

// The framework's FLAC writer leaves out a FLAC file's tags and pictures; a FLAC recording saved in
// place or as a new FLAC file keeps them.
TEST_F (SaveFixture, AFlacRecordingKeepsItsTagsAndPictureWhenSaved)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    const auto cover = folder["cover.png"], file = folder["take.flac"];
    // A 16 by 16 image to attach as the cover picture.
    ASSERT_EQ (testing_support::runProgram ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                              "color=c=red:s=16x16", "-frames:v", "1", cover.getFullPathName() })
                   .exitCode, 0);
    ASSERT_EQ (testing_support::runProgram ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                              "sine=f=440:d=0.2:sample_rate=48000", "-i", cover.getFullPathName(),
                                              "-map", "0:a", "-map", "1:v", "-c:a", "flac", "-c:v", "png",
                                              "-disposition:v", "attached_pic", "-metadata", "title=Dawn chorus",
                                              "-metadata", "artist=Field team", "-metadata", "date=2026",
                                              file.getFullPathName() })
                   .exitCode, 0);

    const auto describe = [] (const juce::File& f)
    {
        // Tags and stream descriptions, sorted so the order ffprobe prints them in does not
        // matter.
        auto lines = juce::StringArray::fromLines (
            testing_support::runProgram ({ "ffprobe", "-v", "error", "-show_entries",
                                           "format_tags=title,artist,date:stream=codec_name,width", "-of",
                                           "default=nw=1", f.getFullPathName() })
                .output.trim());
        lines.sort (false);
        return lines.joinIntoString (" ");
    };

    const auto original = describe (file);
    ASSERT_TRUE (original.contains ("TAG:title=Dawn chorus") && original.contains ("codec_name=png")) << original;
    // A mode the save must keep, checked below.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0640), 0);
    const auto mode = [] (const juce::File& f)
    {
        struct stat info {};
        // Mode bits only, or -1 when lstat fails.
        return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
    };

    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    edit ({ 0, 100 });
    answers = { 1 };
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (describe (file), original);
    EXPECT_EQ (mode (file), 0640);
    // 0.2 s at 48 kHz is 9600 frames, 9500 after removing 100.
    EXPECT_EQ (testing_support::runProgram ({ "ffprobe", "-v", "error", "-show_entries", "stream=duration_ts", "-select_streams",
                                              "a", "-of", "default=nw=1:nk=1", file.getFullPathName() }).output.trim(), "9500");

    chooserAnswer = folder["copy.flac"];
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
    EXPECT_EQ (describe (chooserAnswer), original);

    // Nothing half-written is left beside them.
    juce::StringArray names;
    // Two listings, plain files and then names starting with a dot, so hidden leftovers count too.
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFolder(), false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        names.add (entry.getFile().getFileName());
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFolder(), false, ".*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    // Only the two recordings and the cover remain.
    EXPECT_EQ (names.joinIntoString (","), "copy.flac,cover.png,take.flac");
}
