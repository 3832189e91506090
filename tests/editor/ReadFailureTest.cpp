#include "DocumentTestSupport.h"
#include "audiofiles/WavTestFiles.h"
#include "audiofiles/RegularFileInputStream.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "editor/WaveformThumbnail.h"
#include "library/ThumbnailLoader.h"
#include "support/JobTestSupport.h"
#include "support/ReadFailure.h"

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;

/*  A read that fails in the middle of a recording (a memory card, a USB disk or a network share that
    drops out for a moment) ends every job with "read failed": nothing is written over the recording,
    nothing half-written stays behind and the document is as it was before the edit. The jobs run in a
    child process that preloads a shim making reads of one file fail from a byte offset on; the parent
    checks the files with the peers afterwards.
*/
namespace
{
constexpr juce::int64 failFrom = 1000000;   // inside the samples of each file below
constexpr juce::int64 length = 480000;      // 10 s at 48 kHz
const char* const recordingsVariable = "WAVORIUM_READ_FAILURE_RECORDINGS";
const char* const recordingVariable = "WAVORIUM_READ_FAILURE_RECORDING";

// A reader that loops on a failed read never ends its job: these cases end well within this.
constexpr int jobLimitMs = 30000;

/** Where reads of a recording fail: at the byte above, or halfway through a smaller (Ogg) file. */
juce::int64 failOffsetFor (const juce::File& file)
{
    return juce::jmin (failFrom, file.getSize() / 2);
}

class ReadFailureChild : public DocumentFixture
{
protected:
    ReadFailureChild()
    {
        recordings = juce::File (juce::SystemStats::getEnvironmentVariable (recordingsVariable, {}));

        document->setQuestionBox ([] (const juce::String&, const juce::String&, const juce::StringArray&,
                                      std::function<void (int)> onAnswer)
                                  {
                                      juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });   // "Save"
                                  });

        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&,
                                            std::function<void (const juce::File&)> onChosen)
                                    {
                                        juce::MessageManager::callAsync ([onChosen, f = recordings.getChildFile ("saved.wav")]
                                                                         { onChosen (f); });
                                    });
    }

    void SetUp() override
    {
        ASSERT_TRUE (recordings.isDirectory()) << "run from the parent test only";
        ASSERT_NE (read_failure::controlFile(), juce::File());
    }

    void TearDown() override { read_failure::disarm (read_failure::controlFile()); }

    void load (const juce::Array<juce::File>& files)
    {
        ASSERT_TRUE (document->loadFiles (files).wasOk());
        ASSERT_EQ (document->getTotalLength(), length);
    }

    /** An edit while reads go through, so that the document works on its temporary copy. */
    void cutWhileReadsWork (juce::Range<juce::int64> range)
    {
        ASSERT_TRUE (document->cut (range));
        ASSERT_TRUE (waitUntilIdle());
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        ASSERT_TRUE (document->isWorkingOnTempCopy());
    }

    juce::File tempCopy() const { return document->getCutList().front().source->files[0]; }

    /** The recording of a case that runs for each format: rec.wav, rec.aiff, rec.flac or rec.ogg. */
    juce::File recording() const
    {
        return recordings.getChildFile (juce::SystemStats::getEnvironmentVariable (recordingVariable, "rec.wav"));
    }

    void armFor (const juce::File& file, juce::int64 offset = failFrom)
    {
        ASSERT_TRUE (read_failure::arm (read_failure::controlFile(), file, offset));
        ASSERT_TRUE (read_failure::readsFailFrom (file, offset)) << "the shim is not loaded";
    }

    int runSave (std::function<void (WaveCutListDocument::SaveCallback)> operation)
    {
        auto result = std::make_shared<int> (-1);
        operation ([result] (SaveResult r) { *result = (int) r; });
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 60000);
        return *result;
    }

    /** The segments of the document's list: sources by identity, with their ranges. */
    std::vector<std::tuple<const WaveSourceFile*, juce::int64, juce::int64>> segments() const
    {
        std::vector<std::tuple<const WaveSourceFile*, juce::int64, juce::int64>> result;

        for (auto& s : document->getCutList())
            result.emplace_back (s.source.get(), s.start, s.end);

        return result;
    }

    /** Runs an edit whose job fails: "read failed" alone, and the document exactly as before. */
    void expectEditFails (const std::function<bool()>& edit)
    {
        const auto before = segments();
        const auto changed = document->hasChangedSinceSaved();
        const auto canUndo = document->canUndo();
        const auto onTempCopy = document->isWorkingOnTempCopy();

        ASSERT_TRUE (edit());
        ASSERT_TRUE (waitUntilIdle (60000));
        read_failure::disarm (read_failure::controlFile());

        EXPECT_EQ (errors.joinIntoString ("; "), "read failed");
        EXPECT_TRUE (segments() == before);
        EXPECT_EQ (document->hasChangedSinceSaved(), changed);
        EXPECT_EQ (document->canUndo(), canUndo);
        EXPECT_EQ (document->isWorkingOnTempCopy(), onTempCopy);
    }

    juce::File recordings;
};
} // namespace

