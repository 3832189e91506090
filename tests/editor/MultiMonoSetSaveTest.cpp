#include "DocumentTestSupport.h"
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChunkTestHelpers.h"

#include <csignal>
#include <sys/resource.h>

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;
using testing_support::findProgram;
using testing_support::runProgram;

// A multi-mono set as field recorders write it: one mono Broadcast WAV file per track, each naming
// its own track in its bext description, its iXML and its INFO title, with its own time reference,
// loudness and cue points. Every save writes each member's own metadata, moved by the edit.
namespace
{
constexpr double rate = 48000.0;
constexpr juce::int64 frames = 96000;
const char* const trackNames[] = { "Boom left", "Lav Anna", "Lav Ben", "Plant" };

/** What member i of a set of recordings holds: with identical metadata every member holds the
    first one's. */
struct Member
{
    int index;
    juce::String track;
    juce::int64 timeReference;
    int loudness;                  // hundredths of LUFS
    juce::uint32 cueA, cueB;       // identifiers
    juce::int64 cueAOffset, cueBOffset;

    static Member of (int index, bool distinct)
    {
        const auto i = distinct ? index : 0;
        return { i, trackNames[i], 950400000 + 48000 * (juce::int64) i, -2300 - 100 * i,
                 (juce::uint32) (10 * i + 11), (juce::uint32) (10 * i + 12), 30000 + 100 * (juce::int64) i,
                 60000 + 1000 * (juce::int64) i };
    }

    juce::String ixml (juce::int64 reference) const
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML><IXML_VERSION>1.61</IXML_VERSION><NOTE>"
               + track.toLowerCase() + "</NOTE><BEXT><BWF_TIME_REFERENCE_LOW>" + juce::String (reference)
               + "</BWF_TIME_REFERENCE_LOW><BWF_TIME_REFERENCE_HIGH>0</BWF_TIME_REFERENCE_HIGH></BEXT>"
                 "<TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>"
               + track.toLowerCase() + "</NAME></TRACK></TRACK_LIST></BWFXML>\n";
    }

    juce::StringPairArray metadata() const
    {
        juce::StringPairArray m;
        m.set ("bwav description", track);
        m.set ("bwav originator", "Field recorder");
        m.set ("bwav time reference", juce::String (timeReference));
        m.set ("bwav version", "2");
        m.set ("bwav loudness value", juce::String (loudness));
        m.set ("bwav loudness range", "550");
        m.set ("bwav max true peak level", "-120");
        m.set ("bwav max momentary loudness", "-1500");
        m.set ("bwav max short term loudness", "-1800");
        m.set ("INAM", "Scene 5 " + track);
        m.set ("iXML", ixml (timeReference));
        m.set ("NumCuePoints", "2");
        m.set ("Cue0Identifier", juce::String (cueA));
        m.set ("Cue0Offset", juce::String (cueAOffset));
        m.set ("Cue1Identifier", juce::String (cueB));
        m.set ("Cue1Offset", juce::String (cueBOffset));

        // Chunks that no edit changes: axml, inst, acid and Trkn.
        m.set ("ISRC", "GBAAA240000" + juce::String (index));
        m.set ("MidiUnityNote", juce::String (60 + index));
        m.set ("LowNote", "0");
        m.set ("HighNote", "127");
        m.set ("acid beats", juce::String (4 + index));
        m.set ("acid numerator", "4");
        m.set ("acid denominator", "4");
        m.set ("acid tempo", juce::String (120 + index));
        m.set ("tracktion loop info", "loop " + track);
        return m;
    }
};

/** The fields of a file that exiftool and sndfile-info report, one "name: value" per line: bext
    description and time reference, INFO title, iXML note, track name and time reference, the
    loudness and the cue points (identifier@offset). */
