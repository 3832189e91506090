/*
 * Tests for the cut-list audio document, covering loading, background-job edits, temporary copies,
 * the clipboard, undo history, the time-reference metadata and file notifications. Every test runs
 * against the document that DocumentFixture supplies, with a recording listener, an error list,
 * job counters and queued forced outcomes. An edit call only returns whether the edit was
 * accepted, because the work runs as a job. So each test calls waitUntilIdle before it checks the
 * audio, events or undo state. The helpers load seeded random audio and compute the expected
 * frames, which they compare with documentAudio through maxDifference.
 */
#include "DocumentTestSupport.h"
#include "audiofiles/WavAudioFormat.h"

using namespace document_test;

namespace
{
class WaveCutListDocumentTest : public DocumentFixture
{
protected:
    /** A stereo 24-bit file of random audio, loaded; returns its samples. */
    Audio loadRandom (juce::int64 length = 4800, juce::String timeReference = {}, const juce::String& name = "take.wav")
    {
        // The fixed seed makes every run produce the same samples, so a failure can be reproduced.
        std::mt19937 rng (7);
        auto audio = randomAudio (2, length, rng);
        const auto result = document->loadFiles ({ writeFile (name, audio, timeReference) });
        EXPECT_TRUE (result.wasOk()) << result.getErrorMessage();
        // Drops the load's own reset event, so each test sees only the events that its edits
        // cause.
        listener.events.clear();
        return audio;
    }

    // Takes the audio by value and erases the half-open range [start, end) from each channel. For
    // example, (audio, 1000, 2000) leaves 3800 of 4800 frames per channel.
    static Audio removeFrames (Audio audio, juce::int64 start, juce::int64 end)
    {
        for (auto& c : audio)
            c.erase (c.begin() + start, c.begin() + end);
        return audio;
    }

    // Gathers the files of the source that an event switched to, such as the temporary copy behind
    // a sourceReplaced event. It returns nothing for events without a new source.
    static std::vector<juce::File> tempFilesOf (const Event& e)
    {
        std::vector<juce::File> result;
        if (e.newSource != nullptr)
            for (auto& f : e.newSource->files)
                result.push_back (f);
        return result;
    }
};

TEST_F (WaveCutListDocumentTest, StartsEmptyAndRegistersWithTheHub)
{
    // The document besides the clipboard, which the services register themselves.
    EXPECT_EQ (context->notificationCenter.getNumListeners(), 2);
    EXPECT_EQ (document->getDocumentTitle(), "untitled");
    EXPECT_FALSE (document->isLoaded());
    EXPECT_FALSE (document->canCut ({ 0, 10 }));
    EXPECT_FALSE (document->canPaste (0));
    EXPECT_FALSE (document->canUndo());
    EXPECT_FALSE (document->cut ({ 0, 10 }));
    EXPECT_FALSE (document->getMetadata().isLoaded());
    // Both whole-document load and save refuse with this message; files are opened through
    // loadFiles instead.
    EXPECT_EQ (document->loadDocument ({}).getErrorMessage(), "do not use the method");
    EXPECT_EQ (document->saveDocument ({}).getErrorMessage(), "do not use the method");
    EXPECT_EQ (document->getLastDocumentOpened(), juce::File());

    // The fixture listener is detached first so the document does not call it while it is
    // destroyed.
    document->removeListener (&listener);
    document.reset();
    EXPECT_EQ (context->notificationCenter.getNumListeners(), 1);
}

TEST_F (WaveCutListDocumentTest, LoadsAFileAndTakesOverItsMetadata)
{
    std::mt19937 rng (1);
    const auto audio = randomAudio (2, 1000, rng);
    // Writes the time reference into the file, so a successful load should surface it as metadata.
    const auto file = writeFile ("Take 5.wav", audio, "1728000000");

    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    EXPECT_TRUE (document->isLoaded());
    EXPECT_EQ (document->getDocumentTitle(), "Take 5");
    EXPECT_EQ (document->getTotalLength(), 1000);
    EXPECT_EQ (document->getSampleRateAndChannels().sampleRate, 48000.0);
    EXPECT_EQ (document->getSampleRateAndChannels().numChannels, 2);
    EXPECT_EQ (document->getCutList().size(), 1u);
    EXPECT_TRUE (document->canSaveInPlace());
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_TRUE (document->getMetadata().isLoaded());
    // The key is looked up in two spellings in this file, so the metadata lookup does not depend
    // on case.
    EXPECT_EQ (document->getMetadata().getValue ("BWAV Time Reference"), "1728000000");
    EXPECT_EQ (getBwfTimeReference (document->getMetadata()), 1728000000);
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].kind, Event::reset);

    // A file that is not audio leaves the document empty, and the listeners still hear of it.
    const auto bad = folder["bad.wav"];
    bad.replaceWithText ("not a recording");
    const auto result = document->loadFiles ({ bad });
    EXPECT_EQ (result.getErrorMessage(), "failed to open");
    EXPECT_FALSE (document->isLoaded());
    // A failed loadFiles clears everything, unlike the async path tested next, which keeps the
    // open recording.
    EXPECT_EQ (document->getDocumentTitle(), "untitled");
    EXPECT_EQ (document->getTotalLength(), 0);
    EXPECT_FALSE (document->getMetadata().isLoaded());
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "");
    EXPECT_EQ (listener.events.back().kind, Event::reset);
}

