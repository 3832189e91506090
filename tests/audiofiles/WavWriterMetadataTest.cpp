/*
 * Writes WAV files into memory through the program's own WavAudioFormat writer with chosen
 * metadata keys, reads them back through its reader, and compares the keys. writeWithMetadata and
 * readMetadata make up that round trip. chunksAfterHeader walks the raw bytes from offset 96 to
 * show which chunks the writer emitted, in what order and at what declared sizes. The tests cover
 * a full key set, companion rules for keys that need or share other keys, files whose metadata
 * adds no chunk, and headers rewritten by repeated flushes.
 */
#include "audiofiles/InfoListChunk.h"
#include "audiofiles/WavAudioFormat.h"
#include "support/TestSupport.h"

namespace
{
// The writer lives in an inner scope, so it is destroyed before the block is returned and
// everything it does on destruction has reached the block. With frames of zero, only what
// createWriterFor and the destructor write ends up in the file.
juce::MemoryBlock writeWithMetadata (const juce::StringPairArray& metadata, int numChannels = 2, int bits = 16, int frames = 1000)
{
    juce::MemoryBlock block;
    {
        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false), 44100.0,
                                                                                (unsigned) numChannels, bits, metadata, 0));
        EXPECT_NE (writer, nullptr);

        if (writer != nullptr && frames > 0)
        {
            juce::AudioBuffer<float> buffer (numChannels, frames);
            buffer.clear();
            // The buffer is cleared, so the samples are silence. The defaults of 1000 frames, 2
            // channels and 16 bits give the 4000-byte data chunk that the later tests check.
            EXPECT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, frames));
        }
    }
    return block;
}

juce::StringPairArray readMetadata (const juce::MemoryBlock& file)
{
    juce::mod::WavAudioFormat format;
    // The stream keeps its own copy of the block, so the reader does not depend on the caller's
    // block staying alive.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
    EXPECT_NE (reader, nullptr);
    // A failed open yields an empty array, so the caller's per-key expectations still run and
    // report each missing key instead of dereferencing null.
    return reader != nullptr ? reader->metadataValues : juce::StringPairArray();
}

/** The ids and sizes of the chunks from the first metadata chunk to "data". */
std::vector<std::pair<juce::String, juce::uint32>> chunksAfterHeader (const juce::MemoryBlock& file)
{
    std::vector<std::pair<juce::String, juce::uint32>> chunks;
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());
    // The first 96 bytes are the writer's header. KeysFromElsewhereAddNoChunk finds "data" at
    // offset 96 when no metadata chunk is written.
    size_t pos = 96;

    // Stops once fewer than 8 bytes remain for another chunk id and size.
    while (pos + 8 <= file.getSize())
    {
        const juce::String id (reinterpret_cast<const char*> (bytes + pos), 4);
        const auto size = juce::ByteOrder::littleEndianInt (bytes + pos + 4);
        chunks.emplace_back (id, size);

        // The walk ends at "data" and records its size without stepping over its samples.
        if (id == "data")
            break;

        // Odd bodies carry a pad byte, so an "inst" chunk of size 7 advances pos by 8 + 7 + 1 =
        // 16.
        pos += 8 + size + (size & 1);
    }

    return chunks;
}