// The stream keeps the error and stops at it; the reader's read fails with zeros in the rest of the
// destination, while frames before the failure still read.
TEST_F (ReadFailureChild, DISABLED_StreamAndReader)
{
    const auto recording = recordings.getChildFile ("rec.wav");
    auto reader = RegularFileInputStream::createReaderFor (context->formatManager, recording);
    ASSERT_NE (reader, nullptr);
    auto* wav = dynamic_cast<juce::mod::WavAudioFormatReader*> (reader.get());
    ASSERT_NE (wav, nullptr);
    const auto firstFailingFrame = (failFrom - wav->dataChunkStart) / 6;   // 24-bit stereo

    RegularFileInputStream stream (recording);
    armFor (recording);
    std::vector<char> bytes (4096);
    ASSERT_TRUE (stream.setPosition (failFrom - 100));
    EXPECT_EQ (stream.read (bytes.data(), 4096), 100);
    EXPECT_EQ (stream.getReadError(), EIO);
    EXPECT_EQ (stream.read (bytes.data(), 4096), 0);

    juce::AudioBuffer<float> buffer (2, 1000);
    EXPECT_TRUE (reader->read (buffer.getArrayOfWritePointers(), 2, firstFailingFrame - 1000, 1000));
    EXPECT_GT (buffer.getMagnitude (0, 1000), 0.0f);

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, 1000);

    EXPECT_FALSE (reader->read (buffer.getArrayOfWritePointers(), 2, firstFailingFrame - 10, 1000));
    EXPECT_EQ (buffer.getMagnitude (0, 1000), 0.0f) << "what a failed read leaves is silence, never stale samples";
    read_failure::disarm (read_failure::controlFile());

    EXPECT_TRUE (reader->read (buffer.getArrayOfWritePointers(), 2, firstFailingFrame - 10, 1000)) << "a transient error passes";
}

// A chunk after the samples that cannot be read (a comment the file list shows, metadata a save
// keeps) gives no reader: the file is not shown or edited without it.
TEST_F (ReadFailureChild, DISABLED_ChunkAfterTheSamples)
{
    using namespace wav_test_files;
    juce::MemoryBlock info;
    appendId (info, "INFO");
    const auto comment = chunk ("ICMT", bytes ({ 't', 'a', 'k', 'e', 0, 0 }));
    info.append (comment.getData(), comment.getSize());
    const auto bytes = riff ({ chunk ("fmt ", fmtBody (1, 2, 48000, 16)), chunk ("data", zeros (4000)), chunk ("LIST", info) });
    const auto file = folder["take.wav"];
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    auto reader = RegularFileInputStream::createReaderFor (context->formatManager, file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues.getValue ("ICMT", {}), "take");

    armFor (file, (juce::int64) bytes.getSize() - 4);
    EXPECT_EQ (RegularFileInputStream::createReaderFor (context->formatManager, file), nullptr);
    EXPECT_EQ (WaveSourceFile::create (context->formatManager, { file }, false), nullptr);
}

