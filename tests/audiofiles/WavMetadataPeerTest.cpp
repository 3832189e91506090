/*
 * Checks the WAV chunk encoders and decoders against outside tools in both directions. Files made
 * by ffmpeg and by libsndfile's metadata tool are read with decodeFile. A file made by
 * writeWavWithChunks from encodeAll is read by ffmpeg, ffprobe, libsndfile's tools and decodeFile.
 * An iXML chunk is carried from a reader straight into a writer, then checked byte for byte and
 * with exiftool. Each test first requires the programs it runs, keeps its files in a TempFolder,
 * and puts a tool's output into any failure message.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChunkTestHelpers.h"
#include "support/TestSupport.h"

using namespace chunk_test;
using namespace juce::mod;
using testing_support::findProgram;
using testing_support::runProgram;
using testing_support::runProgramForStdout;
using testing_support::TempFolder;

namespace
{
// Has sox synthesize 0.05 s of a 440 Hz sine at 48000 Hz, 16-bit mono (2400 frames) into a file in
// the temp folder. A failing sox is recorded with its output, but the path is returned regardless.
juce::File makeTone (const TempFolder& temp, const juce::String& name)
{
    const auto file = temp[name];
    const auto result = runProgram ({ findProgram ("sox"), "-n", "-r", "48000", "-b", "16", "-c", "1",
                                      file.getFullPathName(), "synth", "0.05", "sine", "440" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    return file;
}

/** Our encoders for a recording's typical metadata. */
juce::StringPairArray typicalMetadata()
{
    // Keys are compared with case kept. The set covers Broadcast WAV fields, INFO tags, two cues
    // with matching labels, one loop whose start and end equal the two cue offsets, a note range,
    // ISRC and acid values.
    juce::StringPairArray m (false);
    // The description holds non-ASCII text, so its UTF-8 bytes are exercised.
    m.set ("bwav description", juce::String::fromUTF8 (u8"Interview \u2013 Gr\u00fc\u00dfe"));
    m.set ("bwav originator", "Wavorium");
    m.set ("bwav originator ref", "USVRN20240506");
    m.set ("bwav origination date", "2024-05-06");
    m.set ("bwav origination time", "12:34:56");
    m.set ("bwav time reference", "172800000");
    // The coding history ends in CR LF, and the ffprobe check later expects that ending back
    // unchanged.
    m.set ("bwav coding history", "A=PCM,F=48000,W=16,M=mono,T=Wavorium\r\n");
    m.set ("INAM", "Abcd");
    m.set ("IART", "Odd");
    m.set ("ICMT", "A comment");
    m.set ("ICOP", "(c) 2024");
    m.set ("NumCuePoints", "2");
    m.set ("Cue0Identifier", "1");
    m.set ("Cue0Offset", "100");
    m.set ("Cue1Identifier", "2");
    m.set ("Cue1Offset", "300");
    m.set ("NumCueLabels", "2");
    m.set ("CueLabel0Identifier", "1");
    m.set ("CueLabel0Text", "Start");
    m.set ("CueLabel1Identifier", "2");
    m.set ("CueLabel1Text", "End");
    m.set ("NumSampleLoops", "1");
    m.set ("Loop0Identifier", "1");
    m.set ("Loop0Start", "100");
    m.set ("Loop0End", "300");
    m.set ("LowNote", "0");
    m.set ("HighNote", "127");
    m.set ("ISRC", "GBAYE0601498");
    m.set ("acid beats", "4");
    m.set ("acid tempo", "120");
    return m;
}
} // namespace