// Fills keys for the bext, axml, smpl, inst, cue, LIST, acid and Trkn chunks that the first test
// expects in that order. Every value differs from its neighbours, so a swapped field shows up.
juce::StringPairArray fullMetadata()
{
    juce::StringPairArray m;
    m.set ("bwav description", juce::String::fromUTF8 ("Sc\xc3\xa8ne 4, prise 2"));
    m.set ("bwav originator", "Wavorium");
    m.set ("bwav originator ref", "FRVRN0000001");
    m.set ("bwav origination date", "2024-03-01");
    m.set ("bwav origination time", "08:15:00");
    m.set ("bwav time reference", "-2");
    m.set ("bwav coding history", "A=PCM,F=44100,W=16,M=stereo\r\n");
    m.set ("international standard recording code", "FRXYZ2400001");

    m.set ("Manufacturer", "65");
    m.set ("Product", "3");
    m.set ("SamplePeriod", "22675");
    m.set ("MidiUnityNote", "64");
    m.set ("MidiPitchFraction", "1000");
    m.set ("SmpteFormat", "30");
    m.set ("SmpteOffset", "1234");
    m.set ("SamplerData", "0");
    m.set ("NumSampleLoops", "2");

    for (int i = 0; i < 2; ++i)
        for (auto field : { "Identifier", "Type", "Start", "End", "Fraction", "PlayCount" })
            m.set ("Loop" + juce::String (i) + field, juce::String (100 * i + (int) std::strlen (field)));

    m.set ("Detune", "-12");
    m.set ("Gain", "-6");
    m.set ("LowNote", "21");
    m.set ("HighNote", "108");
    m.set ("LowVelocity", "10");
    m.set ("HighVelocity", "120");

    m.set ("NumCuePoints", "2");

    for (int i = 0; i < 2; ++i)
        for (auto field : { "Identifier", "Order", "ChunkStart", "BlockStart", "Offset" })
            m.set ("Cue" + juce::String (i) + field, juce::String (7 * i + (int) std::strlen (field)));

    // This is the same number that the second test expects for Cue2ChunkID when it is left absent.
    m.set ("Cue0ChunkID", "1635017060");
    m.set ("Cue1ChunkID", "1953724524");

    m.set ("NumCueLabels", "2");
    m.set ("CueLabel0Identifier", "1");
    m.set ("CueLabel0Text", "Start");
    m.set ("CueLabel1Identifier", "2");
    m.set ("CueLabel1Text", juce::String::fromUTF8 ("Fin \xe2\x80\x94 applause"));
    m.set ("NumCueNotes", "1");
    m.set ("CueNote0Identifier", "2");
    m.set ("CueNote0Text", "Noise at 1:02");
    m.set ("NumCueRegions", "1");
    m.set ("CueRegion0Identifier", "1");
    m.set ("CueRegion0SampleLength", "44100");
    m.set ("CueRegion0Purpose", "1735551332");
    m.set ("CueRegion0Country", "33");
    m.set ("CueRegion0Language", "12");
    m.set ("CueRegion0Dialect", "1");
    m.set ("CueRegion0CodePage", "65001");
    m.set ("CueRegion0Text", "Chorus");

    // Each INFO id gets a text built from its own id, with a trailing "!" for ids starting with
    // 'I'.
    for (const auto* id : juce::mod::InfoListChunk::ids)
        m.set (id, "Text of " + juce::String (id) + (id[0] == 'I' ? "!" : ""));

    // Set after the INFO loop, so this value replaces whatever the loop set for the same key.
    m.set ("ISRC", "FRXYZ2400001"); // the INFO id and the axml code share the key

    m.set ("acid one shot", "0");
    m.set ("acid root set", "1");
    m.set ("acid stretch", "1");
    m.set ("acid disk based", "0");
    m.set ("acidizer flag", "1");
    m.set ("acid root note", "57");
    m.set ("acid beats", "16");
    m.set ("acid denominator", "8");
    m.set ("acid numerator", "6");
    m.set ("acid tempo", "92.5");

    m.set ("tracktion loop info", "<LOOPINFO numBeats=\"16\"/>");
    return m;
}
} // namespace

TEST (WavWriterMetadata, EveryKeyRoundTripsThroughAFile)
{
    const auto written = fullMetadata();
    const auto file = writeWithMetadata (written);
    const auto read = readMetadata (file);

    // The read set may hold extra keys. Only the written ones are checked, each for presence and
    // for an equal value.
    for (int i = 0; i < written.size(); ++i)
    {
        const auto key = written.getAllKeys()[i];
        EXPECT_TRUE (read.containsKey (key)) << key;
        EXPECT_EQ (read[key], written.getAllValues()[i]) << key;
    }

    // Keys the reader derives.
    EXPECT_EQ (read["MetaDataSource"], "WAV");
    // These counts were also written, so they check that the reader's derived count agrees with
    // what was given.
    EXPECT_EQ (read["NumCueLabels"], "2");
    EXPECT_EQ (read["NumCueNotes"], "1");
    EXPECT_EQ (read["NumCueRegions"], "1");

    // The chunks stand in their fixed order between the header and the samples; "inst" has size 7.
    const std::vector<juce::String> expectedOrder { "bext", "axml", "smpl", "inst", "cue ", "LIST", "LIST", "acid", "Trkn", "data" };
    // The walk starts at the first metadata chunk. Both LIST entries appear, one after the other.
    const auto chunks = chunksAfterHeader (file);
    std::vector<juce::String> order;
    for (const auto& c : chunks)
        order.push_back (c.first);
    EXPECT_EQ (order, expectedOrder);
    // Guards the index used next, so a short chunk list fails here instead of reading past the
    // vector.
    ASSERT_GE (chunks.size(), 4u);
    EXPECT_EQ (chunks[3].second, 7u);
    // 1000 frames × 2 channels × 2 bytes = 4000.
    EXPECT_EQ (chunks.back().second, 4000u);
}

