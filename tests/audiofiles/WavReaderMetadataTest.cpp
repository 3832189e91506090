/*
 * Checks metadata that the WAVE reader puts in `metadataValues`. Some of it comes from files
 * written by ffmpeg, sox and libsndfile, which place "bext" and LIST INFO before or after the
 * samples. Other files are built in memory, with chunk sizes that run past the end of the file or
 * a cue list of 20,000 records. Tests that need an outside program skip when it is not installed.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavTestFiles.h"

using namespace wav_test_files;
using testing_support::TempFolder;

namespace
{
// A 0.05 s, 440 Hz tone at 48 kHz as 16-bit PCM (2400 frames). `extra` goes before the output
// path, and the path comes back even if ffmpeg failed.
juce::File makeTone (const juce::File& out, const juce::StringArray& extra = {})
{
    juce::StringArray args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "sine=f=440:r=48000:d=0.05", "-c:a", "pcm_s16le" };
    args.addArray (extra);
    args.add (out.getFullPathName());
    EXPECT_TRUE (run (args));
    return out;
}
} // namespace

// ffmpeg writes "bext" and LIST INFO before "data"; every value comes back, odd-length INFO values included.
TEST (WavReaderMetadata, BroadcastExtensionAndInfoFromFfmpeg)
{
    // The test is skipped when ffmpeg is not installed.
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    TempFolder temp;
    const auto file = makeTone (temp["bext.wav"], { "-write_bext", "1",
                                                   "-metadata", "description=Interview, take 3",
                                                   "-metadata", "originator=Field recorder",
                                                   "-metadata", "originator_reference=REF0042",
                                                   "-metadata", "origination_date=2024-03-15",
                                                   "-metadata", "origination_time=14:30:05",
                                                   "-metadata", "time_reference=2073600000",
                                                   "-metadata", "coding_history=A=PCM,F=48000,W=16,M=mono",
                                                   "-metadata", "title=Odd",
                                                   "-metadata", "artist=Even",
                                                   "-metadata", "comment=A comment of odd length" });
    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    // 0.05 s at 48000 Hz is 2400 frames.
    EXPECT_EQ (reader->lengthInSamples, 2400);
    const auto& m = reader->metadataValues;
    EXPECT_EQ (m["bwav description"], "Interview, take 3");
    EXPECT_EQ (m["bwav originator"], "Field recorder");
    EXPECT_EQ (m["bwav originator ref"], "REF0042");
    EXPECT_EQ (m["bwav origination date"], "2024-03-15");
    EXPECT_EQ (m["bwav origination time"], "14:30:05");
    EXPECT_EQ (m["bwav time reference"], "2073600000");
    // Only the start must match, so anything the writer adds after the given history still passes.
    EXPECT_TRUE (m["bwav coding history"].startsWith ("A=PCM,F=48000,W=16,M=mono"));
    EXPECT_EQ (m["INAM"], "Odd");
    EXPECT_EQ (m["IART"], "Even");
    EXPECT_EQ (m["ICMT"], "A comment of odd length");
    // This key is set alongside the other values read from the file.
    EXPECT_EQ (m["MetaDataSource"], "WAV");
}

// libsndfile puts LIST INFO after the samples: the walk reaches past "data".
TEST (WavReaderMetadata, ChunksAfterTheSamplesFromSndfile)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-metadata-set");
    TempFolder temp;
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    const auto source = temp["source.wav"], file = temp["after.wav"];
    // A mono 16-bit source that sndfile-metadata-set copies into the file under test, adding bext
    // and string chunks.
    ASSERT_TRUE (run ({ "sox", "-n", "-r", "48000", "-c", "1", "-b", "16", source.getFullPathName(), "synth", "0.05", "sine", "440" }));
    ASSERT_TRUE (run ({ "sndfile-metadata-set", "--bext-description", "Described", "--bext-originator", "Someone",
                        "--str-title", "A title", "--str-comment", "Remarks", source.getFullPathName(), file.getFullPathName() }));

    juce::MemoryBlock bytesOfFile;
    ASSERT_TRUE (file.loadFileAsData (bytesOfFile));
    const auto* begin = static_cast<const char*> (bytesOfFile.getData());
    const auto* end = begin + bytesOfFile.getSize();
    const char dataId[] = "data", listId[] = "LIST";
    // The first byte match of "data" must come before the first "LIST", or the test is not testing
    // chunks after the samples.
    ASSERT_LT (std::search (begin, end, dataId, dataId + 4), std::search (begin, end, listId, listId + 4))
        << "this test needs LIST after data";

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 2400);
    EXPECT_EQ (reader->metadataValues["bwav description"], "Described");
    EXPECT_EQ (reader->metadataValues["bwav originator"], "Someone");
    EXPECT_EQ (reader->metadataValues["INAM"], "A title");
    EXPECT_EQ (reader->metadataValues["ICMT"], "Remarks");
}

TEST (WavReaderMetadata, MetaDataSourceOnlyWithSomeKey)
{
    // A plain 16-bit mono file with no metadata chunks and no channel mask.
    const auto plain = riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)) });
    // Extensible mono with channel mask 4, which gives a "ChannelMask" key and with it
    // "MetaDataSource".
    const auto extensible = riff ({ chunk ("fmt ", extensibleFmtBody (1, 8000, 16, 4, SubFormat::pcm)), chunk ("data", zeros (8)) });
    juce::mod::WavAudioFormat format;

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (plain, true), true));
    ASSERT_NE (reader, nullptr);
    // With no key at all, "MetaDataSource" is not added either.
    EXPECT_EQ (reader->metadataValues.size(), 0);

    reader.reset (format.createReaderFor (new juce::MemoryInputStream (extensible, true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues["ChannelMask"], "4");
    EXPECT_EQ (reader->metadataValues["metadatasource"], "WAV") << "keys compare ignoring case";
    // Exactly those two keys.
    EXPECT_EQ (reader->metadataValues.size(), 2);
}

// Lists whose declared end lies past the end of the file, and chunk sizes that lie, end the walk.
TEST (WavReaderMetadata, ListsThatRunPastTheEndOfTheFile)
{
    // One INAM value of four bytes, "Name", inside an INFO list.
    juce::MemoryBlock info;
    appendId (info, "INFO");
    appendId (info, "INAM");
    appendU32 (info, 4);
    appendId (info, "Name");
    // A "labl" entry whose size runs far past the end of any of these files.
    juce::MemoryBlock adtl;
    appendId (adtl, "adtl");
    appendId (adtl, "labl");
    appendU32 (adtl, 0x7ffffff0);
    appendU32 (adtl, 1);

    // Each file ends with a chunk whose declared size runs past the end of the file, after 8 data
    // bytes, which are 4 frames of 16-bit mono.
    const juce::MemoryBlock files[] = {
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("LIST", info, 0xfffffff0) }),
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("LIST", adtl, 0xfffffff0) }),
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("bext", zeros (10), 0xfffffff0) }),
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("cue ", bytes ({ 0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0 }), 0xfffffff0) }),
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("smpl", zeros (40), 0xfffffff0) }),
        riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("axml", zeros (40), 0xfffffff0) }),
    };

    // Every file still opens with its 4 frames, whatever the lying chunk is.
    for (const auto& file : files)
    {
        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, 4);
    }

    juce::mod::WavAudioFormat format;
    // The INFO value that lies inside the file is still read, though its list claims more bytes
    // than follow.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (files[0], true), true));
    EXPECT_EQ (reader->metadataValues["INAM"], "Name");
}

// A long cue list: every record comes back and the walk goes on to the chunk after it.
TEST (WavReaderMetadata, LongCueList)
{
    // Each record is six 32-bit fields, so the cue body is 4 + 20000 * 24 = 480004 bytes.
    constexpr int numCues = 20000;
    std::vector<juce::uint32> fields { (juce::uint32) numCues };

    // Identifier i + 1, position i, and an offset of 0x80000000 + i that is above the largest
    // signed 32-bit value; each field is stored little-endian.
    for (int i = 0; i < numCues; ++i)
        for (juce::uint32 v : { (juce::uint32) i + 1, (juce::uint32) i, 0x61746164u, 0u, 0u, 0x80000000u + (juce::uint32) i })
            fields.push_back (juce::ByteOrder::swapIfBigEndian (v));

    const juce::MemoryBlock cue (fields.data(), fields.size() * sizeof (juce::uint32));

    juce::MemoryBlock info;
    appendId (info, "INFO");
    appendId (info, "INAM");
    appendU32 (info, 4);
    appendId (info, "Name");

    // The LIST after the cue chunk checks that the walk goes on past it.
    const auto file = riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 16)), chunk ("data", zeros (8)), chunk ("cue ", cue), chunk ("LIST", info) });
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues["NumCuePoints"], juce::String (numCues));
    // Record keys count from 0, so record 19999 is the last one, with identifier 20000.
    EXPECT_EQ (reader->metadataValues["Cue19999Identifier"], "20000");
    // The offset reads as unsigned: 0x80000000 + 19999 = 2147503647.
    EXPECT_EQ (reader->metadataValues["Cue19999Offset"], juce::String (0x80000000LL + 19999));
    EXPECT_EQ (reader->metadataValues["INAM"], "Name");
    EXPECT_EQ (reader->metadataValues["MetaDataSource"], "WAV");
}
