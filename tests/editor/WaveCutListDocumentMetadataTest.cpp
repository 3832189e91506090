/*
 * Checks that the document carries a WAV recording's metadata through edits and saves:
 * broadcast-wave fields and their loudness values, cue points with labels, notes and regions,
 * loops, sampler and iXML chunks, INFO tags and the channel mask. Each test writes a source file,
 * loads it into the fixture's document, edits it, then saves in place or through Save As into
 * saveAsTarget. The result is read back through the document's metadata map, through the program's
 * own reader, and through outside tools such as sndfile-info, ffprobe and exiftool, whose printed
 * lines are matched. The describe helpers reduce both the metadata map and sndfile-info's output
 * to one line of text, so a single expected string per case checks both readers.
 */
#include "DocumentTestSupport.h"
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChunkTestHelpers.h"

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;
using testing_support::findProgram;
using testing_support::runProgram;

namespace
{
using Metadata = std::vector<std::pair<const char*, juce::String>>;

/** Cue points (identifier@offset/order), labels, notes and regions (identifier+length) by their
    identifiers, and loops (start-end), as one line of text; "-" for none. */
juce::String describePositions (const juce::StringPairArray& m)
{
    // A missing count reads as "0", so a kind of position that is absent produces no loop
    // iterations and prints as "-".
    const auto count = [&m] (const char* key) { return m.getValue (key, "0").getIntValue(); };
    // A missing key prints as "?", so a count that claims more entries than the map holds shows up
    // in the description instead of passing silently.
    const auto value = [&m] (const juce::String& key) { return m.getValue (key, "?"); };
    // Joins items with single spaces, so the order of entries in the map is part of what a test
    // compares.
    const auto list = [] (const juce::StringArray& items) { return items.isEmpty() ? juce::String ("-") : items.joinIntoString (" "); };

    juce::StringArray cues, labels, notes, regions, loops;

    // Each cue becomes identifier@offset/order; for example the first cue of positionMetadata
    // prints as 1@100/100.
    for (int i = 0; i < count ("NumCuePoints"); ++i)
    {
        const auto p = "Cue" + juce::String (i);
        cues.add (value (p + "Identifier") + "@" + value (p + "Offset") + "/" + value (p + "Order"));
    }

    for (int i = 0; i < count ("NumCueLabels"); ++i)
        labels.add (value ("CueLabel" + juce::String (i) + "Identifier"));

    for (int i = 0; i < count ("NumCueNotes"); ++i)
        notes.add (value ("CueNote" + juce::String (i) + "Identifier"));

    // A region prints as the identifier of the cue it hangs on plus its length in frames, so 2+200
    // is a region starting at cue 2 and running 200 frames.
    for (int i = 0; i < count ("NumCueRegions"); ++i)
        regions.add (value ("CueRegion" + juce::String (i) + "Identifier") + "+" + value ("CueRegion" + juce::String (i) + "SampleLength"));

    for (int i = 0; i < count ("NumSampleLoops"); ++i)
        loops.add (value ("Loop" + juce::String (i) + "Start") + "-" + value ("Loop" + juce::String (i) + "End"));

    // The five parts are always present and always in this order; cuesAndLoops depends on the cues
    // being part 0 and the loops part 4.
    return "cues " + list (cues) + " | labels " + list (labels) + " | notes " + list (notes)
         + " | regions " + list (regions) + " | loops " + list (loops);
}

/** The cue points and loops of a file as sndfile-info prints them, in the form above. */
juce::String describeWithSndfile (const juce::File& file)
{
    // Only the plain sndfile-info output is parsed here, without "--broadcast", because that
    // output lists the cue and loop entries.
    const auto result = runProgram ({ findProgram ("sndfile-info"), file.getFullPathName() });
    juce::StringArray cues, loops;

    for (auto line : juce::StringArray::fromLines (result.output))
    {
        // Removing the colons first lets "Cue ID : 1  Pos : 100" split on whitespace into Cue, ID,
        // 1, Pos, 100, so every value sits right after its field name.
        auto tokens = juce::StringArray::fromTokens (line.removeCharacters (":"), true);
        tokens.removeEmptyStrings();

        // "Cue ID : 1  Pos : 100  Chunk : data  Chk Start : 0  Blk Start : 0  Offset : 100" and
        // "Cue ID : 0  Type : 0  Start : 10  End : 20  Fraction : 0  Count : 0" (a loop).
        if (tokens.size() >= 4 && tokens[0] == "Cue" && tokens[1] == "ID")
        {
            // Looks up the token that follows a field name; for a cue line, field ("Offset") gives
            // the number printed after "Offset".
            const auto field = [&tokens] (const juce::String& name) { return tokens[tokens.indexOf (name) + 1]; };

            // Cue-point lines carry a "Pos" field and loop lines do not, which is how the two
            // kinds of "Cue ID" line are told apart. The printed Pos is placed where
            // describePositions puts the order, so the two descriptions can match.
            if (tokens.contains ("Pos"))
                cues.add (tokens[2] + "@" + field ("Offset") + "/" + field ("Pos"));
            else
                loops.add (field ("Start") + "-" + field ("End"));
        }
    }

    // Only cues and loops are produced, because labels, notes and regions are not parsed from this
    // output; tests compare this line with cuesAndLoops of the expected description.
    return "cues " + (cues.isEmpty() ? juce::String ("-") : cues.joinIntoString (" "))
         + " | loops " + (loops.isEmpty() ? juce::String ("-") : loops.joinIntoString (" "));
}

/** The cue and loop part of a description. */
juce::String cuesAndLoops (const juce::String& description)
{
    // Splits on "|" with no quote characters, which yields the five parts cues, labels, notes,
    // regions and loops; the kept parts are trimmed of the spaces around the separators.
    const auto parts = juce::StringArray::fromTokens (description, "|", {});
    return parts[0].trim() + " | " + parts[4].trim();
}

// Returns the data of the first chunk with the given four-character id, or an empty block when the
// file has none; tests use the empty block to check that a chunk was not written.
juce::MemoryBlock chunkData (const juce::File& file, const char* id)
{
    for (auto& chunk : chunk_test::readChunks (file))
        if (chunk.id == id)
            return chunk.data;

    return {};
}

class DocumentMetadataTest : public DocumentFixture
{
protected:
    // Both callbacks answer through callAsync, so the document receives its answer on a later turn
    // of the message loop, as it would from a real dialog, and not from inside its own call.
    DocumentMetadataTest()
    {
        document->setQuestionBox ([] (const juce::String&, const juce::String&, const juce::StringArray&,
                                      std::function<void (int)> onAnswer)
        {
            // Every question is answered with button 1; in this fixture every save that asks is
            // told to go ahead.
            juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });   // "Save"
        });

        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            // saveAsTarget is copied when the chooser runs, so a test must set it before calling
            // save (true); each Save As in these tests names a new file.
            juce::MessageManager::callAsync ([onChosen, chosen = saveAsTarget] { onChosen (chosen); });
        });
    }

    /** A 16-bit mono recording written by the program's own writer with the given metadata. */
    juce::File writeRecording (const juce::String& name, const Metadata& pairs, juce::int64 frames = 1000)
    {
        juce::StringPairArray metadata;
        for (auto& [key, value] : pairs)
            metadata.set (key, value);

        // A fixed seed makes every recording of the same length hold the same audio, whatever the
        // name or metadata.
        std::mt19937 rng (3);
        const auto audio = randomAudio (1, frames, rng);
        const auto file = folder[name];
        juce::mod::WavAudioFormat format;
        // The writer takes ownership of the released output stream, and the file is only complete
        // once the writer is destroyed at the end of this method.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), 48000.0,
                                                                                1u, 16, metadata, 0));
        const float* channels[] = { audio[0].data() };
        writer->writeFromFloatArrays (channels, 1, (int) frames);
        return file;
    }

    // Succeeds only when the edit was accepted and the document then finished its background work;
    // when the edit is refused, waitUntilIdle is never called.
    bool edited (bool accepted)
    {
        return accepted && waitUntilIdle();
    }

    SaveResult save (bool saveAs) { return saveAndWait (saveAs); }

    juce::StringPairArray readBack (const juce::File& file)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (context->formatManager.createReaderFor (file));
        // An unreadable file yields an empty map, so checks on its values fail on the missing keys
        // rather than crashing.
        return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
    }

    juce::String positions() const { return describePositions (document->getMetadataValues()); }

    juce::File saveAsTarget;
};