juce::String describeWithPeers (const juce::File& file)
{
    const auto json = juce::JSON::parse (runProgram ({ findProgram ("exiftool"), "-j", "-a", "-s", file.getFullPathName() }).output);
    const auto tags = json[0];
    juce::StringArray lines;

    for (auto* name : { "Description", "TimeReference", "Title", "BwfxmlNote", "BwfxmlTrackListTrackName",
                        "BwfxmlBextBwfTimeReferenceLow", "BitsPerSample", "NumChannels" })
        lines.add (juce::String (name) + ": " + tags[name].toString());

    const auto broadcast = runProgram ({ findProgram ("sndfile-info"), "--broadcast", file.getFullPathName() }).output;

    for (auto line : juce::StringArray::fromLines (broadcast))
        if (line.startsWith ("Loudness value"))
            lines.add (line.replace (" ", ""));

    juce::StringArray cues;

    for (auto line : juce::StringArray::fromLines (runProgram ({ findProgram ("sndfile-info"), file.getFullPathName() }).output))
    {
        // "Cue ID : 11  Pos : 30000  Chunk : data  Chk Start : 0  Blk Start : 0  Offset : 30000"
        auto tokens = juce::StringArray::fromTokens (line.removeCharacters (":"), true);
        tokens.removeEmptyStrings();

        if (tokens.size() >= 4 && tokens[0] == "Cue" && tokens[1] == "ID" && tokens.contains ("Offset"))
            cues.add (tokens[2] + "@" + tokens[tokens.indexOf ("Offset") + 1]);
    }

    lines.add ("cues: " + cues.joinIntoString (" "));
    return lines.joinIntoString ("\n");
}

/** What the peers report for a member holding these values (24 bits unless told). */
juce::String expectedDescription (const Member& m, juce::int64 timeReference, const juce::String& loudness,
                                  const juce::String& cues, int bits = 24)
{
    return juce::StringArray {
        "Description: " + m.track,
        "TimeReference: " + juce::String (timeReference),
        "Title: Scene 5 " + m.track,
        "BwfxmlNote: " + m.track.toLowerCase(),
        "BwfxmlTrackListTrackName: " + m.track.toLowerCase(),
        "BwfxmlBextBwfTimeReferenceLow: " + juce::String (timeReference),
        "BitsPerSample: " + juce::String (bits),
        "NumChannels: 1",
        "Loudnessvalue" + loudness,
        "cues: " + cues,
    }.joinIntoString ("\n");
}

/** The chunks of a file that no edit changes (axml, inst, acid, Trkn and the INFO list), with their bytes. */
std::vector<chunk_test::Chunk> unmovedChunks (const juce::File& file)
{
    std::vector<chunk_test::Chunk> kept;

    for (auto& chunk : chunk_test::readChunks (file))
        if (chunk.id == "axml" || chunk.id == "inst" || chunk.id == "acid" || chunk.id == "Trkn"
            || (chunk.id == "LIST" && chunk.data.getSize() >= 4 && std::memcmp (chunk.data.getData(), "INFO", 4) == 0))
            kept.push_back (chunk);

    return kept;
}

bool sameChunks (const std::vector<chunk_test::Chunk>& a, const std::vector<chunk_test::Chunk>& b)
{
    return a.size() == b.size()
        && std::equal (a.begin(), a.end(), b.begin(), [] (auto& x, auto& y) { return x.id == y.id && x.data == y.data; });
}

/** A file's samples as sox reads them, as left-aligned 32-bit integers. */
std::vector<int> soxSamples (const juce::File& file)
{
    bool ok = false;
    const auto bytes = testing_support::runProgramForStdout ({ findProgram ("sox"), file.getFullPathName(), "-t", "s32", "-" }, &ok);
    EXPECT_TRUE (ok) << file.getFullPathName();
    std::vector<int> samples (bytes.getSize() / 4);

    if (! samples.empty())
        std::memcpy (samples.data(), bytes.getData(), samples.size() * 4);

    return samples;
}