// A file that fails to read shows no waveform, neither in the file list nor in the editor, and no
// thumbnail of it is cached: a flat line would pass for a silent recording.
TEST_F (ReadFailureChild, DISABLED_Thumbnails)
{
    const auto recording = this->recording();
    juce::AudioThumbnailCache cache (16);
    const auto ratio = ThumbnailLoader::samplesPerThumbSample (length);
    const auto hash = juce::FileInputSource (recording, true).hashCode();
    juce::AudioThumbnail thumbnail (ratio, context->formatManager, cache);
    WaveformThumbnail waveform (recording, context->formatManager, cache);   // the editor opened it before
    ASSERT_EQ (waveform.getNumChannels(), 2);

    armFor (recording, failOffsetFor (recording));
    {
        ThumbnailLoader loader (thumbnail, ratio, cache, context->formatManager, recording, hash);
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return loader.isFinished(); }, jobLimitMs));
    }

    EXPECT_EQ (thumbnail.getNumChannels(), 0);
    EXPECT_EQ (thumbnail.getTotalLength(), 0.0);
    juce::AudioThumbnail cached (ratio, context->formatManager, cache);
    EXPECT_FALSE (cache.loadThumb (cached, hash)) << "a thumbnail of a file that failed to read was cached";

    waveform.startFilling();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! waveform.isFilling(); }, jobLimitMs));
    EXPECT_FALSE (waveform.isFullyLoaded());

    for (int level = 0; level < waveform.getNumLevels(); ++level)
    {
        juce::AudioThumbnail stored ((int) WaveformThumbnail::framesPerEntryAtLevel (level), context->formatManager, cache);
        EXPECT_FALSE (cache.loadThumb (stored, WaveformThumbnail::hashFor (recording, level))) << "level " << level;
    }

    // Columns of single frames are drawn from the file: past the failure they stay empty.
    const auto columns = waveform.getColumns (100, 400000, 400100, 0, 100);
    ASSERT_EQ (columns.size(), (size_t) 2);

    for (auto& channel : columns)
        for (auto& column : channel)
            EXPECT_TRUE (column.isEmpty());
}

TEST_F (ReadFailureChild, DISABLED_TempCopy)
{
    const auto recording = this->recording();
    auto source = WaveSourceFile::create (context->formatManager, { recording }, false);
    ASSERT_NE (source, nullptr);

    armFor (recording, failOffsetFor (recording));
    auto job = testing_support::runJob (WaveSourceFileCreateTempCopyWorker::Ptr (
                                            new WaveSourceFileCreateTempCopyWorker (context->formatManager, source)),
                                        "Copying...", jobLimitMs);
    read_failure::disarm (read_failure::controlFile());

    ASSERT_NE (job, nullptr);
    EXPECT_EQ (job->getResult(), "read failed");
    EXPECT_EQ (job->getTempSource(), nullptr);
}

TEST_F (ReadFailureChild, DISABLED_SaveAfterCut)
{
    load ({ recordings.getChildFile ("rec.wav") });
    cutWhileReadsWork ({ 48000, 96000 });

    const auto temp = tempCopy();
    armFor (temp);
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::failedToWriteToFile);
    read_failure::disarm (read_failure::controlFile());

    EXPECT_EQ (errors.joinIntoString ("; "), "read failed");
    EXPECT_TRUE (document->hasChangedSinceSaved());
    EXPECT_TRUE (document->canUndo());
    EXPECT_EQ (document->getTotalLength(), length - 48000);
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ recordings.getChildFile ("rec.wav") }));
}

TEST_F (ReadFailureChild, DISABLED_SaveAsOfTheRecording)
{
    load ({ recording() });

    armFor (recording(), failOffsetFor (recording()));
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::failedToWriteToFile);
    read_failure::disarm (read_failure::controlFile());

    EXPECT_EQ (errors.joinIntoString ("; "), "read failed");
    EXPECT_FALSE (document->hasChangedSinceSaved());
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ recording() }));
}

// The first edit of a recording copies it; the copy fails, and the document is as it was.
TEST_F (ReadFailureChild, DISABLED_FirstEdit)
{
    load ({ recording() });

    armFor (recording(), failOffsetFor (recording()));
    expectEditFails ([this] { return document->cut ({ 48000, 96000 }); });
}