/** Three cue points (the first with a label and a note, the second with a region), a cue point
    at the end and one loop over a recording of 1000 frames. */
Metadata positionMetadata (bool withEndMarker = true)
{
    // Worked layout: cue 1 at frame 100 carries the label and the note, cue 2 at 300 starts the
    // 200-frame region (frames 300 to 500), cue 3 sits at 600, and the loop covers frames 700 to
    // 799. Cues 1 and 4 have an order equal to their offset, while cues 2 and 3 do not, which lets
    // the cases show when the order moves with the offset.
    Metadata m {
        { "NumCuePoints", withEndMarker ? "4" : "3" },
        { "Cue0Identifier", "1" }, { "Cue0Order", "100" }, { "Cue0Offset", "100" },
        { "Cue1Identifier", "2" }, { "Cue1Order", "7" }, { "Cue1Offset", "300" },
        { "Cue2Identifier", "3" }, { "Cue2Order", "2" }, { "Cue2Offset", "600" },
        { "NumCueLabels", "1" }, { "CueLabel0Identifier", "1" }, { "CueLabel0Text", "Take" },
        { "NumCueNotes", "1" }, { "CueNote0Identifier", "1" }, { "CueNote0Text", "Check the level" },
        { "NumCueRegions", "1" }, { "CueRegion0Identifier", "2" }, { "CueRegion0SampleLength", "200" },
        { "CueRegion0Purpose", "1919248754" }, { "CueRegion0Text", "Chorus" },
        { "NumSampleLoops", "1" }, { "Loop0Identifier", "5" }, { "Loop0Start", "700" }, { "Loop0End", "799" },
        { "bwav description", "Positions" },
    };

    // The end marker sits at offset 1000, the recording's last position, which is what the
    // tail-cut case relies on.
    if (withEndMarker)
        for (auto pair : Metadata { { "Cue3Identifier", "4" }, { "Cue3Order", "1000" }, { "Cue3Offset", "1000" } })
            m.push_back (pair);

    return m;
}
} // namespace