class SetSaveTest : public DocumentFixture
{
protected:
    SetSaveTest()
    {
        // Every question is answered "Save"; Save as goes to saveAsTarget.
        document->setQuestionBox ([] (const juce::String&, const juce::String&, const juce::StringArray&,
                                      std::function<void (int)> onAnswer)
        {
            juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });
        });

        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            juce::MessageManager::callAsync ([onChosen, chosen = saveAsTarget] { onChosen (chosen); });
        });
    }

    /** Members "<base>1.wav" ... of noise of their own, through the program's writer. */
    juce::Array<juce::File> writeSet (const juce::String& base, int count, bool distinct,
                                      std::vector<int> depths = {}, juce::int64 length = frames)
    {
        juce::Array<juce::File> files;
        std::mt19937 rng (77);

        for (int i = 0; i < count; ++i)
        {
            const auto file = folder[base + juce::String (i + 1) + ".wav"];
            const auto audio = randomAudio (1, length, rng);
            const auto bits = depths.empty() ? 24 : depths[(size_t) i];
            juce::mod::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (file.createOutputStream().release(), rate, 1u,
                                                                                    bits, Member::of (i, distinct).metadata(), 0));
            const float* channels[] = { audio[0].data() };
            EXPECT_TRUE (writer->writeFromFloatArrays (channels, 1, (int) length));
            files.add (file);
        }

        return files;
    }

    bool edited (bool accepted) { return accepted && waitUntilIdle(); }

    SaveResult save (bool saveAs = false) { return saveAndWait (saveAs); }

    juce::File saveAsTarget;
};

#define WAVORIUM_REQUIRE_PEERS \
    WAVORIUM_REQUIRE_PROGRAM ("exiftool"); \
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info"); \
    WAVORIUM_REQUIRE_PROGRAM ("sox")
} // namespace

//==============================================================================
// Cut, time-code trim and normalize of two- and four-member sets, each saved in place: every member
// keeps its own description, title, iXML and cue points, moved by the edit; a trim moves each
// member's own time reference; every member's loudness becomes not known. Sets whose members hold
// the same metadata come out as before: all alike.
TEST_F (SetSaveTest, EachMemberKeepsItsOwnMetadataMovedByTheEdit)
{
    WAVORIUM_REQUIRE_PEERS;

    enum class Edit { cut, tcTrim, normalize };
    struct Case { int members; Edit edit; bool distinct; };
    const Case cases[] = {
        { 2, Edit::cut, true }, { 2, Edit::tcTrim, true }, { 2, Edit::normalize, true },
        { 4, Edit::cut, true }, { 4, Edit::tcTrim, true }, { 4, Edit::normalize, true },
        { 2, Edit::tcTrim, false },
    };

    int run = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("members " + juce::String (c.members) + ", edit " + juce::String ((int) c.edit)
                      + (c.distinct ? ", distinct" : ", identical"));
        const auto files = writeSet ("set" + juce::String (run++) + "_", c.members, c.distinct);

        std::vector<std::vector<int>> before;
        std::vector<std::vector<chunk_test::Chunk>> chunksBefore;

        for (auto& file : files)
        {
            before.push_back (soxSamples (file));
            chunksBefore.push_back (unmovedChunks (file));
            ASSERT_EQ (chunksBefore.back().size(), 5u);
        }

        ASSERT_TRUE (document->loadFiles (files).wasOk());
        ASSERT_EQ (document->getSampleRateAndChannels().numChannels, c.members);

        // The editor shows the first member's metadata.
        EXPECT_EQ (document->getMetadata().getValue ("bwav description"), trackNames[0]);

        const juce::Range<juce::int64> removed = c.edit == Edit::cut      ? juce::Range<juce::int64> (24000, 48000)
                                               : c.edit == Edit::tcTrim   ? juce::Range<juce::int64> (0, 24000)
                                                                          : juce::Range<juce::int64>();
        const auto gain = 0.5f;

        if (c.edit == Edit::cut)
            ASSERT_TRUE (edited (document->cut (removed)));
        else if (c.edit == Edit::tcTrim)
            ASSERT_TRUE (edited (document->tcTrim (removed)));
        else
            ASSERT_TRUE (edited (document->normalize ({ 0, frames }, gain)));

        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
        ASSERT_EQ (save(), SaveResult::savedOk);
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        // The factor normalize applied: the gain over the set's peak, as the editor reads samples.
        double peak = 0.0;
        for (auto& member : before)
            for (auto s : member)
                peak = std::max (peak, std::abs ((double) s) / 2147483647.0);

        const auto factor = (double) gain / peak;

        for (int i = 0; i < c.members; ++i)
        {
            SCOPED_TRACE (files[i].getFileName());
            const auto m = Member::of (i, c.distinct);
            const auto trimmed = c.edit == Edit::tcTrim ? removed.getLength() : 0;
            const auto cues = c.edit == Edit::cut
                                  ? juce::String (m.cueB) + "@" + juce::String (m.cueBOffset - removed.getLength())
                                  : juce::String (m.cueA) + "@" + juce::String (m.cueAOffset - removed.getLength()) + " "
                                        + juce::String (m.cueB) + "@" + juce::String (m.cueBOffset - removed.getLength());

            EXPECT_EQ (describeWithPeers (files[i]), expectedDescription (m, m.timeReference + trimmed, ":327.67LUFS", cues));
            EXPECT_TRUE (sameChunks (unmovedChunks (files[i]), chunksBefore[(size_t) i]));

            auto expected = before[(size_t) i];
            expected.erase (expected.begin() + (ptrdiff_t) removed.getStart(), expected.begin() + (ptrdiff_t) removed.getEnd());
            const auto saved = soxSamples (files[i]);
            ASSERT_EQ (saved.size(), expected.size());

            if (c.edit != Edit::normalize)
            {
                EXPECT_TRUE (saved == expected);
                continue;
            }

            // Within one step of 24 bits of the scaled original (the float gain and the rounding).
            double worst = 0.0;
            for (size_t k = 0; k < saved.size(); ++k)
                worst = std::max (worst, std::abs ((double) saved[k] - (double) expected[k] * factor));

            EXPECT_LE (worst, 512.0);
        }
    }
}