// What the user opens and cannot be opened (a file that is no recording, one gone since it was
// listed, a set whose members mix float and integer samples): one "ERROR" box that names it, and the
// recording open before stays open as it was.
TEST_F (WaveCutListDocumentTest, AFailedLoadShowsOneBoxNamingItAndKeepsTheOpenRecording)
{
    std::mt19937 rng (4);
    const auto open = writeFile ("open.wav", randomAudio (2, 1000, rng));
    const auto notAudio = folder["notes.wav"];
    ASSERT_TRUE (notAudio.replaceWithText ("not a recording"));
    // The mix_ members share a name pattern but mix 32-bit float with integer samples, so opening
    // them as one set must fail.
    const auto integerMember = writeFile ("mix_2.wav", randomAudio (1, 1000, rng));
    const auto floatMember = folder["mix_1.wav"];
    {
        juce::mod::WavAudioFormat format;
        // The writer owns the stream it is given and finishes the file when it leaves this scope,
        // before any load reads it.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (floatMember), 48000.0,
                                                                                1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> samples (1, 1000);
        samples.clear();
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (samples, 0, 1000));
    }

    struct Case
    {
        juce::Array<juce::File> files;
        const char* message;
    };

    // For the mixed set, the expected message names the set as "mix_.wav", without the member
    // numbers.
    const Case cases[] = {
        { { notAudio }, "failed to open \"notes.wav\"" },
        { { folder["gone.flac"] }, "failed to open \"gone.flac\"" },
        { { floatMember, integerMember }, "failed to open \"mix_.wav\"" },
    };

    ASSERT_TRUE (document->loadFiles ({ open }).wasOk());
    // The cut leaves unsaved changes, which is what makes each load ask a question first.
    ASSERT_TRUE (document->cut ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    // "Discard changes" to every question: the edits stay until a load succeeds.
    std::deque<int> answers (2 * std::size (cases), 2);
    juce::StringArray questions;
    answerQuestionsFrom (answers, questions);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.message);
        errors.clear();
        listener.events.clear();

        // A double click in a list that opens a selected row loads it twice.
        for (int i = 0; i < 2; ++i)
        {
            // The value starts at -1 for pending, and the callback sets 1 or 0. A shared_ptr lets
            // the callback write safely whenever it runs.
            auto loaded = std::make_shared<int> (-1);
            document->loadFilesAsync (c.files, [loaded] (bool ok) { *loaded = ok ? 1 : 0; });
            ASSERT_TRUE (testing_support::pumpUntil ([&] { return *loaded >= 0; }));
            EXPECT_EQ (*loaded, 0);
        }

        // Both failed loads of one case together produce exactly one message.
        EXPECT_EQ (errors, juce::StringArray (c.message));
        EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ open }));
        EXPECT_EQ (document->getDocumentTitle(), "open");
        // The earlier cut of 10 frames remains: 1000 - 10 = 990.
        EXPECT_EQ (document->getTotalLength(), 990);
        EXPECT_TRUE (document->hasChangedSinceSaved());
        EXPECT_TRUE (document->canUndo());
        // A failed async load notifies no listener, since nothing in the document changed.
        EXPECT_TRUE (listener.events.empty());
    }
}