//==============================================================================
TEST_F (DocumentMetadataTest, BroadcastWavVersionAndUmidSurviveACutWhichMarksTheLoudnessUnknown)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");

    // The UMID in printable bytes, so that sndfile-info shows it as text.
    const juce::String umidText = "UMID-of-a-field-recorder-0123456789-abcdefghijklmnopqrstuvwxyz!!";
    // The UMID field of the bext chunk is 64 bytes, so the text must fill it exactly.
    ASSERT_EQ (umidText.length(), 64);

    // Version 2 carries the UMID and loudness fields; version 0 checks that a chunk without them
    // comes back unchanged byte for byte.
    for (const int version : { 2, 0 })
    {
        SCOPED_TRACE (version);
        const auto source = writeRecording ("bwf" + juce::String (version) + ".wav",
                                            { { "bwav description", "Take 4" }, { "bwav originator", "Recorder" },
                                              { "bwav time reference", "172800000" },
                                              { "bwav coding history", "A=PCM,F=48000,W=16,M=mono\r\n" } },
                                            4800);

        // The version 2 fields are written by the test, straight into the file's bytes.
        if (version == 2)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (source.loadFileAsData (bytes));
            // The writer's output is expected to place the bext id at byte 96, which the next
            // assertion checks; its data therefore starts 8 bytes later, after the id and size.
            auto* b = static_cast<juce::uint8*> (bytes.getData());
            const size_t bext = 96 + 8;
            ASSERT_EQ (juce::String (reinterpret_cast<const char*> (b + 96), 4), "bext");
            // Writes a 16-bit little-endian value; for -2300, the low byte is 0x04 and the high
            // byte 0xF7 in two's complement.
            const auto put16 = [b] (size_t offset, int value)
            {
                b[offset] = (juce::uint8) (value & 0xff);
                b[offset + 1] = (juce::uint8) ((value >> 8) & 0xff);
            };
            // Per the BWF bext layout, the version number sits at offset 346 of the chunk data and
            // the 64-byte UMID right after it, at 348.
            put16 (bext + 346, 2);
            std::memcpy (b + bext + 348, umidText.toRawUTF8(), 64);
            // Loudness values are stored in hundredths: -2300 is -23.00 LUFS, 550 is 5.50 LU and
            // -120 is -1.20 dBTP, which is what the sndfile-info checks below read. The five
            // values fill offsets 412 to 421.
            const int loudness[] = { -2300, 550, -120, -1500, -1800 };
            for (size_t i = 0; i < std::size (loudness); ++i)
                put16 (bext + 412 + 2 * i, loudness[i]);
            ASSERT_TRUE (source.replaceWithData (bytes.getData(), bytes.getSize()));
        }

        const auto sourceBext = chunkData (source, "bext");
        // 602 bytes is the fixed part of a bext chunk, before the coding history; a shorter chunk
        // would lack the fields the comparisons below read.
        ASSERT_GE (sourceBext.getSize(), 602u);

        // A save that edits no audio keeps the whole chunk, the measured loudness included.
        ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
        saveAsTarget = folder["kept" + juce::String (version) + ".wav"];
        // This save edits no audio, so the whole bext chunk, loudness included, must match the
        // source.
        ASSERT_EQ (save (true), SaveResult::savedOk);
        EXPECT_TRUE (chunkData (saveAsTarget, "bext") == sourceBext);
        const auto keptInfo = runProgram ({ findProgram ("sndfile-info"), "--broadcast", saveAsTarget.getFullPathName() }).output;

        if (version == 2)
        {
            EXPECT_TRUE (keptInfo.contains ("Loudness value           : -23.00 LUFS")) << keptInfo;
            EXPECT_TRUE (keptInfo.contains ("Loudness range           :   5.50 LU")) << keptInfo;
            EXPECT_TRUE (keptInfo.contains ("Max. true peak level     :  -1.20 dBTP")) << keptInfo;
            EXPECT_TRUE (keptInfo.contains ("Max. short term loudness : -18.00 LUFS")) << keptInfo;
        }

        // Cuts frames 1000 to 2000 of the 4800, an audio edit that invalidates the measured
        // loudness.
        ASSERT_TRUE (edited (document->cut ({ 1000, 2000 })));
        saveAsTarget = folder["saved" + juce::String (version) + ".wav"];
        ASSERT_EQ (save (true), SaveResult::savedOk);

        // After a cut the chunk comes back as it was but for the loudness, which described the
        // audio before the cut and is now "not known" (0x7FFF); version 0 has none and is
        // exactly what the writer has always written.
        const auto savedBext = chunkData (saveAsTarget, "bext");
        ASSERT_EQ (savedBext.getSize(), sourceBext.getSize());
        // Everything before the loudness fields must be untouched.
        EXPECT_EQ (std::memcmp (savedBext.begin(), sourceBext.begin(), 412), 0);
        // Everything after the five loudness values, from offset 422 to the end including the
        // coding history, must be untouched as well.
        EXPECT_EQ (std::memcmp (savedBext.begin() + 422, sourceBext.begin() + 422, savedBext.getSize() - 422), 0);

        const auto info = runProgram ({ findProgram ("sndfile-info"), "--broadcast", saveAsTarget.getFullPathName() }).output;

        if (version == 2)
        {
            // Each of the five values must now be 0x7FFF, which as hundredths is the 327.67 that
            // sndfile-info prints below.
            for (size_t i = 0; i < 5; ++i)
                EXPECT_EQ (juce::ByteOrder::littleEndianShort (savedBext.begin() + 412 + 2 * i), 0x7fff) << i;

            // libsndfile prints the "not known" value as it stands: 327.67.
            EXPECT_TRUE (info.contains ("BWF version              : 2")) << info;
            EXPECT_TRUE (info.contains (umidText)) << info;
            EXPECT_TRUE (info.contains ("Loudness value           : 327.67 LUFS")) << info;
            EXPECT_TRUE (info.contains ("Loudness range           : 327.67 LU")) << info;
            EXPECT_TRUE (info.contains ("Max. true peak level     : 327.67 dBTP")) << info;
            EXPECT_TRUE (info.contains ("Max. short term loudness : 327.67 LUFS")) << info;

            const auto saved = readBack (saveAsTarget);
            EXPECT_EQ (saved["bwav version"], "2");
            // The reader reports the UMID as the hex text of its 64 bytes, not as the characters
            // themselves.
            EXPECT_EQ (saved["bwav umid"], juce::String::toHexString (umidText.toRawUTF8(), 64, 0));
            EXPECT_EQ (saved["bwav loudness value"], "32767");
            EXPECT_EQ (saved["bwav max momentary loudness"], "32767");

            // Undo brings the measured values back with the audio they describe.
            ASSERT_TRUE (document->undo());
            // The restored value is the raw stored number in hundredths, not the printed -23.00.
            EXPECT_EQ (document->getMetadataValues()["bwav loudness value"], "-2300");
            EXPECT_EQ (document->getMetadataValues()["bwav max momentary loudness"], "-1500");
        }
        else
        {
            EXPECT_TRUE (savedBext == sourceBext);
            EXPECT_TRUE (info.contains ("BWF version              : 0")) << info;
            // A version 0 chunk gives the reader no version or loudness keys, so none are reported
            // after the save.
            EXPECT_FALSE (readBack (saveAsTarget).containsKey ("bwav version"));
            EXPECT_FALSE (readBack (saveAsTarget).containsKey ("bwav loudness value"));
        }
    }
}