// Undo and redo reach every member's metadata: after three edits undone, a save in place writes each
// member's metadata and samples as they were.
TEST_F (SetSaveTest, UndoingEveryEditRestoresEachMembersMetadata)
{
    WAVORIUM_REQUIRE_PEERS;

    const auto files = writeSet ("Take_", 4, true);
    juce::StringArray opened;
    std::vector<std::vector<int>> samples;
    std::vector<juce::MemoryBlock> bytes (4);

    for (int i = 0; i < files.size(); ++i)
    {
        opened.add (describeWithPeers (files[i]));
        samples.push_back (soxSamples (files[i]));
        ASSERT_TRUE (files[i].loadFileAsData (bytes[(size_t) i]));
    }

    ASSERT_TRUE (document->loadFiles (files).wasOk());
    std::vector<juce::StringPairArray> loaded, edited;

    for (int i = 0; i < files.size(); ++i)
        loaded.push_back (document->getMemberMetadataValues (i));

    EXPECT_EQ (loaded[1]["bwav description"], trackNames[1]);
    EXPECT_TRUE (document->getMemberMetadataValues (4).getAllKeys().isEmpty());

    ASSERT_TRUE (this->edited (document->tcTrim ({ 0, 6000 })));
    ASSERT_TRUE (this->edited (document->cut ({ 20000, 30000 })));
    ASSERT_TRUE (this->edited (document->normalize ({ 0, 1000 }, 0.9f)));

    for (int i = 0; i < files.size(); ++i)
    {
        edited.push_back (document->getMemberMetadataValues (i));
        EXPECT_EQ (edited.back()["bwav time reference"], juce::String (Member::of (i, true).timeReference + 6000));
        EXPECT_EQ (edited.back()["bwav loudness value"], "32767");
    }

    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE (document->undo());

    EXPECT_FALSE (document->canUndo());

    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ (document->getMemberMetadataValues (i), loaded[(size_t) i]) << i;

    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE (document->redo());

    for (int i = 0; i < files.size(); ++i)
        EXPECT_EQ (document->getMemberMetadataValues (i), edited[(size_t) i]) << i;

    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE (document->undo());

    ASSERT_TRUE (document->hasChangedSinceSaved());
    ASSERT_EQ (save(), SaveResult::savedOk);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    for (int i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE (files[i].getFileName());
        EXPECT_EQ (describeWithPeers (files[i]), opened[i]);
        EXPECT_TRUE (soxSamples (files[i]) == samples[(size_t) i]);

        // Written again by the writer that made it, with the same metadata: the very same bytes.
        juce::MemoryBlock saved;
        ASSERT_TRUE (files[i].loadFileAsData (saved));
        EXPECT_TRUE (saved == bytes[(size_t) i]);
    }
}