// A reader of any format: frames before the failure read; the read that reaches it fails with silence
// in the destination, and no later read of that reader passes off anything but the recording's own
// samples; a new reader reads the whole recording once the disk is back.
TEST_F (ReadFailureChild, DISABLED_Reader)
{
    const auto file = recording();
    auto reader = RegularFileInputStream::createReaderFor (context->formatManager, file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->numChannels, 2u);
    constexpr int block = 4096;
    juce::AudioBuffer<float> buffer (2, block), fresh (2, block);

    ASSERT_TRUE (reader->read (buffer.getArrayOfWritePointers(), 2, 0, block));
    EXPECT_GT (buffer.getMagnitude (0, block), 0.0f);

    armFor (file, failOffsetFor (file));
    juce::int64 failedAt = -1;

    for (juce::int64 position = block; position < (juce::int64) reader->lengthInSamples && failedAt < 0; position += block)
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, block);

        if (! reader->read (buffer.getArrayOfWritePointers(), 2, position, block))
            failedAt = position;
    }

    ASSERT_GE (failedAt, 0) << "every read passed while the file could not be read";
    EXPECT_EQ (buffer.getMagnitude (0, block), 0.0f) << "what a failed read leaves is silence, never stale samples";
    read_failure::disarm (read_failure::controlFile());

    auto again = RegularFileInputStream::createReaderFor (context->formatManager, file);
    ASSERT_NE (again, nullptr);

    for (auto position : { failedAt, failedAt + block, (juce::int64) 0 })
    {
        SCOPED_TRACE (position);
        ASSERT_TRUE (again->read (fresh.getArrayOfWritePointers(), 2, position, block));

        if (reader->read (buffer.getArrayOfWritePointers(), 2, position, block))
        {
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), fresh.getReadPointer (c), sizeof (float) * block), 0);
        }
    }
}

TEST_F (ReadFailureChild, DISABLED_SaveAsAfterCut)
{
    load ({ recordings.getChildFile ("rec.wav") });
    cutWhileReadsWork ({ 0, 4800 });

    armFor (tempCopy());
    EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::failedToWriteToFile);
    read_failure::disarm (read_failure::controlFile());

    EXPECT_EQ (errors.joinIntoString ("; "), "read failed");
    EXPECT_TRUE (document->hasChangedSinceSaved());
    EXPECT_EQ (document->getTotalLength(), length - 4800);
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> ({ recordings.getChildFile ("rec.wav") }));
}

TEST_F (ReadFailureChild, DISABLED_MultiMonoMember)
{
    load ({ recordings.getChildFile ("take_1.wav"), recordings.getChildFile ("take_2.wav") });

    armFor (recordings.getChildFile ("take_2.wav"));
    expectEditFails ([this] { return document->cut ({ 48000, 96000 }); });
}

// A paste into another recording: its first edit copies it, and that copy fails.
TEST_F (ReadFailureChild, DISABLED_Paste)
{
    load ({ recordings.getChildFile ("rec.wav") });
    ASSERT_TRUE (document->copy ({ 0, 48000 }));
    ASSERT_TRUE (waitUntilIdle());
    load ({ recordings.getChildFile ("take_1.wav"), recordings.getChildFile ("take_2.wav") });

    armFor (recordings.getChildFile ("take_2.wav"));
    expectEditFails ([this] { return document->paste (96000); });
}

TEST_F (ReadFailureChild, DISABLED_Normalize)
{
    load ({ recordings.getChildFile ("rec.wav") });
    cutWhileReadsWork ({ 0, 4800 });

    armFor (tempCopy());
    expectEditFails ([this] { return document->normalize ({ 0, document->getTotalLength() }, 0.9f); });
    EXPECT_EQ (counts->peaks, 1);
    EXPECT_EQ (counts->ramps, 0);
}

TEST_F (ReadFailureChild, DISABLED_MuteAndFades)
{
    load ({ recordings.getChildFile ("rec.wav") });
    cutWhileReadsWork ({ 0, 4800 });
    const auto total = document->getTotalLength();

    armFor (tempCopy());
    expectEditFails ([this, total] { return document->mute ({ 100000, total }); });
    errors.clear();

    armFor (tempCopy());
    expectEditFails ([this, total] { return document->fadeOut ({ 100000, total }); });
    errors.clear();

    armFor (tempCopy());
    expectEditFails ([this, total] { return document->fadeIn ({ 100000, total }); });
    EXPECT_EQ (counts->ramps, 3);
}