// Every edit of the audio's level or content makes the measured loudness unknown; a change of
// metadata alone does not, and an edit that is undone brings it back.
TEST_F (DocumentMetadataTest, EveryAudioEditMarksTheLoudnessUnknown)
{
    const auto source = writeRecording ("loud.wav", { { "bwav description", "Take" }, { "bwav version", "2" },
                                                      { "bwav loudness value", "-2300" }, { "bwav loudness range", "550" },
                                                      { "bwav max true peak level", "-120" },
                                                      { "bwav max momentary loudness", "-1500" },
                                                      { "bwav max short term loudness", "-1800" } }, 4800);

    // Each edit returns whether the document accepted it. The paste entry first copies frames 0 to
    // 100, waits for the copy to finish and then pastes at frame 50.
    const std::pair<const char*, std::function<bool()>> edits[] = {
        { "normalize", [this] { return document->normalize ({ 0, 4800 }, 0.5f); } },
        { "mute", [this] { return document->mute ({ 100, 200 }); } },
        { "fade in", [this] { return document->fadeIn ({ 0, 100 }); } },
        { "fade out", [this] { return document->fadeOut ({ 4700, 4800 }); } },
        { "cut", [this] { return document->cut ({ 100, 200 }); } },
        { "delete", [this] { return document->deleteRange ({ 100, 200 }); } },
        { "paste", [this] { return document->copy ({ 0, 100 }) && waitUntilIdle() && document->paste (50); } },
        { "pick", [this] { return document->pick ({ 100, 4000 }); } },
        { "time-code trim", [this] { return document->tcTrim ({ 0, 100 }); } },
    };

    for (const auto& [name, edit] : edits)
    {
        SCOPED_TRACE (name);
        // Reloading the source for every edit starts each case from the stored -2300 measurement
        // and an empty history.
        ASSERT_TRUE (document->loadFiles ({ source }).wasOk());

        // A metadata edit leaves the measurement alone.
        ASSERT_TRUE (document->getMetadata().setValue ("bwav description", "Take 2"));
        EXPECT_EQ (document->getMetadataValues()["bwav loudness value"], "-2300");

        ASSERT_TRUE (edited (edit()));

        // All five loudness fields become 32767 (0x7FFF), not just the loudness value.
        for (auto* key : { "bwav loudness value", "bwav loudness range", "bwav max true peak level",
                           "bwav max momentary loudness", "bwav max short term loudness" })
            EXPECT_EQ (document->getMetadataValues()[key], "32767") << key;

        // Only the audio edit is undone: the loudness returns, while the earlier description
        // change to "Take 2" stays.
        ASSERT_TRUE (document->undo());
        EXPECT_EQ (document->getMetadataValues()["bwav loudness value"], "-2300");
        EXPECT_EQ (document->getMetadataValues()["bwav description"], "Take 2");
    }
}


TEST_F (DocumentMetadataTest, AnOriginatorReferenceAloneSurvivesSaving)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");
    // A "bext" chunk whose only field is the originator reference.
    const auto source = folder["ref.wav"];
    // A zeroed 602-byte bext chunk with "USREF0042" at offset 288, which follows the 256-byte
    // description and the 32-byte originator in the BWF layout.
    const auto bext = chunk_test::Bytes().zeros (288).text ("USREF0042").zeros (602 - 288 - 9).block();
    ASSERT_TRUE (chunk_test::writeWavWithChunks (source, { { "bext", bext } }));
    ASSERT_EQ (readBack (source)["bwav originator ref"], "USREF0042");

    // A metadata-only save in place, then a Save As of the reloaded file.
    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
    // Changing only ICMT makes the document unsaved without touching the audio, so save (false)
    // writes in place with no audio edit.
    ASSERT_TRUE (document->getMetadata().setValue ("ICMT", "checked"));
    ASSERT_EQ (save (false), SaveResult::savedOk);
    EXPECT_EQ (readBack (source)["bwav originator ref"], "USREF0042");
    EXPECT_EQ (readBack (source)["ICMT"], "checked");

    saveAsTarget = folder["copy.wav"];
    ASSERT_EQ (save (true), SaveResult::savedOk);
    EXPECT_EQ (readBack (saveAsTarget)["bwav originator ref"], "USREF0042");
    EXPECT_TRUE (runProgram ({ findProgram ("sndfile-info"), "--broadcast", saveAsTarget.getFullPathName() })
                     .output.contains ("Origination ref          : USREF0042"));
}