// ffmpeg writes silence with a bext chunk (-write_bext 1) and an INFO list from the -metadata
// options. decodeFile must map both back to the reader's key names.
TEST (WavMetadataPeer, FfmpegBroadcastExtensionAndInfoDecode)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    TempFolder temp;
    const auto file = temp["ffmpeg.wav"];
    const auto result = runProgram ({ findProgram ("ffmpeg"), "-v", "error", "-f", "lavfi", "-i", "anullsrc=r=48000:cl=mono",
                                      "-t", "0.05", "-c:a", "pcm_s16le", "-write_bext", "1",
                                      "-metadata", "description=Scene 1 take 2",
                                      "-metadata", "originator=Field Recorder",
                                      "-metadata", "originator_reference=ORIGREF01",
                                      "-metadata", "origination_date=2024-05-06",
                                      "-metadata", "origination_time=12:34:56",
                                      "-metadata", "time_reference=8589934592",
                                      "-metadata", "coding_history=A=PCM,F=48000,W=16,M=mono",
                                      "-metadata", "title=Abcd",          // odd stored length: a pad byte follows
                                      "-metadata", "artist=Odd",
                                      "-metadata", "comment=A comment",
                                      file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto values = decodeFile (file);
    EXPECT_EQ (values["bwav description"], "Scene 1 take 2");
    EXPECT_EQ (values["bwav originator"], "Field Recorder");
    EXPECT_EQ (values["bwav originator ref"], "ORIGREF01");
    EXPECT_EQ (values["bwav origination date"], "2024-05-06");
    EXPECT_EQ (values["bwav origination time"], "12:34:56");
    // 8589934592 is 2^33, past 32 bits, so only a decoder that reads the full 64-bit field gives
    // this string back.
    EXPECT_EQ (values["bwav time reference"], "8589934592");
    EXPECT_EQ (values["bwav coding history"], "A=PCM,F=48000,W=16,M=mono");
    EXPECT_EQ (values["INAM"], "Abcd");
    EXPECT_EQ (values["IART"], "Odd");
    EXPECT_EQ (values["ICMT"], "A comment");
    // ffmpeg adds its own software tag, so only the head of its value is fixed.
    EXPECT_TRUE (values["ISFT"].startsWith ("Lavf"));
}

// sndfile-metadata-set copies a sox tone into a new file with bext and string metadata. The test
// checks that the INFO list lands after the data chunk and still decodes.
TEST (WavMetadataPeer, SndfileMetadataAfterTheSamplesDecodes)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-metadata-set");
    TempFolder temp;
    const auto input = makeTone (temp, "in.wav");
    const auto file = temp["sndfile.wav"];
    const auto result = runProgram ({ findProgram ("sndfile-metadata-set"),
                                      "--bext-description", "Desc", "--bext-originator", "Orig", "--bext-orig-ref", "REF",
                                      "--bext-orig-date", "2024-05-06", "--bext-orig-time", "12:34:56",
                                      "--bext-coding-hist", "A=PCM", "--bext-time-ref", "96000",
                                      "--str-title", "Title", "--str-comment", "Comm", "--str-artist", "Art",
                                      input.getFullPathName(), file.getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto chunks = readChunks (file);
    // Indices are positions in the list readChunks returns. When no chunk has the id, find_if
    // gives end, which makes the index the list's size.
    const auto dataIndex = std::find_if (chunks.begin(), chunks.end(), [] (auto& c) { return c.id == "data"; }) - chunks.begin();
    const auto listIndex = std::find_if (chunks.begin(), chunks.end(), [] (auto& c) { return c.id == "LIST"; }) - chunks.begin();
    EXPECT_GT (listIndex, dataIndex) << "the INFO list is expected after the samples";

    const auto values = decodeFile (file);
    EXPECT_EQ (values["bwav description"], "Desc");
    EXPECT_EQ (values["bwav originator"], "Orig");
    EXPECT_EQ (values["bwav originator ref"], "REF");
    EXPECT_EQ (values["bwav origination date"], "2024-05-06");
    EXPECT_EQ (values["bwav origination time"], "12:34:56");
    EXPECT_EQ (values["bwav time reference"], "96000");
    // Only the head is checked, so any text added after it is accepted.
    EXPECT_TRUE (values["bwav coding history"].startsWith ("A=PCM")) << values["bwav coding history"];
    EXPECT_EQ (values["INAM"], "Title");
    EXPECT_EQ (values["ICMT"], "Comm");
    EXPECT_EQ (values["IART"], "Art");
}

// Writes our encoded chunks around 481 frames and has each peer read them back.
TEST (WavMetadataPeer, PeersReadTheChunksWeEncode)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-metadata-get");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");
    TempFolder temp;
    const auto file = temp["ours.wav"];
    constexpr int numFrames = 481;
    ASSERT_TRUE (writeWavWithChunks (file, encodeAll (typicalMetadata()), numFrames));

    // ffmpeg finds the samples behind our chunks, every one of them and nothing else.
    bool ok = false;
    const auto pcm = runProgramForStdout ({ findProgram ("ffmpeg"), "-v", "error", "-i", file.getFullPathName(),
                                            "-f", "s16le", "-" }, &ok);
    ASSERT_TRUE (ok);
    // 481 mono 16-bit frames are 962 bytes, so the size holds only if exactly the data chunk is
    // read as samples and none of the chunks beside it.
    EXPECT_EQ (pcm.getSize(), (size_t) numFrames * 2);

    // ffprobe reads the Broadcast WAV fields and the INFO list.
    const auto probe = runProgram ({ findProgram ("ffprobe"), "-v", "error", "-show_entries", "format_tags", "-of", "json",
                                     file.getFullPathName() });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    const auto json = juce::JSON::parse (probe.output);
    // The bext fields appear under ffprobe's tag names: originator as encoded_by, origination date
    // as date, origination time as creation_time.
    const auto* tags = json["format"]["tags"].getDynamicObject();
    ASSERT_NE (tags, nullptr) << probe.output;
    EXPECT_EQ (tags->getProperty ("encoded_by").toString(), "Wavorium");
    EXPECT_EQ (tags->getProperty ("originator_reference").toString(), "USVRN20240506");
    EXPECT_EQ (tags->getProperty ("date").toString(), "2024-05-06");
    EXPECT_EQ (tags->getProperty ("creation_time").toString(), "12:34:56");
    EXPECT_EQ (tags->getProperty ("time_reference").toString(), "172800000");
    EXPECT_EQ (tags->getProperty ("coding_history").toString(), "A=PCM,F=48000,W=16,M=mono,T=Wavorium\r\n");
    EXPECT_EQ (tags->getProperty ("title").toString(), "Abcd");
    EXPECT_EQ (tags->getProperty ("artist").toString(), "Odd");
    EXPECT_EQ (tags->getProperty ("copyright").toString(), "(c) 2024");

    // libsndfile reads the description with its multi-byte characters.
    const auto get = runProgram ({ findProgram ("sndfile-metadata-get"), "--bext-description", "--bext-orig-ref",
                                   "--str-title", "--str-comment", file.getFullPathName() });
    ASSERT_EQ (get.exitCode, 0) << get.output;
    EXPECT_TRUE (get.output.contains (juce::String::fromUTF8 (u8"Interview \u2013 Gr\u00fc\u00dfe"))) << get.output;
    EXPECT_TRUE (get.output.contains ("USVRN20240506")) << get.output;
    EXPECT_TRUE (get.output.contains ("Abcd")) << get.output;
    EXPECT_TRUE (get.output.contains ("A comment")) << get.output;

    // libsndfile's parse log walks every chunk and reports what it found in the sampler, cue,
    // label, INFO and acid chunks.
    const auto info = runProgram ({ findProgram ("sndfile-info"), file.getFullPathName() });
    ASSERT_EQ (info.exitCode, 0) << info.output;
    // Splitting on whitespace and joining with single spaces lets the phrases below match however
    // the tool aligns its columns and breaks its lines.
    auto tokens = juce::StringArray::fromTokens (info.output, " \t\r\n", "");
    tokens.removeEmptyStrings();
    const auto log = tokens.joinIntoString (" ");

    // Start 100 End 300 matches Loop0Start and Loop0End, Offset 300 matches Cue1Offset, and the
    // labl lines carry the label texts. Beats and Tempo come from the acid values, and Frames
    // checks the sample count.
    for (const auto* expected : { "Loop Count : 1", "Cue ID : 1 Type : 0 Start : 100 End : 300",
                                  "Cue ID : 2 Pos : 1 Chunk : data Chk Start : 0 Blk Start : 0 Offset : 300",
                                  "labl : 1 : Start", "labl : 2 : End", "ICOP : (c) 2024", "INAM : Abcd",
                                  "Beats : 4", "Tempo : 120.000000", "Frames : 481" })
        EXPECT_TRUE (log.contains (expected)) << expected << "\n" << log;

    // And our own decoders read back what we wrote.
    const auto original = typicalMetadata();
    const auto decoded = decodeFile (file);

    // Every original key is looked up in the decoded values and must come back with exactly the
    // value written, with the key named on failure.
    for (int i = 0; i < original.size(); ++i)
        EXPECT_EQ (decoded[original.getAllKeys()[i]], original.getAllValues()[i]) << original.getAllKeys()[i];
}