// Each job over recordings whose reads fail from a byte offset on (10 s of 24-bit audio: a stereo
// file and a two-file multi-mono set, and the stereo file as AIFF, FLAC and Ogg Vorbis made by sox)
// ends "read failed" in the child; afterwards every recording is byte for byte what it was
// (sha256sum), no other file stands beside them and the temporary folder holds nothing.
TEST (ReadFailure, EveryJobEndsWithReadFailedAndLeavesTheRecordingAsItWas)
{
    struct Case
    {
        const char* name;
        const char* recording;   // of the cases that read one recording of a given format
    };

    const Case cases[] = {
        { "StreamAndReader", "rec.wav" }, { "ChunkAfterTheSamples", "rec.wav" }, { "Thumbnails", "rec.wav" },
        { "TempCopy", "rec.wav" }, { "SaveAfterCut", "rec.wav" }, { "SaveAsOfTheRecording", "rec.wav" },
        { "SaveAsAfterCut", "rec.wav" }, { "MultiMonoMember", "rec.wav" }, { "Paste", "rec.wav" },
        { "Normalize", "rec.wav" }, { "MuteAndFades", "rec.wav" },
        { "Reader", "rec.aiff" }, { "Reader", "rec.flac" }, { "Reader", "rec.ogg" },
        { "Thumbnails", "rec.aiff" }, { "Thumbnails", "rec.flac" }, { "Thumbnails", "rec.ogg" },
        { "TempCopy", "rec.aiff" }, { "TempCopy", "rec.flac" }, { "TempCopy", "rec.ogg" },
        { "FirstEdit", "rec.aiff" }, { "FirstEdit", "rec.flac" }, { "FirstEdit", "rec.ogg" },
        { "SaveAsOfTheRecording", "rec.aiff" }, { "SaveAsOfTheRecording", "rec.flac" }, { "SaveAsOfTheRecording", "rec.ogg" },
    };

    WAVORIUM_REQUIRE_PROGRAM ("sox");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " " + c.recording);
        testing_support::TempFolder root;
        const auto recordings = root["recordings"];
        const auto temp = root["tmp"];
        ASSERT_TRUE (recordings.createDirectory());
        ASSERT_TRUE (temp.createDirectory());

        std::mt19937 rng (39);
        writeWav (recordings.getChildFile ("rec.wav"), randomAudio (2, length, rng));
        writeWav (recordings.getChildFile ("take_1.wav"), randomAudio (1, length, rng));
        writeWav (recordings.getChildFile ("take_2.wav"), randomAudio (1, length, rng));

        if (const auto made = recordings.getChildFile (c.recording); ! made.exists())
        {
            const auto sox = testing_support::runProgram ({ testing_support::findProgram ("sox"),
                                                            recordings.getChildFile ("rec.wav").getFullPathName(),
                                                            made.getFullPathName() });
            ASSERT_EQ (sox.exitCode, 0) << sox.output;
        }

        const auto namesBefore = read_failure::filesBelow (recordings);
        juce::StringArray hashesBefore;

        for (const auto& n : namesBefore)
            hashesBefore.add (read_failure::sha256Of (recordings.getChildFile (n)));

        ASSERT_FALSE (hashesBefore.contains ({}));

        auto environment = read_failure::childEnvironment (root["control"]);
        environment.add (juce::String (recordingsVariable) + "=" + recordings.getFullPathName());
        environment.add ("TMPDIR=" + temp.getFullPathName());
        environment.add (juce::String (recordingVariable) + "=" + c.recording);
        testing_support::runChildTest (juce::String ("ReadFailureChild.DISABLED_") + c.name, environment, 180000);

        EXPECT_EQ (read_failure::filesBelow (recordings).joinIntoString (", "), namesBefore.joinIntoString (", "));

        for (int i = 0; i < namesBefore.size(); ++i)
            EXPECT_EQ (read_failure::sha256Of (recordings.getChildFile (namesBefore[i])), hashesBefore[i]) << namesBefore[i];

        EXPECT_EQ (read_failure::filesBelow (temp).joinIntoString (", "), "") << "left in the temporary folder";
    }
}