//==============================================================================
TEST_F (DocumentMetadataTest, CuePointsRegionsAndLoopsFollowEveryEdit)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");

    // remove stands for deleteRange; pick and trim call pick and tcTrim.
    enum class Op { cut, remove, paste, pick, trim };

    struct Case
    {
        const char* name;
        Op op;
        juce::Range<juce::int64> range;   // paste: the position in its start (50 frames from the head are pasted)
        const char* expected;
    };

    // The description of positionMetadata () as first loaded; every case must return to it after
    // undo.
    const juce::String initial = "cues 1@100/100 2@300/7 3@600/2 4@1000/1000 | labels 1 | notes 1 | regions 2+200 | loops 700-799";

    // Worked case, "cut across a region's end and a cue" (450 to 650): the region running 300 to
    // 500 loses 50 frames and becomes 2+150; cue 3 at 600 is removed; the loop moves back 200 to
    // 500-599; and the end marker goes from 1000 to 800. Orders that matched offsets, like
    // 4@800/800, move with them, while orders 7 and 2 stay. A paste inserts 50 frames before the
    // given frame, so pasting at a cue moves the cue, pasting at 799 widens the loop, and pasting
    // at 800 leaves it alone.
    const Case cases[] = {
        { "cut before every position", Op::cut, { 0, 50 },
          "cues 1@50/50 2@250/7 3@550/2 4@950/950 | labels 1 | notes 1 | regions 2+200 | loops 650-749" },
        { "cut across a cue with a label and a note", Op::cut, { 50, 150 },
          "cues 2@200/7 3@500/2 4@900/900 | labels - | notes - | regions 2+200 | loops 600-699" },
        { "cut inside a region", Op::cut, { 400, 450 },
          "cues 1@100/100 2@300/7 3@550/2 4@950/950 | labels 1 | notes 1 | regions 2+150 | loops 650-749" },
        { "cut across a region's end and a cue", Op::cut, { 450, 650 },
          "cues 1@100/100 2@300/7 4@800/800 | labels 1 | notes 1 | regions 2+150 | loops 500-599" },
        { "cut at a region's cue", Op::cut, { 300, 310 },
          "cues 1@100/100 3@590/2 4@990/990 | labels 1 | notes 1 | regions - | loops 690-789" },
        { "cut across a loop's start", Op::cut, { 650, 750 },
          "cues 1@100/100 2@300/7 3@600/2 4@900/900 | labels 1 | notes 1 | regions 2+200 | loops 650-699" },
        { "cut across a loop's end", Op::cut, { 750, 850 },
          "cues 1@100/100 2@300/7 3@600/2 4@900/900 | labels 1 | notes 1 | regions 2+200 | loops 700-749" },
        { "cut over a whole loop", Op::cut, { 690, 810 },
          "cues 1@100/100 2@300/7 3@600/2 4@880/880 | labels 1 | notes 1 | regions 2+200 | loops -" },
        { "cut of the tail keeps the end marker at the end", Op::cut, { 900, 1000 },
          "cues 1@100/100 2@300/7 3@600/2 4@900/900 | labels 1 | notes 1 | regions 2+200 | loops 700-799" },
        { "delete up to a cue", Op::remove, { 100, 300 },
          "cues 2@100/7 3@400/2 4@800/800 | labels - | notes - | regions 2+200 | loops 500-599" },
        { "paste before a region", Op::paste, { 200, 200 },
          "cues 1@100/100 2@350/7 3@650/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 750-849" },
        { "paste at a region's cue", Op::paste, { 300, 300 },
          "cues 1@100/100 2@350/7 3@650/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 750-849" },
        { "paste inside a region", Op::paste, { 400, 400 },
          "cues 1@100/100 2@300/7 3@650/2 4@1050/1050 | labels 1 | notes 1 | regions 2+250 | loops 750-849" },
        { "paste at a loop's start", Op::paste, { 700, 700 },
          "cues 1@100/100 2@300/7 3@600/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 750-849" },
        { "paste inside a loop", Op::paste, { 750, 750 },
          "cues 1@100/100 2@300/7 3@600/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 700-849" },
        { "paste at a loop's last frame", Op::paste, { 799, 799 },
          "cues 1@100/100 2@300/7 3@600/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 700-849" },
        { "paste after a loop", Op::paste, { 800, 800 },
          "cues 1@100/100 2@300/7 3@600/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 700-799" },
        { "paste at the end", Op::paste, { 1000, 1000 },
          "cues 1@100/100 2@300/7 3@600/2 4@1050/1050 | labels 1 | notes 1 | regions 2+200 | loops 700-799" },
        { "pick", Op::pick, { 200, 900 },
          "cues 2@100/7 3@400/2 4@700/700 | labels - | notes - | regions 2+200 | loops 500-599" },
        { "time-code trim", Op::trim, { 0, 150 },
          "cues 2@150/7 3@450/2 4@850/850 | labels - | notes - | regions 2+200 | loops 550-649" },
    };

    // One source serves every case, because each case reloads it and saves to its own numbered
    // file.
    const auto source = writeRecording ("cues.wav", positionMetadata());
    int saved = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
        ASSERT_EQ (positions(), initial);

        bool accepted = false;

        switch (c.op)
        {
            case Op::cut:    accepted = document->cut (c.range); break;
            case Op::remove: accepted = document->deleteRange (c.range); break;
            case Op::pick:   accepted = document->pick (c.range); break;
            case Op::trim:   accepted = document->tcTrim (c.range); break;
            case Op::paste:
                // The copy must finish before the paste, and it is not an edit of the document, so
                // only the paste is undone below.
                ASSERT_TRUE (edited (document->copy ({ 0, 50 })));
                accepted = document->paste (c.range.getStart());
                break;
        }

        ASSERT_TRUE (edited (accepted));
        EXPECT_EQ (positions(), c.expected);

        // One history step restores audio and positions together; redo moves them again.
        ASSERT_TRUE (document->undo());
        EXPECT_EQ (positions(), initial);
        // 1000 is the length writeRecording gives by default, so undo has restored the audio as
        // well as the positions.
        EXPECT_EQ (document->getTotalLength(), 1000);
        // canUndo being false shows that the edit, positions included, took one history step.
        EXPECT_FALSE (document->canUndo());
        ASSERT_TRUE (document->redo());
        EXPECT_EQ (positions(), c.expected);

        // The saved file holds them, as our reader and sndfile-info see it.
        saveAsTarget = folder["saved" + juce::String (saved++) + ".wav"];
        ASSERT_EQ (save (true), SaveResult::savedOk);
        // The same expected line is checked against the saved file through the program's reader
        // and, in its cue and loop part, through sndfile-info.
        EXPECT_EQ (describePositions (readBack (saveAsTarget)), c.expected);
        EXPECT_EQ (describeWithSndfile (saveAsTarget), cuesAndLoops (c.expected));
    }
}

TEST_F (DocumentMetadataTest, ACutOverEveryPositionWritesNoCueChunkAndNoAssociatedData)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");
    // Without the end marker, the cut from 50 to 950 covers every cue (100, 300, 600) and the loop
    // from 700 to 799, so no position remains.
    const auto source = writeRecording ("all.wav", positionMetadata (false));
    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());

    ASSERT_TRUE (edited (document->cut ({ 50, 950 })));
    EXPECT_EQ (positions(), "cues - | labels - | notes - | regions - | loops -");

    saveAsTarget = folder["none.wav"];
    ASSERT_EQ (save (true), SaveResult::savedOk);
    // An empty result means the saved file has no "cue " chunk at all, not an empty one.
    EXPECT_TRUE (chunkData (saveAsTarget, "cue ").isEmpty());

    const auto info = runProgram ({ findProgram ("sndfile-info"), saveAsTarget.getFullPathName() }).output;
    EXPECT_FALSE (info.contains ("cue  :")) << info;
    EXPECT_FALSE (info.contains ("adtl")) << info;
    // sndfile-info is expected to report a loop count of zero for the saved file.
    EXPECT_TRUE (info.contains ("Loop Count   : 0")) << info;
    // Unrelated metadata is kept even though every position was dropped.
    EXPECT_EQ (readBack (saveAsTarget)["bwav description"], "Positions");

    // Undo brings them all back.
    ASSERT_TRUE (document->undo());
    // Undo restores the associated texts, not just the identifiers listed by positions().
    EXPECT_EQ (positions(), "cues 1@100/100 2@300/7 3@600/2 | labels 1 | notes 1 | regions 2+200 | loops 700-799");
    EXPECT_EQ (document->getMetadataValues()["CueLabel0Text"], "Take");
    EXPECT_EQ (document->getMetadataValues()["CueRegion0Text"], "Chorus");
}