// A value set through the metadata node is the first member's: the later members that held what the
// first held take it, a member's own value stays its own, and one undo takes the change back from all.
TEST_F (SetSaveTest, AValueSetInTheEditorReachesTheMembersThatSharedIt)
{
    const auto files = writeSet ("Node_", 3, true);
    ASSERT_TRUE (document->loadFiles (files).wasOk());
    ASSERT_TRUE (edited (document->cut ({ 0, 100 })));   // works on the temporary copy, so undo is offered

    struct Case { const char* key; const char* value; const char* expected[3]; };
    const Case cases[] = {
        { "bwav originator", "Recorder 2", { "Recorder 2", "Recorder 2", "Recorder 2" } },   // shared by all
        { "bwav description", "Boom right", { "Boom right", "Lav Anna", "Lav Ben" } },       // each its own
        { "IART", "Crew", { "Crew", "Crew", "Crew" } },                                       // absent from all
    };

    const auto before = std::vector { document->getMemberMetadataValues (0), document->getMemberMetadataValues (1),
                                      document->getMemberMetadataValues (2) };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        ASSERT_TRUE (document->getMetadata().setValue (c.key, c.value));

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (document->getMemberMetadataValues (i)[c.key], c.expected[i]) << i;
    }

    for (size_t step = 0; step < std::size (cases); ++step)
        ASSERT_TRUE (document->undo());

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (document->getMemberMetadataValues (i), before[(size_t) i]) << i;
        EXPECT_FALSE (document->getMemberMetadataValues (i).containsKey ("IART")) << i;
    }
}

// Members of other depths keep them: saved in place or as a new set, each member is written at its
// own depth with its own metadata and its samples exact.
TEST_F (SetSaveTest, EachMemberKeepsItsOwnDepth)
{
    WAVORIUM_REQUIRE_PEERS;
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    struct Case { std::vector<int> depths; bool saveAs; };
    const Case cases[] = {
        { { 16, 24 }, false },
        { { 16, 24 }, true },
        { { 24, 8, 16 }, true },
    };

    int run = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (run) + (c.saveAs ? " save as" : " in place"));
        const auto files = writeSet ("Depth" + juce::String (run) + "_", (int) c.depths.size(), true, c.depths);

        std::vector<std::vector<int>> before;
        for (auto& file : files)
            before.push_back (soxSamples (file));

        ASSERT_TRUE (document->loadFiles (files).wasOk());
        ASSERT_TRUE (edited (document->cut ({ 100, 200 })));
        saveAsTarget = folder["Mix" + juce::String (run) + ".wav"];
        ASSERT_EQ (save (c.saveAs), SaveResult::savedOk);
        ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        for (size_t i = 0; i < c.depths.size(); ++i)
        {
            const auto target = c.saveAs ? folder["Mix" + juce::String (run) + "_" + juce::String ((int) i + 1) + ".wav"]
                                         : files[(int) i];
            SCOPED_TRACE (target.getFileName());
            EXPECT_EQ (runProgram ({ "soxi", "-b", target.getFullPathName() }).output.trim(), juce::String (c.depths[i]));

            const auto m = Member::of ((int) i, true);
            EXPECT_EQ (describeWithPeers (target),
                       expectedDescription (m, m.timeReference, ":327.67LUFS",
                                            juce::String (m.cueA) + "@" + juce::String (m.cueAOffset - 100) + " "
                                                + juce::String (m.cueB) + "@" + juce::String (m.cueBOffset - 100),
                                            c.depths[i]));

            auto expected = before[i];
            expected.erase (expected.begin() + 100, expected.begin() + 200);
            EXPECT_TRUE (soxSamples (target) == expected);
        }

        ++run;
    }
}