TEST_F (WaveCutListDocumentTest, FirstCutMakesOneTemporaryCopyThatLivesAsLongAsItIsUsed)
{
    const auto audio = loadRandom();
    const juce::Range<juce::int64> range { 1000, 2000 };

    ASSERT_TRUE (document->cut (range));
    ASSERT_TRUE (waitUntilIdle());

    ASSERT_EQ (listener.events.size(), 2u);
    // The first edit switches the document onto a temporary copy before applying the cut, so the
    // source event comes first.
    EXPECT_EQ (listener.events[0].kind, Event::sourceReplaced);
    EXPECT_EQ (listener.events[1].kind, Event::cutListChanged);
    EXPECT_EQ (listener.events[1].change, WaveCutListChangeKind::rangeRemoved);
    EXPECT_EQ (listener.events[1].range, range);
    EXPECT_EQ (counts->tempCopies, 1);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_TRUE (document->canUndo());
    EXPECT_TRUE (document->hasChangedSinceSaved());
    // Cutting [1000, 2000) from 4800 frames must leave exactly the other 3800, bit for bit.
    EXPECT_EQ (maxDifference (documentAudio(), removeFrames (audio, 1000, 2000)), 0.0);

    const auto tempFiles = tempFilesOf (listener.events[0]);
    ASSERT_EQ (tempFiles.size(), 1u);
    EXPECT_TRUE (tempFiles[0].existsAsFile());
    // The copy is a different file from the one that was opened, and getFiles still reports the
    // opened one.
    EXPECT_NE (tempFiles[0], document->getFiles()[0]);
    // Clears the stored event, including its newSource pointer, so the fixture listener no longer
    // refers to the copy whose removal is checked below.
    listener.events[0] = {};

    // More edits use the same copy.
    ASSERT_TRUE (document->deleteRange ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    // Still one copy: the delete reused the copy the cut made.
    EXPECT_EQ (counts->tempCopies, 1);

    // Closing keeps the copy while the clipboard holds a range of it.
    document->closeAsync (true, nullptr);
    // closeAsync(true, ...) closes at once here, discarding the unsaved cut, so the changed flag
    // is cleared.
    EXPECT_FALSE (document->isLoaded());
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_TRUE (tempFiles[0].existsAsFile());

    // Another copy replaces the clipboard: the old temporary file goes.
    loadRandom (4800, {}, "other.wav");
    ASSERT_TRUE (document->copy ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    // Copying from other.wav made a second temporary copy, and the first one was removed once the
    // clipboard let go of it.
    EXPECT_EQ (counts->tempCopies, 2);
    EXPECT_FALSE (tempFiles[0].exists());
}

TEST_F (WaveCutListDocumentTest, TemporaryCopyGoesWithTheLastDocument)
{
    loadRandom();
    ASSERT_TRUE (document->cut ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    const auto tempFiles = tempFilesOf (listener.events.at (0));
    ASSERT_EQ (tempFiles.size(), 1u);
    listener.events.clear();

    document->removeListener (&listener);
    // With no clipboard range holding it, destroying the document is enough to remove the
    // temporary file.
    document.reset();
    EXPECT_FALSE (tempFiles[0].exists());
}

TEST_F (WaveCutListDocumentTest, CopyMakesTheCopyButChangesNothing)
{
    loadRandom();
    ASSERT_TRUE (document->copy ({ 10, 20 }));
    ASSERT_TRUE (waitUntilIdle());

    ASSERT_EQ (listener.events.size(), 1u);
    // A copy still switches to a temporary copy, so the clipboard can refer to stable audio, but
    // it adds no cut-list change and no undo step.
    EXPECT_EQ (listener.events[0].kind, Event::sourceReplaced);
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_FALSE (document->canUndo());
    // The clipboard holds the 10 frames of [10, 20).
    EXPECT_EQ (WaveCutList::getTotalLength (document->getClipboardContents()), 10);
}

TEST_F (WaveCutListDocumentTest, PasteChecksPositionAndClipboard)
{
    const auto audio = loadRandom (1000);
    EXPECT_FALSE (document->canPaste (0));   // empty clipboard

    ASSERT_TRUE (document->cut ({ 100, 300 }));
    ASSERT_TRUE (waitUntilIdle());
    // After cutting 200 of 1000 frames, 800 remain, so valid paste positions run from 0 to 800.
    // 801 is past the end and -1 is before the start.
    EXPECT_TRUE (document->canPaste (0));
    EXPECT_TRUE (document->canPaste (800));
    EXPECT_FALSE (document->canPaste (801));
    EXPECT_FALSE (document->canPaste (-1));
    EXPECT_FALSE (document->paste (801));

    listener.events.clear();
    ASSERT_TRUE (document->paste (100));
    ASSERT_TRUE (waitUntilIdle());
    // Pasting the cut range back where it came from restores the original samples exactly.
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    ASSERT_EQ (listener.events.size(), 1u);
    EXPECT_EQ (listener.events[0].change, WaveCutListChangeKind::rangeInserted);
    EXPECT_EQ (listener.events[0].range, juce::Range<juce::int64> (100, 300));
    // The pasted piece rejoins its neighbours into one entry, since they are adjacent ranges of
    // the same source.
    EXPECT_EQ (document->getCutList().size(), 1u);   // the pieces coalesced again

    // Undoing the paste removes exactly the pasted length.
    ASSERT_TRUE (document->undo());
    // The undo takes away the 200 pasted frames: 1000 - 200 = 800.
    EXPECT_EQ (document->getTotalLength(), 800);

    // Appending at the end.
    ASSERT_TRUE (document->paste (800));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (document->getTotalLength(), 1000);

    // A clipboard of another channel count is refused.
    const auto monoFile = writeFile ("mono.wav", silence (1, 500));
    ASSERT_TRUE (document->loadFiles ({ monoFile }).wasOk());
    // The clipboard still holds stereo audio, which the mono document refuses.
    EXPECT_FALSE (document->canPaste (0));
}

TEST_F (WaveCutListDocumentTest, PickKeepsTheRangeAndOfTheWholeListRecordsNoStep)
{
    const auto audio = loadRandom (1000);

    ASSERT_TRUE (document->pick ({ 0, 1000 }));
    ASSERT_TRUE (waitUntilIdle());
    // Picking the whole list changes nothing, so it adds no undo step, yet it still marks the
    // document as changed.
    EXPECT_FALSE (document->canUndo());
    EXPECT_TRUE (document->hasChangedSinceSaved());
    ASSERT_EQ (listener.events.size(), 2u);
    // The first event is the switch to the temporary copy; the second reports the whole list.
    EXPECT_EQ (listener.events[1].change, WaveCutListChangeKind::wholeListChanged);
    EXPECT_EQ (listener.events[1].range, juce::Range<juce::int64> (0, 1000));

    ASSERT_TRUE (document->pick ({ 200, 700 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (document->getTotalLength(), 500);
    // The tail is removed first so the head indices stay valid. The result is frames [200, 700),
    // 500 in all.
    EXPECT_EQ (maxDifference (documentAudio(), removeFrames (removeFrames (audio, 700, 1000), 0, 200)), 0.0);

    // One undo brings back both ends.
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    // The undone pick becomes the redo step under its own name.
    EXPECT_EQ (document->getUndoManager()->getRedoDescription(), "pick");
}

TEST_F (WaveCutListDocumentTest, TimeCodeTrimAdvancesTheTimeReferenceInOneUndoStep)
{
    const auto audio = loadRandom (96000, "1728000000");
    // A time-code trim is refused unless its range starts at frame 0.
    EXPECT_FALSE (document->canTcTrim ({ 1, 48000 }));
    EXPECT_FALSE (document->tcTrim ({ 1, 48000 }));

    juce::StringArray metadataKeys;
    // Records each metadata key that is reported changed, to check that a trim touches only the
    // time reference.
    struct MetaListener : MetadataNode::Listener
    {
        juce::StringArray* keys;
        void metadataChanged (MetadataNode*, const juce::String& key) override { keys->add (key); }
    } metaListener;
    metaListener.keys = &metadataKeys;
    document->getMetadata().addListener (&metaListener);

    ASSERT_TRUE (document->tcTrim ({ 0, 48000 }));
    ASSERT_TRUE (waitUntilIdle());
    // The reference moves by the 48000 frames removed: 1728000000 + 48000 = 1728048000.
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "1728048000");
    EXPECT_EQ (document->getTotalLength(), 48000);
    EXPECT_EQ (maxDifference (documentAudio(), removeFrames (audio, 0, 48000)), 0.0);
    EXPECT_EQ (listener.events.back().change, WaveCutListChangeKind::rangeRemoved);
    EXPECT_EQ (metadataKeys, juce::StringArray ("bwav time reference"));

    ASSERT_TRUE (document->undo());
    // The trim and the reference change were one step, so one undo leaves nothing more to undo.
    EXPECT_FALSE (document->canUndo());
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "1728000000");
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    EXPECT_EQ (metadataKeys[1], "");

    ASSERT_TRUE (document->redo());
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "1728048000");
    EXPECT_EQ (document->getTotalLength(), 48000);
    document->getMetadata().removeListener (&metaListener);
}

TEST_F (WaveCutListDocumentTest, TimeCodeTrimWithoutTimeReferenceAddsOneThatUndoRemoves)
{
    loadRandom (1000);
    ASSERT_TRUE (document->tcTrim ({ 0, 250 }));
    ASSERT_TRUE (waitUntilIdle());
    // With no reference before, the trim counts from 0, so removing 250 frames sets it to "250".
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "250");

    ASSERT_TRUE (document->undo());
    // The undo removes the key rather than writing "0", and the getter then reports 0.
    EXPECT_FALSE (document->getMetadata().getValue ("bwav time reference").isNotEmpty());
    EXPECT_EQ (getBwfTimeReference (document->getMetadata()), 0);
}

TEST_F (WaveCutListDocumentTest, NormalizeOfSilenceShowsAMessageAndChangesNothing)
{
    ASSERT_TRUE (document->loadFiles ({ writeFile ("quiet.wav", silence (2, 2000)) }).wasOk());
    listener.events.clear();

    ASSERT_TRUE (document->normalize ({ 100, 900 }, 1.0f));
    ASSERT_TRUE (waitUntilIdle());
    // The peak job ran once and found nothing to scale. So no ramp job ran, and no edit or undo
    // step was recorded.
    EXPECT_EQ (errors, juce::StringArray ("Source amplitude is too small."));
    EXPECT_EQ (counts->peaks, 1);
    EXPECT_EQ (counts->ramps, 0);
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_FALSE (document->canUndo());
    EXPECT_EQ (document->getTotalLength(), 2000);
    for (auto& e : listener.events)
        EXPECT_NE (e.kind, Event::cutListChanged);
}

TEST_F (WaveCutListDocumentTest, RampEditsReplaceTheRangeInOneUndoStep)
{
    // The document holds the exact loaded samples, so their peak over [500, 1500) gives the gain
    // that normalize must apply.
    const auto audio = loadRandom (2000);

    struct Case
    {
        const char* name;
        std::function<bool()> edit;
        float startGain, endGain;
    };

    float peak = 0.0f;
    for (auto& c : audio)
        for (size_t i = 500; i < 1500; ++i)
            peak = std::max (peak, std::abs (c[i]));

    // Each case gives the linear gain from the first frame of the range to its end. For example,
    // fadein at frame 1000 expects 0 + 1 × 500/1000 = 0.5.
    const Case cases[] = {
        { "mute",      [&] { return document->mute ({ 500, 1500 }); },           0.0f, 0.0f },
        { "fadein",    [&] { return document->fadeIn ({ 500, 1500 }); },         0.0f, 1.0f },
        { "fadeout",   [&] { return document->fadeOut ({ 500, 1500 }); },        1.0f, 0.0f },
        { "normalize", [&] { return document->normalize ({ 500, 1500 }, 0.9f); }, 0.9f / peak, 0.9f / peak },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        listener.events.clear();
        ASSERT_TRUE (c.edit());
        ASSERT_TRUE (waitUntilIdle());
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        auto expected = audio;
        for (auto& channel : expected)
            for (size_t i = 500; i < 1500; ++i)
                channel[i] *= c.startGain + (c.endGain - c.startGain) * (float) (i - 500) / 1000.0f;

        // The processed frames are compared within a tolerance; the undo check below, in contrast,
        // demands exact samples.
        EXPECT_LT (maxDifference (documentAudio(), expected), 1.0e-4);
        ASSERT_FALSE (listener.events.empty());
        EXPECT_EQ (listener.events.back().change, WaveCutListChangeKind::rangeReplaced);
        EXPECT_EQ (listener.events.back().range, juce::Range<juce::int64> (500, 1500));
        // Each edit shows up in the undo history under its own name.
        EXPECT_EQ (document->getUndoManager()->getUndoDescription(), c.name);

        ASSERT_TRUE (document->undo());
        EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    }

    // All four edits and undos share the single temporary copy made by the first one.
    EXPECT_EQ (counts->tempCopies, 1);
    // The last undo leaves a step that can be redone.
    EXPECT_TRUE (document->getUndoManager()->canRedo());
}

TEST_F (WaveCutListDocumentTest, RangesReachingBeyondTheRecordingAreLimitedToIt)
{
    const auto audio = loadRandom (1000, "5000");

    // Passes the range test; the listeners get the range as it was asked for.
    EXPECT_TRUE (document->canCut ({ -100, 100 }));
    // A range counts only if it overlaps the recording: [-100, 0) ends where it starts, and [1000,
    // 1100) begins at the end.
    EXPECT_FALSE (document->canCut ({ -100, 0 }));
    EXPECT_FALSE (document->canCut ({ 1000, 1100 }));

    ASSERT_TRUE (document->cut ({ -100, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (listener.events.back().range, juce::Range<juce::int64> (-100, 100));
    // Only the 100 frames inside the recording go: 1000 - 100 = 900.
    EXPECT_EQ (document->getTotalLength(), 900);
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);

    // A fade over a range that starts before the recording processes only the recording.
    ASSERT_TRUE (document->fadeIn ({ -50, 50 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_EQ (document->getTotalLength(), 1000);
    EXPECT_EQ (listener.events.back().range, juce::Range<juce::int64> (-50, 50));
    const auto faded = documentAudio();
    // The fade runs over the whole asked range, so the first frame is at zero gain. Frames from 50
    // on are untouched, and only channel 0 is compared.
    EXPECT_EQ (faded[0][0], 0.0f);
    EXPECT_EQ (maxDifference (Audio { { faded[0].begin() + 50, faded[0].end() } },
                              Audio { { audio[0].begin() + 50, audio[0].end() } }), 0.0);
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);

    // A trim beyond the end moves the time reference by what it removed.
    ASSERT_TRUE (document->tcTrim ({ 0, 1500 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (document->getTotalLength(), 0);
    // Only 1000 frames existed to remove: 5000 + 1000 = 6000, not 6500.
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "6000");
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
    EXPECT_EQ (document->getMetadata().getValue ("bwav time reference"), "5000");

    // Pick of a range that reaches past both ends keeps everything.
    ASSERT_TRUE (document->pick ({ -10, 2000 }));
    ASSERT_TRUE (waitUntilIdle());
    // Pick clips the range to [0, 1000), so nothing is removed.
    EXPECT_EQ (document->getTotalLength(), 1000);
}

TEST_F (WaveCutListDocumentTest, FailedAndCancelledJobs)
{
    const auto audio = loadRandom (1000);

    // A failed temporary copy: the message, and the document stays on its source.
    WaveDocumentJobRunner::TempCopyOutcome failed;
    failed.result = "write failed";
    forced->tempCopy.push_back (failed);
    ASSERT_TRUE (document->cut ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (errors, juce::StringArray ("write failed"));
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    // After the failed copy, the cut was not applied, so all 1000 frames remain.
    EXPECT_EQ (document->getTotalLength(), 1000);

    // A cancelled one: no message, no edit; the next edit asks for the copy again.
    WaveDocumentJobRunner::TempCopyOutcome cancelled;
    cancelled.result = "canceled";
    cancelled.cancelled = true;
    forced->tempCopy.push_back (cancelled);
    ASSERT_TRUE (document->cut ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    // The cancelled copy added no message, so only the earlier one is still listed.
    EXPECT_EQ (errors.size(), 1);
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    EXPECT_TRUE (listener.events.empty());

    ASSERT_TRUE (document->cut ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    // All three cuts asked for a temporary copy, and only the third succeeded.
    EXPECT_EQ (counts->tempCopies, 3);
    EXPECT_EQ (document->getTotalLength(), 990);

    // A failed ramp and a failed peak detection: the message, no change.
    WaveDocumentJobRunner::RampOutcome rampFailed;
    rampFailed.result = "file creation failed";
    forced->ramp.push_back (rampFailed);
    ASSERT_TRUE (document->mute ({ 0, 10 }));
    ASSERT_TRUE (waitUntilIdle());
    WaveDocumentJobRunner::PeakOutcome peakCancelled;
    peakCancelled.result = "canceled";
    peakCancelled.cancelled = true;
    forced->peak.push_back (peakCancelled);
    ASSERT_TRUE (document->normalize ({ 0, 10 }, 1.0f));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (errors, juce::StringArray ({ "write failed", "file creation failed" }));
    // The mute's ramp ran and failed. The normalize stopped after its cancelled peak job, so no
    // ramp was started for it.
    EXPECT_EQ (counts->ramps, 1);
    // Neither failed edit was recorded, so the successful cut stays on top of the history.
    EXPECT_EQ (document->getUndoManager()->getUndoDescription(), "cut");

    // A ramp that comes back with another length than its range is an error, not an edit.
    forced->alterRamp = [] (WaveDocumentJobRunner::RampOutcome& o)
    {
        if (! o.resultList.empty())
            o.resultList.back().end -= 1;
    };
    ASSERT_TRUE (document->fadeOut ({ 100, 200 }));
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (errors.size(), 3);
    EXPECT_EQ (errors[2], WaveCutListDocumentImpl::wrongProcessedLengthText());
    EXPECT_EQ (document->getUndoManager()->getUndoDescription(), "cut");
    // The rejected fade left the length at 990.
    EXPECT_EQ (document->getTotalLength(), 990);
}

TEST_F (WaveCutListDocumentTest, EditsAreRefusedWhileAJobRuns)
{
    loadRandom (1000);
    ASSERT_TRUE (document->cut ({ 0, 10 }));
    // The cut is running as a job, so other edits and undo are refused until it ends.
    EXPECT_TRUE (document->isBusy());
    EXPECT_FALSE (document->deleteRange ({ 0, 10 }));
    EXPECT_FALSE (document->undo());
    ASSERT_TRUE (waitUntilIdle());
    // The refused delete had no effect: only the cut's 10 frames are gone.
    EXPECT_EQ (document->getTotalLength(), 990);
}

TEST_F (WaveCutListDocumentTest, AJobThatEndsAfterAReloadIsDropped)
{
    const auto audio = loadRandom (1000);
    ASSERT_TRUE (document->cut ({ 0, 10 }));
    // Reloading while the cut job still runs starts a new session, so the job's result is
    // discarded when it finishes.
    ASSERT_TRUE (document->loadFiles (document->getFiles()).wasOk());
    ASSERT_TRUE (waitUntilIdle());
    EXPECT_FALSE (document->isWorkingOnTempCopy());
    EXPECT_EQ (maxDifference (documentAudio(), audio), 0.0);
}

TEST_F (WaveCutListDocumentTest, NestedTransactionsJoinTheOuterOne)
{
    loadRandom (1000);
    auto& metadata = document->getMetadata();

    document->beginTransaction ("a");
    // The inner transaction joins the outer one instead of opening its own step.
    document->beginTransaction ("b");
    ASSERT_TRUE (metadata.setValue ("bwav description", "one"));
    document->endTransaction();
    ASSERT_TRUE (metadata.setValue ("bwav originator", "two"));
    document->endTransaction();
    ASSERT_TRUE (metadata.setValue ("bwav description", "three"));   // after the close: its own step

    auto* undoManager = document->getUndoManager();
    // Descriptions run newest first: the lone set after the close is "meta", and both nested sets
    // form "a".
    EXPECT_EQ (undoManager->getUndoDescriptions().joinIntoString (","), "meta,a");
    ASSERT_TRUE (undoManager->undo());
    // The first undo reverts only "three", back to the value set inside the transaction.
    EXPECT_EQ (metadata.getValue ("bwav description"), "one");
    EXPECT_EQ (undoManager->getUndoDescription(), "a");
    ASSERT_TRUE (undoManager->undo());
    EXPECT_EQ (metadata.getValue ("bwav description"), "");
    EXPECT_EQ (metadata.getValue ("bwav originator"), "");
    EXPECT_FALSE (undoManager->canUndo());

    // An unbalanced end does nothing.
    document->endTransaction();
}

TEST_F (WaveCutListDocumentTest, UndoAndRedoTellTheWholeList)
{
    loadRandom (1000);
    EXPECT_FALSE (document->undo());

    ASSERT_TRUE (document->deleteRange ({ 0, 400 }));
    ASSERT_TRUE (waitUntilIdle());
    listener.events.clear();
    // Clearing the flag shows that the undo itself marks the document as changed.
    document->setChangedFlag (false);

    ASSERT_TRUE (document->undo());
    EXPECT_TRUE (document->hasChangedSinceSaved());
    ASSERT_EQ (listener.events.size(), 1u);
    // Undo and redo report the whole list instead of the edited range. Here that is [0, 1000)
    // after undo and [0, 600) after redo.
    EXPECT_EQ (listener.events[0].change, WaveCutListChangeKind::wholeListChanged);
    EXPECT_EQ (listener.events[0].range, juce::Range<juce::int64> (0, 1000));
    EXPECT_FALSE (document->undo());

    ASSERT_TRUE (document->redo());
    EXPECT_EQ (listener.events.back().range, juce::Range<juce::int64> (0, 600));
    EXPECT_FALSE (document->redo());

    // A reset starts a fresh history.
    ASSERT_TRUE (document->loadFiles (document->getFiles()).wasOk());
    EXPECT_FALSE (document->getUndoManager()->canUndo());
    EXPECT_FALSE (document->getUndoManager()->canRedo());
}

TEST_F (WaveCutListDocumentTest, ListenersMayRemoveThemselvesWhileCalled)
{
    loadRandom (1000);

    struct SelfRemoving : WaveCutListDocument::Listener
    {
        int calls = 0;
        // Removes itself during the callback, so each listener is called only on the first reload.
        void documentReset (WaveCutListDocument* d) override { ++calls; d->removeListener (this); }
    } first, second;

    document->addListener (&first);
    document->addListener (&second);
    // Adding the same listener again and adding nullptr change nothing; each listener is called
    // once per reset.
    document->addListener (&second);
    document->addListener (nullptr);

    ASSERT_TRUE (document->loadFiles (document->getFiles()).wasOk());
    ASSERT_TRUE (document->loadFiles (document->getFiles()).wasOk());
    EXPECT_EQ (first.calls, 1);
    EXPECT_EQ (second.calls, 1);
    // The fixture listener is never removed and hears both reloads.
    EXPECT_EQ (listener.events.size(), 2u);
}

TEST_F (WaveCutListDocumentTest, HubNoticesCloseOrReloadAnUnchangedDocument)
{
    loadRandom (1000);
    const auto file = document->getFiles()[0];

    // Rewritten elsewhere: an unchanged document reloads.
    std::mt19937 rng (3);
    // Rewrites the file with 500 frames before the notice, so a reload can be seen in the length.
    writeWav (file, randomAudio (2, 500, rng));
    context->notificationCenter.notifyFilesChanged ({ file });
    // An unchanged document reloads at once from the rewritten file.
    EXPECT_EQ (document->getTotalLength(), 500);

    // A changed document ignores the notice and stays open when its file goes.
    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    context->notificationCenter.notifyFilesChanged ({ file });
    // With unsaved edits the reload is skipped: 500 - 100 = 400 frames stay.
    EXPECT_EQ (document->getTotalLength(), 400);
    file.deleteFile();
    context->notificationCenter.notifyFilesDeleted ({ file });
    EXPECT_TRUE (document->isLoaded());

    // An unchanged document whose file is gone closes.
    document->setChangedFlag (false);
    juce::Array<AppNotificationCenter::FilePair> moves;
    moves.add ({ file, folder["moved.wav"] });
    context->notificationCenter.notifyFilesMoved (moves);
    EXPECT_FALSE (document->isLoaded());
    EXPECT_EQ (document->getDocumentTitle(), "untitled");
}
} // namespace