// A field recorder's iXML chunk (scene, take, notes) survives opening the recording and writing it
// again, byte for byte up to its terminating zero, and a peer still reads it.
TEST (WavMetadataPeer, RecorderXmlIsKeptThroughAReadAndAWrite)
{
    // Builds a file with a bext chunk and an iXML chunk and passes it through WavAudioFormat's
    // reader into its writer. It then checks the saved iXML bytes and has exiftool read them.
    WAVORIUM_REQUIRE_PROGRAM ("exiftool");
    TempFolder temp;
    const auto original = temp["recorder.wav"];
    const auto saved = temp["saved.wav"];
    // Odd length, no terminating zero: as recorders write it.
    const juce::String xml = juce::String::fromUTF8 (u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?><BWFXML><IXML_VERSION>1.61"
                                                     u8"</IXML_VERSION><SCENE>12A</SCENE><TAKE>3</TAKE> "
                                                     u8"<NOTE>Gr\u00fc\u00dfe</NOTE></BWFXML>");
    // The XML's UTF-8 length must be odd, so the source chunk ends on a pad byte and carries no
    // zero of its own.
    ASSERT_EQ (xml.getNumBytesAsUTF8() & 1, 1u);
    juce::StringPairArray bext (false);
    bext.set ("bwav description", "Scene 12A");
    auto chunks = encodeAll (bext);
    chunks.push_back ({ "iXML", juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()) });
    ASSERT_TRUE (writeWavWithChunks (original, chunks, 481));

    {
        // The scope destroys the writer and the reader before the saved file is read, so the
        // writer's output stream is finished by then.
        WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (original), true));
        ASSERT_NE (reader, nullptr);
        auto* out = new juce::FileOutputStream (saved);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (out, reader->sampleRate, reader->numChannels,
                                                                                 16, reader->metadataValues, 0));
        ASSERT_NE (writer, nullptr);
        // Copies every sample from the reader. The metadata already went in through
        // createWriterFor, from the reader's metadataValues.
        ASSERT_TRUE (writer->writeFromAudioReader (*reader, 0, reader->lengthInSamples));
    }

    const auto written = readChunks (saved);
    const auto ixml = std::find_if (written.begin(), written.end(), [] (auto& c) { return c.id == "iXML"; });
    ASSERT_NE (ixml, written.end());
    // One byte beyond the XML is required, because the saved chunk must end the text with a zero.
    // memcmp over length + 1 compares that zero too, since toRawUTF8 is zero-terminated.
    ASSERT_GE (ixml->data.getSize(), xml.getNumBytesAsUTF8() + 1);
    EXPECT_EQ (std::memcmp (ixml->data.getData(), xml.toRawUTF8(), xml.getNumBytesAsUTF8() + 1), 0);

    // -a keeps duplicate tags, -s prints short tag names such as BwfxmlScene, and -XML:all limits
    // the output to XML tags.
    const auto probe = runProgram ({ findProgram ("exiftool"), "-a", "-s", "-XML:all", saved.getFullPathName() });
    ASSERT_EQ (probe.exitCode, 0) << probe.output;
    EXPECT_TRUE (probe.output.contains ("BwfxmlScene") && probe.output.contains ("12A")) << probe.output;
    // ": 3" anchors the take's value after exiftool's colon, rather than accepting a bare 3
    // anywhere in the output.
    EXPECT_TRUE (probe.output.contains ("BwfxmlTake") && probe.output.contains (": 3")) << probe.output;
    EXPECT_TRUE (probe.output.contains (juce::String::fromUTF8 (u8"Gr\u00fc\u00dfe"))) << probe.output;
}