TEST_F (DocumentMetadataTest, TheClipboardCarriesAudioOnly)
{
    const auto source = writeRecording ("clip.wav", positionMetadata());
    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());

    // The cut removes frames 50 to 150 with cue 1 and its label and note; pasting the same 100
    // frames back at 50 restores the length of 1000, so the other positions return to their
    // original offsets.
    ASSERT_TRUE (edited (document->cut ({ 50, 150 })));
    ASSERT_TRUE (edited (document->paste (50)));

    // The cue point cut with the audio does not come back with it.
    EXPECT_EQ (positions(), "cues 2@300/7 3@600/2 4@1000/1000 | labels - | notes - | regions 2+200 | loops 700-799");

    // Two undos, one for the paste and one for the cut.
    ASSERT_TRUE (document->undo());
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (positions(), "cues 1@100/100 2@300/7 3@600/2 4@1000/1000 | labels 1 | notes 1 | regions 2+200 | loops 700-799");
    EXPECT_EQ (document->getMetadataValues()["CueNote0Text"], "Check the level");
}

TEST_F (DocumentMetadataTest, RampEditsMoveNothing)
{
    const auto source = writeRecording ("ramp.wav", positionMetadata());
    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
    // positionMetadata holds no loudness fields, so an edit that keeps the length should leave the
    // whole map equal.
    const auto before = document->getMetadataValues();

    // Muting 50 to 650 and fading 0 to 400 change levels only, so no frame moves and no cue,
    // region or loop shifts.
    ASSERT_TRUE (edited (document->mute ({ 50, 650 })));
    ASSERT_TRUE (edited (document->fadeIn ({ 0, 400 })));
    EXPECT_TRUE (document->getMetadataValues() == before);
}

// Genre and language as ffmpeg and the taggers store them in "INFO" ("IGNR", "ILNG") stay with the
// recording when it is saved, as do the common tags.
TEST_F (DocumentMetadataTest, TheCommonInfoTagsOfOtherProgramsSurviveSaving)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    const auto source = folder["tagged.wav"];
    // A tenth of a second of 24-bit sine with four tags that ffmpeg writes into the file's INFO
    // list.
    ASSERT_EQ (runProgram ({ findProgram ("ffmpeg"), "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                             "sine=f=440:d=0.1:sample_rate=48000", "-c:a", "pcm_s24le",
                             "-metadata", "title=Dawn chorus", "-metadata", "genre=Field recording",
                             "-metadata", "language=eng", "-metadata", "track=7", source.getFullPathName() })
                  .exitCode, 0);

    const auto tags = [] (const juce::File& file)
    {
        // Asks ffprobe for only these four tags, one "TAG:name=value" line each, so both reads
        // list the same fields.
        auto lines = juce::StringArray::fromLines (runProgram ({ findProgram ("ffprobe"), "-v", "error", "-show_entries",
                                                                 "format_tags=title,genre,language,track", "-of",
                                                                 "default=nw=1", file.getFullPathName() })
                                                       .output.trim());
        // Sorting both reads the same way makes the comparison independent of the order ffprobe
        // prints them in.
        lines.sort (false);   // in the order of the ids in the file
        return lines.joinIntoString ("\n");
    };

    const auto original = tags (source);
    ASSERT_TRUE (original.contains ("TAG:genre=Field recording")) << original;
    ASSERT_TRUE (original.contains ("TAG:language=eng")) << original;
    ASSERT_TRUE (original.contains ("TAG:track=7")) << original;

    // Saved in place after a cut, and saved as a new file.
    ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
    // A deletion of the first 100 frames, so the in-place save has to rewrite the audio and not
    // just patch metadata.
    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_EQ (save (false), SaveResult::savedOk);
    EXPECT_EQ (tags (source), original);

    saveAsTarget = folder["copy.wav"];
    ASSERT_EQ (save (true), SaveResult::savedOk);
    EXPECT_EQ (tags (saveAsTarget), original);
}