// A member that cannot take its own metadata (here a large iXML chunk beyond what the disk takes,
// the file-size limit) fails the save: every member stays byte-identical and nothing is left beside
// them. Written with the first member's small metadata, as before, the save would have succeeded.
// The save runs in a child process, which sets the limit for itself.
TEST_F (SetSaveTest, AMemberThatCannotTakeItsMetadataFailsTheSaveAndChangesNoMember)
{
    auto files = writeSet ("Big_", 2, true, {}, 48000);

    {
        // Member 2 gets an iXML of 256 kB, its first member none so large.
        std::unique_ptr<juce::AudioFormatReader> reader (context->formatManager.createReaderFor (files[1]));
        ASSERT_NE (reader, nullptr);
        auto metadata = reader->metadataValues;
        metadata.set ("iXML", Member::of (1, true).ixml (950448000).replace ("</BWFXML>",
                                                                             "<NOTE2>" + juce::String::repeatedString ("x", 262144)
                                                                                 + "</NOTE2></BWFXML>"));
        const auto copy = folder["copy.wav"];
        {
            juce::mod::WavAudioFormat format;
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (copy.createOutputStream().release(), rate, 1u,
                                                                                    24, metadata, 0));
            ASSERT_TRUE (writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples));
        }
        reader.reset();
        ASSERT_TRUE (copy.moveFileTo (files[1]));
    }

    std::vector<juce::MemoryBlock> before (2);
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE (files[i].loadFileAsData (before[(size_t) i]));

    ASSERT_GT (files[1].getSize(), files[0].getSize() + 200000);

    // The limit lies between the first member's size and the second's.
    testing_support::runChildTest ("MultiMonoSetChild.DISABLED_SaveInPlaceUnderAFileSizeLimit",
                                   { "WAVORIUM_SET_CHILD_FILES=" + files[0].getFullPathName() + "\n" + files[1].getFullPathName(),
                                     "WAVORIUM_SET_CHILD_LIMIT=" + juce::String (files[0].getSize() + 65536) });

    for (int i = 0; i < 2; ++i)
    {
        juce::MemoryBlock after;
        ASSERT_TRUE (files[i].loadFileAsData (after));
        EXPECT_TRUE (after == before[(size_t) i]) << files[i].getFileName();
    }

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder.getFolder(), false, "*", juce::File::findFiles))
        if (entry.getFile().getFileName() != "settings.xml")
            names.add (entry.getFile().getFileName());

    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Big_1.wav", "Big_2.wav" }));
}

TEST (MultiMonoSetChild, DISABLED_SaveInPlaceUnderAFileSizeLimit)
{
    juce::Array<juce::File> files;
    for (auto& path : juce::StringArray::fromLines (juce::SystemStats::getEnvironmentVariable ("WAVORIUM_SET_CHILD_FILES", {})))
        files.add (juce::File (path));

    ASSERT_EQ (files.size(), 2);

    testing_support::TempFolder settingsFolder;
    AppContext context (settingsFolder["settings.xml"], AppContext::makeSettingsOptions(), 16);
    AppContext::registerAudioFormats (context.formatManager);
    WaveCutListDocumentImpl document (&context);

    // As the program quits: the jobs' dialogs and workers go before the document, on every way out.
    const juce::ScopeGuard endJobs { [] { AsyncProgressDialog::cancelAndWaitForAll(); } };
    juce::StringArray errors;
    document.setErrorBox ([&] (const juce::String& message) { errors.add (message); });
    document.setQuestionBox ([] (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)> onAnswer)
    {
        juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); });
    });

    ASSERT_TRUE (document.loadFiles (files).wasOk());
    ASSERT_TRUE (document.deleteRange ({ 0, 1000 }));
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return ! document.isBusy() && document.getTotalLength() == 47000; }, 30000));
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    ::signal (SIGXFSZ, SIG_IGN);
    const auto limit = (rlim_t) juce::SystemStats::getEnvironmentVariable ("WAVORIUM_SET_CHILD_LIMIT", "0").getLargeIntValue();
    rlimit rl { limit, limit };
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    auto result = std::make_shared<int> (-1);
    document.saveAsync ([result] (SaveResult r) { *result = (int) r; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return *result >= 0 && ! document.isBusy(); }, 30000));

    EXPECT_EQ (*result, (int) SaveResult::failedToWriteToFile);
    EXPECT_EQ (errors, juce::StringArray ("write failed"));
    EXPECT_TRUE (document.hasChangedSinceSaved());
    EXPECT_TRUE (document.canUndo());
    EXPECT_EQ (document.getFiles(), files);
}