TEST (WavWriterMetadata, KeysThatNeedACompanionSharedKeysAndDerivedKeys)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> written;
        std::vector<std::pair<const char*, const char*>> expected; // a null value: the key must be absent
    };

    // A UMID of 128 hex characters. The case checks that upper-case input comes back lower-case.
    const std::string upperUmid = "AB" + std::string (126, '0'), lowerUmid = "ab" + std::string (126, '0');

    // Each case names the keys written and the reading expected of each key, where a null value
    // means the key must be missing.
    const Case cases[] = {
        { "an originator reference alone writes bext and no smpl",
          { { "bwav originator ref", "REF" } },
          { { "bwav originator ref", "REF" }, { "bwav description", "" }, { "bwav version", nullptr }, { "MidiUnityNote", nullptr },
            { "NumSampleLoops", nullptr }, { "MetaDataSource", "WAV" } } },
        { "version 1 and its UMID come back; loudness needs version 2",
          { { "bwav version", "1" }, { "bwav umid", upperUmid.c_str() }, { "bwav loudness value", "-2300" } },
          { { "bwav version", "1" }, { "bwav umid", lowerUmid.c_str() }, { "bwav loudness value", nullptr } } },
        { "a time reference alone writes bext",
          { { "bwav time reference", "48000" } },
          { { "bwav time reference", "48000" }, { "bwav description", "" } } },
        { "the root note needs the root-set flag",
          { { "acid root note", "60" }, { "acid beats", "4" } },
          { { "acid root note", nullptr }, { "acid root set", "0" }, { "acid beats", "4" } } },
        { "a tempo alone writes no acid",
          { { "acid tempo", "120" } },
          { { "acid tempo", nullptr }, { "acid beats", nullptr } } },
        { "the instrument needs both note keys",
          { { "LowNote", "10" }, { "LowVelocity", "5" }, { "MidiUnityNote", "70" } },
          { { "LowNote", nullptr }, { "LowVelocity", nullptr }, { "MidiUnityNote", "70" } } },
        { "with both note keys the instrument writes its defaults",
          { { "LowNote", "10" }, { "HighNote", "90" } },
          { { "LowVelocity", "1" }, { "HighVelocity", "127" }, { "Gain", "0" }, { "MidiUnityNote", "60" } } },
        { "loops need their count",
          { { "Loop0Start", "100" } },
          { { "Loop0Start", nullptr }, { "NumSampleLoops", "0" } } },
        { "more loops than 64 are cut to 64",
          { { "NumSampleLoops", "100" }, { "Loop63End", "9" } },
          { { "NumSampleLoops", "64" }, { "Loop63End", "9" }, { "Loop64End", nullptr } } },
        { "cue points need their count; absent fields take defaults",
          { { "NumCuePoints", "3" }, { "Cue1Order", "5" }, { "Cue0Offset", "10" } },
          { { "Cue0Order", "0" }, { "Cue1Order", "5" }, { "Cue2Order", "6" }, { "Cue2ChunkID", "1635017060" },
            { "Cue0Offset", "10" } } },
        { "labels need their count and default to their own name",
          { { "NumCueLabels", "1" }, { "CueNote0Text", "lost" } },
          { { "CueLabel0Text", "CueLabel0" }, { "NumCueLabels", "1" }, { "CueNote0Text", nullptr }, { "NumCueNotes", nullptr } } },
        { "the recording code goes to axml, the INFO source to ISRC",
          { { "international standard recording code", "AAAAA0000001" }, { "ISRC", "BBBBB0000002" } },
          { { "international standard recording code", "AAAAA0000001" }, { "ISRC", "BBBBB0000002" } } },
        { "ISRC alone feeds both chunks",
          { { "ISRC", "CCCCC0000003" } },
          { { "international standard recording code", "CCCCC0000003" }, { "ISRC", "CCCCC0000003" } } },
        { "an empty INFO value is not written",
          { { "INAM", "" }, { "IART", "Artist" } },
          { { "INAM", nullptr }, { "IART", "Artist" } } },
        { "a channel mask key is not written back from the metadata",
          { { "ChannelMask", "63" } },
          { { "ChannelMask", nullptr }, { "MetaDataSource", nullptr } } },
    };

    // Each case writes and reads its own file, so keys from one case cannot satisfy another's
    // expectations.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringPairArray written;
        for (const auto& [key, value] : c.written)
            written.set (key, value);

        const auto read = readMetadata (writeWithMetadata (written));

        for (const auto& [key, value] : c.expected)
        {
            // When the key is unexpectedly present, its value is printed with the failure.
            if (value == nullptr)
                EXPECT_FALSE (read.containsKey (key)) << key << " = " << read[key];
            else
                EXPECT_EQ (read[key], juce::String (value)) << key;
        }
    }
}