//==============================================================================
namespace
{
/** A 16-bit mono recording of one second at 48 kHz with a sampler chunk of two loops, every field
    set, written byte by byte. */
juce::MemoryBlock twoLoopSamplerRecording (juce::MemoryBlock& smpl)
{
    // The nine header words of the sampler chunk with two loops, then one loop of six words per
    // line: identifier, type, start, end, fraction and play count. The second loop is 8, type 1,
    // frames 1000 to 2000, fraction 0x40000000 (1073741824) and count 3, as the sndfile-info check
    // expects. The header's 0x80000000 is 2147483648, the value exiftool is expected to print for
    // MIDIPitchFraction.
    chunk_test::Bytes s;
    s.u32 (1).u32 (2).u32 (20833).u32 (61).u32 (0x80000000u).u32 (25).u32 (0x01020304).u32 (2).u32 (0);
    s.u32 (7).u32 (0).u32 (100).u32 (900).u32 (0).u32 (0);
    s.u32 (8).u32 (1).u32 (1000).u32 (2000).u32 (0x40000000u).u32 (3);
    smpl = s.block();

    chunk_test::Bytes body;
    // PCM, mono, 48000 Hz, 96000 bytes per second, 2-byte frames, 16 bits.
    body.id ("WAVE").id ("fmt ").u32 (16).u16 (1).u16 (1).u32 (48000).u32 (96000).u16 (2).u16 (16);
    body.id ("smpl").u32 ((juce::uint32) smpl.getSize()).raw (smpl.getData(), smpl.getSize());
    // 96000 bytes of data are 48000 frames of 2 bytes, one second.
    body.id ("data").u32 (96000);

    for (int i = 0; i < 48000; ++i)
        body.u16 ((juce::uint16) (i * 7));

    const auto b = body.block();
    // The RIFF size counts everything after itself: "WAVE" and the three chunks.
    return chunk_test::Bytes().id ("RIFF").u32 ((juce::uint32) b.getSize()).raw (b.getData(), b.getSize()).block();
}

/** One line of ffprobe's stream description. */
juce::String ffprobeStream (const juce::File& file, const char* entry)
{
    // default=nw=1:nk=1 prints the bare value, without section wrappers or key, so the result can
    // be compared directly.
    return runProgram ({ findProgram ("ffprobe"), "-v", "error", "-select_streams", "a:0", "-show_entries",
                         juce::String ("stream=") + entry, "-of", "default=nw=1:nk=1", file.getFullPathName() })
        .output.trim();
}
} // namespace

// A save writes a sampler chunk only for a recording that had one (sndfile-info and exiftool find
// none in files of sox and ffmpeg after a cut), and keeps every field of one it had when no loop moved.
TEST_F (DocumentMetadataTest, ASaveAddsNoSamplerChunkAndKeepsOneItHad)
{
    // GTEST_SKIP returns from the test, so the first missing program stops it before any file is
    // written.
    for (auto* program : { "sox", "ffmpeg", "sndfile-info", "exiftool" })
        if (findProgram (program).isEmpty())
            GTEST_SKIP() << program << " is not installed";

    const auto soxFile = folder["sox.wav"];
    // One second of 24-bit stereo sine with no bext chunk; the description set below gives it one.
    ASSERT_EQ (runProgram ({ "sox", "-n", "-b", "24", "-r", "48000", "-c", "2", soxFile.getFullPathName(),
                             "synth", "1", "sine", "440", "vol", "0.5" }).exitCode, 0);
    const auto ffmpegFile = folder["ffmpeg.wav"];
    ASSERT_EQ (runProgram ({ findProgram ("ffmpeg"), "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=1:sample_rate=48000",
                             "-c:a", "pcm_s16le", "-write_bext", "1", "-metadata", "description=Take 4",
                             "-metadata", "originator=Recorder", ffmpegFile.getFullPathName() }).exitCode, 0);
    juce::MemoryBlock sourceSmpl;
    const auto loopsFile = folder["loops.wav"];
    const auto loopsBytes = twoLoopSamplerRecording (sourceSmpl);
    ASSERT_TRUE (loopsFile.replaceWithData (loopsBytes.getData(), loopsBytes.getSize()));

    // Only the hand-written file starts with a sampler chunk, so only it should keep one after the
    // save.
    const std::pair<juce::File, bool> cases[] = { { soxFile, false }, { ffmpegFile, false }, { loopsFile, true } };

    for (const auto& [file, hadSampler] : cases)
    {
        SCOPED_TRACE (file.getFileName());
        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());

        // The sox file gets its description here; the cut lies after both loops.
        ASSERT_TRUE (document->getMetadata().setValue ("bwav description", "Described"));
        // Frames 40000 to 41000 lie after both loops (which end at 900 and 2000), so the sampler
        // chunk has no reason to change.
        ASSERT_TRUE (edited (document->cut ({ 40000, 41000 })));
        ASSERT_EQ (save (false), SaveResult::savedOk);

        // libsndfile notes that an extensible file (the sox file keeps its mask) has no "fact" chunk,
        // as it does for ffmpeg's own: that note is no inconsistency of the save.
        const auto info = runProgram ({ findProgram ("sndfile-info"), file.getFullPathName() }).output
                              .replace ("**** All non-PCM format files should have a 'fact' chunk.", {});
        const auto tags = runProgram ({ findProgram ("exiftool"), "-a", "-G1", "-s", file.getFullPathName() }).output;
        EXPECT_TRUE (info.contains ("bext :")) << info;
        // Once the fact-chunk note is removed, any remaining "should" in sndfile-info's output
        // marks an inconsistency in the saved file.
        EXPECT_FALSE (info.contains ("should")) << info;
        EXPECT_FALSE (tags.contains ("Warning")) << tags;
        EXPECT_EQ (readBack (file)["bwav description"], "Described");

        if (hadSampler)
        {
            // The saved chunk must match the source byte for byte, so every field written above,
            // not just the loops, is kept.
            EXPECT_TRUE (chunkData (file, "smpl") == sourceSmpl);
            EXPECT_TRUE (info.contains ("Cue ID :  8  Type :  1  Start :  1000  End :  2000  Fraction : 1073741824  Count :     3")) << info;
            EXPECT_TRUE (tags.contains ("MIDIPitchFraction               : 2147483648")) << tags;
            EXPECT_TRUE (tags.contains ("SMPTEOffset                     : 01:02:03:04")) << tags;
        }
        else
        {
            EXPECT_FALSE (info.contains ("smpl")) << info;
            EXPECT_FALSE (tags.contains ("MIDIUnityNote")) << tags;
            EXPECT_TRUE (chunkData (file, "smpl").isEmpty());
        }
    }
}

// Discrete tracks (mask 0, as field recorders write them) stay discrete, 5.1 with side channels
// stays that layout and stereo stays stereo through a cut and a save, as ffprobe reads them.
TEST_F (DocumentMetadataTest, ASaveKeepsTheChannelMask)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    // Raw samples without a layout, which ffmpeg is told not to guess: the mask is written as 0.
    std::mt19937 rng (5);
    // One second of eight channels of 3-byte samples; read as six channels, the same bytes give
    // 64000 frames. The low six bits per byte keep the values small.
    std::vector<juce::uint8> raw (48000 * 8 * 3);
    for (auto& b : raw)
        b = (juce::uint8) (rng() & 0x3f);
    const auto rawFile = folder["tracks.raw"];
    ASSERT_TRUE (rawFile.replaceWithData (raw.data(), raw.size()));

    struct Case { const char* name; juce::StringArray input; const char* mask; };
    // "-guess_layout_max 0" keeps ffmpeg from assigning a layout to the raw tracks, so they stay
    // discrete.
    const Case cases[] = {
        { "six tracks", { "-guess_layout_max", "0", "-f", "s24le", "-ar", "48000", "-ac", "6", "-i", rawFile.getFullPathName() }, "0" },
        { "eight tracks", { "-guess_layout_max", "0", "-f", "s24le", "-ar", "48000", "-ac", "8", "-i", rawFile.getFullPathName() }, "0" },
        { "5.1 side", { "-f", "lavfi", "-i", "sine=f=440:d=1:sample_rate=48000", "-af", "aformat=channel_layouts=5.1(side)" }, "1551" },
        { "stereo", { "-f", "lavfi", "-i", "sine=f=440:d=1:sample_rate=48000", "-ac", "2" }, "3" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder[juce::String (c.name).replaceCharacter (' ', '_') + ".wav"];
        juce::StringArray args { findProgram ("ffmpeg"), "-v", "error" };
        args.addArray (c.input);
        args.addArray ({ "-c:a", "pcm_s24le", file.getFullPathName() });
        ASSERT_EQ (runProgram (args).exitCode, 0);

        const auto layout = ffprobeStream (file, "channel_layout");
        // The frame count before the save, from which the cut of 1000 frames is subtracted below.
        const auto frames = ffprobeStream (file, "duration_ts").getLargeIntValue();
        // Checks that the program's reader sees the mask ffmpeg wrote before any save, so a later
        // mismatch lies with the save.
        ASSERT_EQ (readBack (file)["ChannelMask"], c.mask) << layout;

        ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
        // Cuts frames 1000 to 2000; the six-track file has 64000 frames, the others 48000.
        ASSERT_TRUE (edited (document->cut ({ 1000, 2000 })));
        ASSERT_EQ (save (false), SaveResult::savedOk);

        EXPECT_EQ (ffprobeStream (file, "channel_layout"), layout);
        EXPECT_EQ (ffprobeStream (file, "duration_ts").getLargeIntValue(), frames - 1000);
        EXPECT_EQ (readBack (file)["ChannelMask"], c.mask);
    }
}

// The time-code trim moves the iXML copy of the start time with "bwav time reference"; every
// other byte of the iXML stays, and an iXML without time fields is kept as it was.
TEST_F (DocumentMetadataTest, TheTimeCodeTrimMovesTheIxmlTimeFields)
{
    WAVORIUM_REQUIRE_PROGRAM ("exiftool");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");

    // Builds an iXML text whose sample stamp and BWF time reference low word are given; all other
    // elements stay fixed, so any byte the save changes outside those two is caught.
    const auto xml = [] (const char* stamp, const char* reference)
    {
        return juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML><IXML_VERSION>1.5</IXML_VERSION>"
                             "<SCENE>12A</SCENE><TAKE>3</TAKE><SPEED><TIMESTAMP_SAMPLE_RATE>48000</TIMESTAMP_SAMPLE_RATE>"
                             "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>0</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>"
                             "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>")
             + stamp + "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO></SPEED><BEXT><BWF_TIME_REFERENCE_LOW>" + reference
             + "</BWF_TIME_REFERENCE_LOW><BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH></BEXT></BWFXML>\n";
    };

    const juce::String plain = "<?xml version=\"1.0\"?>\n<BWFXML><SCENE>1</SCENE></BWFXML>\n";

    // Worked trim: removing the first 48000 frames at 48000 Hz adds one second, so both 172800000
    // (3600 s) become 172848000 (3601 s). The plain iXML has no time fields and must come back
    // unchanged.
    const std::pair<juce::String, juce::String> cases[] = {
        { xml ("172800000", "172800000"), xml ("172848000", "172848000") },
        { plain, plain },
    };

    int saved = 0;

    for (const auto& [before, after] : cases)
    {
        const auto source = writeRecording ("ixml" + juce::String (saved) + ".wav",
                                            { { "bwav description", "Take" }, { "bwav time reference", "172800000" },
                                              { "iXML", before } }, 96000);
        ASSERT_TRUE (document->loadFiles ({ source }).wasOk());
        ASSERT_TRUE (edited (document->tcTrim ({ 0, 48000 })));
        saveAsTarget = folder["trimmed" + juce::String (saved++) + ".wav"];
        ASSERT_EQ (save (true), SaveResult::savedOk);

        // The saved iXML chunk is compared byte for byte with the text as
        // WavChunkData::zeroEndedText lays it out.
        const auto expected = juce::mod::WavChunkData::zeroEndedText (after);
        EXPECT_TRUE (chunkData (saveAsTarget, "iXML") == expected) << chunkData (saveAsTarget, "iXML").toString();

        const auto info = runProgram ({ findProgram ("sndfile-info"), "--broadcast", saveAsTarget.getFullPathName() }).output;
        // Both cases set bwav time reference, so in both the trim must move it to 3601 seconds,
        // which is 172848000 divided by 48000.
        EXPECT_TRUE (info.contains ("Time ref                 : 0x00a4d7380 (3601.000000 seconds)")) << info;

        if (before != plain)
        {
            // Only the first case has time fields for exiftool to show; it must see the moved
            // values and the unchanged take.
            const auto tags = runProgram ({ findProgram ("exiftool"), "-a", "-s", saveAsTarget.getFullPathName() }).output;
            EXPECT_TRUE (tags.contains ("BwfxmlBextBwfTimeReferenceLow   : 172848000")) << tags;
            EXPECT_TRUE (tags.contains ("BwfxmlSpeedTimestampSamplesSinceMidnightLo: 172848000")) << tags;
            EXPECT_TRUE (tags.contains ("BwfxmlTake                      : 3")) << tags;
        }
    }
}