// The keys every read file carries add no chunk: a recording never gains a sampler chunk it did not have.
TEST (WavWriterMetadata, KeysFromElsewhereAddNoChunk)
{
    juce::StringPairArray metadata;
    metadata.set ("MetaDataSource", "WAV");
    metadata.set ("ChannelMask", "3");
    const auto file = writeWithMetadata (metadata);
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());

    // 96 bytes of header, 8 bytes of "data" id and size, then 4000 bytes of samples.
    ASSERT_EQ (file.getSize(), 104u + 4000u);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (bytes + 96), 4), "data");
    // The RIFF size excludes its own 8-byte id and size: 104 + 4000 − 8 = 96 + 4000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 96u + 4000u);
    // An empty key set gives the same size, so MetaDataSource and ChannelMask added no bytes.
    EXPECT_EQ (writeWithMetadata ({}).getSize(), 104u + 4000u);

    // A sampler key of the user's writes the header alone when there are no loops: 36 bytes.
    metadata.set ("MidiUnityNote", "64");
    const auto sampled = writeWithMetadata (metadata);
    const auto* s = static_cast<const juce::uint8*> (sampled.getData());
    // 44 extra bytes are the 8-byte chunk header plus the 36-byte body checked next.
    ASSERT_EQ (sampled.getSize(), 104u + 44u + 4000u);
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (s + 96), 4), "smpl");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (s + 100), 36u);
    // The body starts at 104. The unity note sits 12 bytes into it and the loop count 28 bytes in.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (s + 104 + 12), 64u) << "unity note";
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (s + 104 + 28), 0u) << "no loops";
    // 96 + 44 = 140, where the data chunk now begins.
    EXPECT_EQ (juce::String (reinterpret_cast<const char*> (s + 140), 4), "data");
}

TEST (WavWriterMetadata, MetadataSurvivesFlushesAndFormChanges)
{
    // The chunk blocks stay where they are while the header is rewritten.
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "kept");
    metadata.set ("ICMT", "comment");
    juce::MemoryBlock block;
    {
        juce::mod::WavAudioFormat format;
        // A 5.1 layout at 24 bits. Five blocks of 100 frames are each followed by a flush, so the
        // header is rewritten between blocks.
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false), 48000.0,
                                                                                juce::AudioChannelSet::create5point1(), 24, metadata, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> buffer (6, 100);
        buffer.clear();
        for (int i = 0; i < 5; ++i)
        {
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, 100));
            ASSERT_TRUE (writer->flush());
        }
    }
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (block, true), true));
    ASSERT_NE (reader, nullptr);
    // All five blocks are counted, so the final header carries the full 500 frames.
    EXPECT_EQ (reader->lengthInSamples, 500);
    EXPECT_EQ (reader->metadataValues["bwav description"], "kept");
    EXPECT_EQ (reader->metadataValues["ICMT"], "comment");
    // The reader reports mask 63 for the 5.1 layout given to the writer. The metadata carried no
    // ChannelMask key.
    EXPECT_EQ (reader->metadataValues["ChannelMask"], "63");
}
