/*
 * Round-trips metadata maps through the chunk encoders and decoders, and pins down each chunk
 * kind's byte layout, defaults and edge rules. makeFullMetadata sets every supported key to a
 * boundary or non-ASCII value. decodeAll replays encoded chunks into one ParseMap and one
 * Counters, ends with finishDecoding, and so mirrors reading a whole file. Other tests read fields
 * at fixed byte offsets with u32At, check how indexed record keys are matched, and check text
 * encodings, locale independence and the shift of iXML time stamps.
 */
#include "audiofiles/WavChunkTestHelpers.h"

#include <clocale>
#include <locale>

using namespace chunk_test;
using namespace juce::mod;

namespace
{
// Values sit at type limits: 32-bit all-ones, 2^31, the int16 extremes and 64-bit time references.
// Any field that loses bits therefore shows up as a mismatch. INFO values get zero to two extra
// characters, depending on the id, so both odd and even text lengths occur.
juce::StringPairArray makeFullMetadata()
{
    juce::StringPairArray m (false);

    m.set ("bwav description", juce::String::fromUTF8 (u8"Scene 12, take 3 \u2013 Gr\u00fc\u00dfe"));
    m.set ("bwav originator", "Wavorium");
    m.set ("bwav originator ref", "USVRN0001");
    m.set ("bwav origination date", "2024-05-06");
    m.set ("bwav origination time", "12:34:56");
    // 8589934592123 is above 2^32, so both halves of the time reference are needed.
    m.set ("bwav time reference", "8589934592123");
    m.set ("bwav coding history", "A=PCM,F=48000,W=24,M=stereo,T=Recorder\r\n");
    m.set ("bwav version", "2");
    // 16 × 8 = 128 hex digits, which is 64 bytes of UMID.
    m.set ("bwav umid", juce::String::repeatedString ("0123456789abcdef", 8));
    m.set ("bwav loudness value", "-2300");
    m.set ("bwav loudness range", "1250");
    m.set ("bwav max true peak level", "-100");
    // -32768 and 32767 are the bounds of a signed 16-bit field.
    m.set ("bwav max momentary loudness", "-32768");
    m.set ("bwav max short term loudness", "32767");

    m.set ("international standard recording code", "GBAYE0601498");
    m.set ("ISRC", "GBAYE0601498");

    m.set ("Manufacturer", "71");
    m.set ("Product", "4294967295");
    m.set ("SamplePeriod", "20833");
    m.set ("MidiUnityNote", "60");
    // 2147483648 is 2^31, which is wrong if read back as signed 32-bit.
    m.set ("MidiPitchFraction", "2147483648");
    m.set ("SmpteFormat", "25");
    m.set ("SmpteOffset", "3000000000");
    m.set ("NumSampleLoops", "2");
    m.set ("SamplerData", "0");

    for (int i = 0; i < 2; ++i)
    {
        const auto p = "Loop" + juce::String (i);
        m.set (p + "Identifier", juce::String (i + 1));
        m.set (p + "Type", juce::String (i));
        m.set (p + "Start", i == 0 ? "3000000000" : "100");
        m.set (p + "End", i == 0 ? "4294967295" : "200");
        m.set (p + "Fraction", "2147483648");
        m.set (p + "PlayCount", juce::String (i * 3));
    }

    m.set ("Detune", "-50");
    m.set ("Gain", "-6");
    m.set ("LowNote", "0");
    m.set ("HighNote", "127");
    m.set ("LowVelocity", "1");
    m.set ("HighVelocity", "100");

    m.set ("NumCuePoints", "3");

    for (int i = 0; i < 3; ++i)
    {
        const auto p = "Cue" + juce::String (i);
        m.set (p + "Identifier", juce::String (i + 1));
        m.set (p + "Order", juce::String (i * 2));
        m.set (p + "ChunkID", "1635017060");
        m.set (p + "ChunkStart", "0");
        m.set (p + "BlockStart", "0");
        // Offsets 2^31, 2^31 + 1 and 0xFFFFFFFF all need an unsigned 32-bit read.
        m.set (p + "Offset", i == 2 ? "4294967295" : juce::String (2147483648u + (juce::uint32) i));
    }

    m.set ("NumCueLabels", "2");
    m.set ("CueLabel0Identifier", "1");
    m.set ("CueLabel0Text", "Intro");
    m.set ("CueLabel1Identifier", "2");
    m.set ("CueLabel1Text", juce::String::fromUTF8 (u8"Br\u00fccke"));
    m.set ("NumCueNotes", "1");
    m.set ("CueNote0Identifier", "1");
    m.set ("CueNote0Text", "Check the level here");
    m.set ("NumCueRegions", "1");
    m.set ("CueRegion0Identifier", "3");
    m.set ("CueRegion0SampleLength", "4294967295");
    m.set ("CueRegion0Purpose", "1735551332");
    m.set ("CueRegion0Country", "49");
    m.set ("CueRegion0Language", "7");
    m.set ("CueRegion0Dialect", "1");
    m.set ("CueRegion0CodePage", "65001");
    m.set ("CueRegion0Text", "Chorus");

    for (const auto* id : InfoListChunk::ids)
        m.set (id, "Value of " + juce::String (id) + juce::String ("xyz").substring (0, (int) (std::strlen (id) + (size_t) id[3]) % 3));

    m.set ("ISRC", "GBAYE0601498");   // the INFO id shares the key with the axml code

    m.set ("acid one shot", "1");
    m.set ("acid root set", "1");
    m.set ("acid stretch", "0");
    m.set ("acid disk based", "1");
    m.set ("acid root note", "62");
    m.set ("acidizer flag", "0");
    m.set ("acid beats", "8");
    m.set ("acid denominator", "4");
    m.set ("acid numerator", "3");
    // 92.5 is exact as a float, so the text can round-trip exactly.
    m.set ("acid tempo", "92.5");

    m.set ("tracktion loop info", "<LOOPINFO bpm=\"120\"/>");
    return m;
}

// Feeds every chunk through decodeChunk in order, as a file read would, and asserts each call
// succeeds.
juce::StringPairArray decodeAll (const std::vector<Chunk>& chunks)
{
    WavChunkData::ParseMap values;
    AdtlListChunk::Counters counters;

    for (const auto& c : chunks)
    {
        // false keeps no copy, so the stream reads straight from c.data, which outlives it.
        juce::MemoryInputStream input (c.data, false);
        EXPECT_TRUE (WavMetadataChunks::decodeChunk (values, idOf (c.id.toRawUTF8()), input,
                                                     (juce::int64) c.data.getSize(), counters));
    }

    // Called once after every chunk, with the counters all chunks filled.
    WavMetadataChunks::finishDecoding (values, counters);
    return toArray (values);
}

const juce::uint8* bytesOf (const juce::MemoryBlock& b)   { return static_cast<const juce::uint8*> (b.getData()); }
// Reads a little-endian 32-bit value at a byte offset of an encoded block.
juce::uint32 u32At (const juce::MemoryBlock& b, size_t offset)   { return juce::ByteOrder::littleEndianInt (bytesOf (b) + offset); }

// Builds a case-sensitive map from UTF-8 literal pairs.
juce::StringPairArray keys (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray m (false);

    for (const auto& p : pairs)
        m.set (juce::String::fromUTF8 (p.first), juce::String::fromUTF8 (p.second));

    return m;
}
} // namespace

//==============================================================================
TEST (WavMetadataChunks, EveryKeyRoundTripsThroughEncodeThenDecode)
{
    const auto original = makeFullMetadata();
    const auto chunks = encodeAll (original);
    // Full metadata makes nine chunks.
    ASSERT_EQ (chunks.size(), 9u);

    const auto decoded = toMap (decodeAll (chunks));
    const auto expected = toMap (original);

    // Every key written must come back with an identical value.
    for (const auto& [key, value] : expected)
    {
        const auto it = decoded.find (key);
        ASSERT_NE (it, decoded.end()) << "missing key " << key;
        EXPECT_EQ (it->second, value) << "key " << key;
    }

    // And decoding must invent no keys that were not written.
    for (const auto& [key, value] : decoded)
        EXPECT_TRUE (expected.count (key) == 1) << "unexpected key " << key << " = " << value;

    // And once more: what was read writes the same bytes.
    const auto again = encodeAll (decodeAll (chunks));
    ASSERT_EQ (again.size(), chunks.size());

    for (size_t i = 0; i < chunks.size(); ++i)
        EXPECT_EQ (again[i].data, chunks[i].data) << chunks[i].id;
}

// Covers keys that feed more than one chunk, or that only matter when another key is present.
TEST (WavMetadataChunks, SharedAndDerivedKeys)
{
    // "MidiUnityNote" feeds both the sampler and the instrument chunk; the later chunk in the file wins.
    {
        const auto chunks = encodeAll (keys ({ { "MidiUnityNote", "200" }, { "LowNote", "1" }, { "HighNote", "2" } }));
        // With both note keys present, inst carries the unity note in a signed byte, so 200 reads
        // back as 200 - 256 = -56.
        EXPECT_EQ (decodeAll (chunks)["MidiUnityNote"], "-56");
        // smpl alone keeps the full 32-bit 200.
        EXPECT_EQ (decode ("smpl", SmplChunk::createFrom (keys ({ { "MidiUnityNote", "200" } })))["MidiUnityNote"], "200");
    }

    // The long ISRC key wins over the short one, even when it is empty.
    EXPECT_TRUE (AxmlChunk::createFrom (keys ({ { "international standard recording code", "" }, { "ISRC", "GBAYE0601498" } })).isEmpty());
    // The short key alone is written, and decoding reports it under both keys.
    EXPECT_EQ (decode ("axml", AxmlChunk::createFrom (keys ({ { "ISRC", "GBAYE0601498" } })))["international standard recording code"], "GBAYE0601498");

    // The root note is written only with "acid root set"; the flags always come back.
    const auto acid = decode ("acid", AcidChunk::createFrom (keys ({ { "acid root note", "60" }, { "acid beats", "4" } })));
    // Without "acid root set" the root note is not stored. The set flag still reads back as "0",
    // and the missing tempo as "0".
    EXPECT_FALSE (acid.containsKey ("acid root note"));
    EXPECT_EQ (acid["acid root set"], "0");
    EXPECT_EQ (acid["acid tempo"], "0");

    // Keys from elsewhere produce nothing.
    EXPECT_TRUE (encodeAll (keys ({ { "MetaDataSource", "WAV" }, { "ChannelMask", "63" } })).empty());

    // Encoders look keys up by their exact text.
    EXPECT_TRUE (InstChunk::createFrom (keys ({ { "lownote", "1" }, { "HighNote", "2" } })).isEmpty());
    // Even an array that ignores case does not make "icmt" match the encoder's "ICMT".
    juce::StringPairArray ignoringCase (true);
    ignoringCase.set ("icmt", "lower case");
    EXPECT_TRUE (InfoListChunk::createFrom (ignoringCase).isEmpty());
}

//==============================================================================
TEST (WavMetadataChunks, BextFieldsAndTimeReference)
{
    // A full 256-byte description reads back whole.
    const juce::String full = juce::String::repeatedString ("d", 256);
    // Exactly 256 bytes fill the description field with no room for a zero.
    auto block = BextChunk::createFrom (keys ({ { "bwav description", full.toRawUTF8() }, { "bwav originator", "Org" } }));
    EXPECT_EQ (decode ("bext", block)["bwav description"], full);
    EXPECT_EQ (decode ("bext", block)["bwav originator"], "Org");

    // 300 bytes: the first 256 stored, no terminating zero (the originator follows at once).
    const juce::String longer = juce::String::repeatedString ("abcdefghij", 30);
    block = BextChunk::createFrom (keys ({ { "bwav description", longer.toRawUTF8() } }));
    // 603 bytes with no history, padded up to 604, a multiple of 4.
    EXPECT_EQ (block.getSize(), 604u);
    EXPECT_EQ (std::memcmp (block.getData(), longer.toRawUTF8(), 256), 0);
    // Byte 256 starts the originator, which is zero because none was set.
    EXPECT_EQ (bytesOf (block)[256], 0);
    EXPECT_EQ (decode ("bext", block)["bwav description"], longer.substring (0, 256));

    // Whole characters only: a two-byte character that would straddle the end is left out.
    const auto straddling = juce::String::repeatedString ("a", 255) + juce::String::fromUTF8 (u8"\u00e9");
    block = BextChunk::createFrom (keys ({ { "bwav description", straddling.toRawUTF8() } }));
    // 255 'a's plus a two-byte é would need 257 bytes, so the é is dropped whole.
    EXPECT_EQ (decode ("bext", block)["bwav description"], juce::String::repeatedString ("a", 255));

    // Time reference halves.
    block = BextChunk::createFrom (keys ({ { "bwav time reference", "48000" } }));
    // The time reference is stored in two halves: low at 338, high at 342.
    EXPECT_EQ (u32At (block, 338), 48000u);
    EXPECT_EQ (u32At (block, 342), 0u);
    block = BextChunk::createFrom (keys ({ { "bwav time reference", "-1" } }));
    // -1 is stored as all ones in both halves and reads back as -1, so the 64-bit value is signed.
    EXPECT_EQ (u32At (block, 338), 0xFFFFFFFFu);
    EXPECT_EQ (u32At (block, 342), 0xFFFFFFFFu);
    EXPECT_EQ (decode ("bext", block)["bwav time reference"], "-1");
    block = BextChunk::createFrom (keys ({ { "bwav time reference", "99999999999999999999999" } }));
    // A number too large for 64 bits saturates to the int64 maximum.
    EXPECT_EQ (decode ("bext", block)["bwav time reference"], "9223372036854775807");

    // Sizes: 603 + history, padded to a multiple of 4; the history ends with a zero.
    block = BextChunk::createFrom (keys ({ { "bwav coding history", "A=PCM" } }));
    // 603 + 5 = 608, already a multiple of 4. The history's zero sits at 602 + 5 = 607.
    EXPECT_EQ (block.getSize(), 608u);
    EXPECT_EQ (bytesOf (block)[607], 0);
    block = BextChunk::createFrom (keys ({ { "bwav coding history", "A" } }));
    // 603 + 1 = 604, so no padding is needed.
    EXPECT_EQ (block.getSize(), 604u);

    // An originator reference alone is kept: it writes the chunk, and no other.
    const auto chunks = encodeAll (keys ({ { "bwav originator ref", "REF" } }));
    ASSERT_EQ (chunks.size(), 1u);
    EXPECT_EQ (chunks[0].id, "bext");
    EXPECT_EQ (decode ("bext", chunks[0].data)["bwav originator ref"], "REF");
}

TEST (WavMetadataChunks, BextVersionUmidAndLoudness)
{
    // 128 hex digits in lower case; the upper-case case compares against this lower-case text.
    const juce::String umid = "060a2b340101010501010d4313000000" "00112233445566778899aabbccddeeff"
                              "0123456789abcdef0123456789abcdef" "fedcba9876543210fedcba9876543210";
    const char* loudnessKeys[] = { "bwav loudness value", "bwav loudness range", "bwav max true peak level",
                                   "bwav max momentary loudness", "bwav max short term loudness" };
    const char* loudness[] = { "-2300", "550", "-120", "-1500", "0" };

    // One encode case: the keys written and the expected chunk presence, version, UMID and
    // loudness.
    struct Case
    {
        const char* name;
        std::vector<std::pair<juce::String, juce::String>> written;
        bool writesChunk;
        juce::uint16 version;
        bool umidWritten, loudnessWritten;
    };

    // Appends the five loudness pairs in the same order as loudnessKeys.
    const auto withLoudness = [&] (std::vector<std::pair<juce::String, juce::String>> pairs)
    {
        for (size_t i = 0; i < std::size (loudnessKeys); ++i)
            pairs.emplace_back (loudnessKeys[i], loudness[i]);
        return pairs;
    };

    const Case cases[] = {
        { "version 2 with UMID and loudness", withLoudness ({ { "bwav version", "2" }, { "bwav umid", umid } }), true, 2, true, true },
        { "a UMID in upper case", { { "bwav version", "1" }, { "bwav umid", umid.toUpperCase() } }, true, 1, true, false },
        { "loudness below version 2 is not written", withLoudness ({ { "bwav version", "1" } }), true, 1, false, false },
        { "loudness alone writes nothing", withLoudness ({}), false, 0, false, false },
        { "the version is stored in 16 bits", withLoudness ({ { "bwav version", "65538" } }), true, 2, false, true },
        { "a version alone writes the chunk", { { "bwav version", "1" } }, true, 1, false, false },
        { "a UMID alone writes the chunk", { { "bwav umid", umid } }, true, 0, true, false },
        { "a UMID of 127 digits is not written", { { "bwav umid", umid.dropLastCharacters (1) } }, false, 0, false, false },
        { "a UMID with a non-hex digit is not written", { { "bwav umid", umid.replaceSection (5, 1, "g") }, { "bwav originator", "O" } },
          true, 0, false, false },
        { "an all-zero UMID alone writes nothing", { { "bwav umid", juce::String::repeatedString ("0", 128) } }, false, 0, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::StringPairArray written (false);
        for (const auto& [key, value] : c.written)
            written.set (key, value);

        const auto block = BextChunk::createFrom (written);
        // Decides first whether the block exists, since the offsets below need a full block.
        ASSERT_EQ (! block.isEmpty(), c.writesChunk);

        if (block.isEmpty())
            continue;

        const auto* b = bytesOf (block);
        // The version is a 16-bit value at 346. "65538" keeps only its low 16 bits: 65538 - 65536
        // = 2.
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (b + 346), c.version);
        // The 64 UMID bytes at 348 are compared as lower-case hex. An upper-case input must
        // therefore come back lower case, and a rejected one as all zeros.
        EXPECT_EQ (juce::String::toHexString (b + 348, 64, 0), c.umidWritten ? umid : juce::String::repeatedString ("0", 128));

        // Five signed 16-bit loudness values at 412, 414, 416, 418 and 420.
        for (size_t i = 0; i < std::size (loudnessKeys); ++i)
            EXPECT_EQ ((juce::int16) juce::ByteOrder::littleEndianShort (b + 412 + 2 * i),
                       c.loudnessWritten ? juce::String (loudness[i]).getIntValue() : 0) << loudnessKeys[i];

        // Bytes 422 to 601 stay zero in every case.
        for (size_t i = 422; i < 602; ++i)
            ASSERT_EQ (b[i], 0) << "reserved byte " << i;

        // Read back: the version when not 0, the UMID in lower case when not all zero, the
        // loudness (also 0) from version 2 on.
        const auto decoded = decode ("bext", block);
        // The version key is reported only when non-zero.
        EXPECT_EQ (decoded.getValue ("bwav version", "(absent)"), c.version != 0 ? juce::String (c.version) : "(absent)");
        EXPECT_EQ (decoded.getValue ("bwav umid", "(absent)"), c.umidWritten ? umid : "(absent)");

        // From version 2 on, all five loudness keys come back, as "0" when none were written.
        // Below version 2 they are absent.
        for (size_t i = 0; i < std::size (loudnessKeys); ++i)
            EXPECT_EQ (decoded.getValue (loudnessKeys[i], "(absent)"), c.version >= 2 ? (c.loudnessWritten ? loudness[i] : "0") : "(absent)");
    }

    // Without the new keys the chunk is the same as ever: zeros from 346 to 602.
    const auto plain = BextChunk::createFrom (keys ({ { "bwav description", "D" } }));
    // A description alone still gives the 604-byte chunk.
    ASSERT_EQ (plain.getSize(), 604u);
    EXPECT_TRUE (std::all_of (bytesOf (plain) + 346, bytesOf (plain) + 602, [] (juce::uint8 x) { return x == 0; }));
    EXPECT_FALSE (decode ("bext", plain).containsKey ("bwav version"));
}

TEST (WavMetadataChunks, SamplerLoopCountsAndDefaults)
{
    // Without sampler keys there is no chunk; the unity note alone makes one unless "inst" carries it.
    EXPECT_TRUE (SmplChunk::createFrom (keys ({})).isEmpty());
    // With both note keys present, inst carries the unity note, so smpl has nothing of its own to
    // write.
    EXPECT_TRUE (SmplChunk::createFrom (keys ({ { "MidiUnityNote", "61" }, { "LowNote", "0" }, { "HighNote", "127" } })).isEmpty());
    // With only LowNote, inst is not made, so smpl writes its 36-byte header to carry the note.
    EXPECT_EQ (SmplChunk::createFrom (keys ({ { "MidiUnityNote", "61" }, { "LowNote", "0" } })).getSize(), 36u);

    // With no loops the chunk is its 36-byte header, the loop count 0.
    auto block = SmplChunk::createFrom (keys ({ { "SamplerData", "0" } }));
    ASSERT_EQ (block.getSize(), 36u);
    // The unity note at offset 12 defaults to 60. The loop count sits at 28.
    EXPECT_EQ (u32At (block, 12), 60u);
    EXPECT_EQ (u32At (block, 28), 0u);

    block = SmplChunk::createFrom (keys ({ { "NumSampleLoops", "100" }, { "Loop63End", "9" } }));
    // A count of 100 is capped at 64 loops: 36 + 24 × 64 = 1572 bytes.
    EXPECT_EQ (block.getSize(), 36u + 24u * 64u);
    EXPECT_EQ (u32At (block, 28), 64u);
    const auto decoded = decode ("smpl", block);
    EXPECT_EQ (decoded["NumSampleLoops"], "64");
    EXPECT_EQ (decoded["Loop63End"], "9");
    EXPECT_FALSE (decoded.containsKey ("Loop64End"));

    // A negative loop count from edited keys is written as no loops.
    for (const auto* count : { "-3", "4294967295", "2147483648" })
    {
        // "-3", 4294967295 and 2147483648 all have the top bit set as 32-bit values, so no loops
        // are written.
        block = SmplChunk::createFrom (keys ({ { "NumSampleLoops", count }, { "Loop0Start", "5" } }));
        EXPECT_EQ (block.getSize(), 36u) << count;
        EXPECT_EQ (u32At (block, 28), 0u) << count;
    }

    // Integer text: white space and a sign, stops at the first other character, low 32 bits kept.
    block = SmplChunk::createFrom (keys ({ { "Manufacturer", "  +12x3" }, { "Product", "abc" }, { "SamplePeriod", "-1" },
                                           { "SmpteOffset", "4294967296" }, { "SamplerData", "99999999999999999999" } }));
    // "  +12x3" skips spaces and the sign and stops at 'x', giving 12. "abc" gives 0.
    EXPECT_EQ (u32At (block, 0), 12u);
    EXPECT_EQ (u32At (block, 4), 0u);
    // "-1" keeps its low 32 bits, all ones.
    EXPECT_EQ (u32At (block, 8), 0xFFFFFFFFu);
    // 4294967296 is 2^32, whose low 32 bits are 0.
    EXPECT_EQ (u32At (block, 24), 0u);
    // A number far past 64 bits saturates, and its low 32 bits are all ones.
    EXPECT_EQ (u32At (block, 32), 0xFFFFFFFFu);
}

TEST (WavMetadataChunks, InstrumentNeedsBothNoteKeys)
{
    EXPECT_TRUE (InstChunk::createFrom (keys ({ { "LowNote", "10" } })).isEmpty());
    EXPECT_TRUE (InstChunk::createFrom (keys ({ { "HighNote", "10" } })).isEmpty());

    const auto block = InstChunk::createFrom (keys ({ { "LowNote", "10" }, { "HighNote", "100" }, { "Detune", "-3" } }));
    ASSERT_EQ (block.getSize(), 8u);
    // Unity note 60 by default, detune -3 as 0xFD, gain 0, notes 10 and 100, velocities 1 and 127
    // by default, then a zero.
    const juce::uint8 expected[] = { 60, 0xFD, 0, 10, 100, 1, 127, 0 };
    EXPECT_EQ (std::memcmp (block.getData(), expected, 8), 0);

    // The upper-case id and seven bytes, without the trailing zero, still decode every field.
    const auto decoded = decode ("INST", block.getData(), 7);
    EXPECT_EQ (decoded["Detune"], "-3");
    EXPECT_EQ (decoded["LowVelocity"], "1");
    EXPECT_EQ (decoded["HighNote"], "100");
}

TEST (WavMetadataChunks, CueOrdersChunkIdsAndLargeOffsets)
{
    auto block = CueChunk::createFrom (keys ({ { "NumCuePoints", "3" }, { "Cue1Order", "5" } }));
    // 4 count bytes plus three 24-byte records, starting at 4, 28 and 52.
    ASSERT_EQ (block.getSize(), 4u + 3u * 24u);
    EXPECT_EQ (u32At (block, 0), 3u);
    // Orders sit at record + 4. The unset order of cue 0 is 0, cue 1 takes 5, and unset cue 2
    // follows as 6.
    EXPECT_EQ (u32At (block, 4 + 4), 0u);
    EXPECT_EQ (u32At (block, 28 + 4), 5u);
    EXPECT_EQ (u32At (block, 52 + 4), 6u);
    // The default chunk id value is the four bytes "data", as the memcmp below confirms.
    EXPECT_EQ (u32At (block, 4 + 8), 1635017060u);
    EXPECT_EQ (std::memcmp (bytesOf (block) + 4 + 8, "data", 4), 0);

    EXPECT_TRUE (CueChunk::createFrom (keys ({})).isEmpty());
    EXPECT_TRUE (CueChunk::createFrom (keys ({ { "NumCuePoints", "0" } })).isEmpty());
    // Zero or negative counts write nothing.
    EXPECT_TRUE (CueChunk::createFrom (keys ({ { "NumCuePoints", "-1" } })).isEmpty());

    // Offsets past 2^31 (more than 12 hours at 48 kHz) survive a read and a write.
    block = CueChunk::createFrom (keys ({ { "NumCuePoints", "1" }, { "Cue0Offset", "3000000000" } }));
    // The offset sits at record + 20 and is stored unsigned.
    EXPECT_EQ (u32At (block, 4 + 20), 3000000000u);
    EXPECT_EQ (decode ("cue ", block)["Cue0Offset"], "3000000000");

    // A count declared by a file is capped when written; records below the cap keep the defaults.
    block = CueChunk::createFrom (keys ({ { "NumCuePoints", "2147483647" }, { "Cue0Order", "7" }, { "Cue0Offset", "1" } }));
    // The count is cut to maxCuePoints. Orders continue from Cue0Order 7, so the last record's
    // order is 7 + maxCuePoints - 1.
    ASSERT_EQ (block.getSize(), 4u + 24u * (size_t) CueChunk::maxCuePoints);
    EXPECT_EQ (u32At (block, 0), (juce::uint32) CueChunk::maxCuePoints);
    EXPECT_EQ (u32At (block, 4 + 4), 7u);
    EXPECT_EQ (u32At (block, 28 + 4), 8u);
    EXPECT_EQ (u32At (block, 28 + 8), 1635017060u);
    EXPECT_EQ (u32At (block, block.getSize() - 24 + 4), 7u + (juce::uint32) CueChunk::maxCuePoints - 1);
}

TEST (WavMetadataChunks, RecordKeysMatchOnlyTheirExactText)
{
    // Each key sets the identifier of cue 1 (value 42) or is not a record key and leaves it 0.
    const struct { const char* key; juce::uint32 identifier; } cases[] = {
        { "Cue1Identifier", 42 },
        { "Cue01Identifier", 0 },        // leading zero: not the text the decoder writes
        { "cue1Identifier", 0 },         // keys compare exactly
        { "Cue1identifier", 0 },
        { "Cue1IdentifierX", 0 },
        { "Cue+1Identifier", 0 },
        { "Cue 1Identifier", 0 },
        { "CueLabel1Identifier", 0 },    // another chunk's record
        { "Cue4294967297Identifier", 0 } // an index that wraps in 32 bits
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        // Each case writes three cues. Only the exact key "Cue1Identifier" reaches record 1, whose
        // identifier is at offset 28.
        const auto block = CueChunk::createFrom (keys ({ { "NumCuePoints", "3" }, { c.key, "42" } }));
        ASSERT_EQ (block.getSize(), 4u + 3u * 24u);
        EXPECT_EQ (u32At (block, 28), c.identifier);
        // Records 0 and 2 must stay at their defaults in every case.
        EXPECT_EQ (u32At (block, 4), 0u);
        EXPECT_EQ (u32At (block, 52), 0u);
    }

    // Indices at or beyond the count are not written; index 0 is.
    const auto block = CueChunk::createFrom (keys ({ { "NumCuePoints", "2" }, { "Cue0Offset", "7" }, { "Cue2Offset", "9" } }));
    // A count of 2 gives 4 + 48 bytes, so Cue2Offset has no record to go to.
    ASSERT_EQ (block.getSize(), 4u + 2u * 24u);
    EXPECT_EQ (u32At (block, 4 + 20), 7u);
    EXPECT_EQ (u32At (block, 28 + 20), 0u);

    // The same rule for sampler loops and the associated data's items.
    const auto loops = SmplChunk::createFrom (keys ({ { "NumSampleLoops", "2" }, { "Loop1End", "5" }, { "Loop01Start", "6" } }));
    // Loop 1 starts at 36 + 24. Its End at +12 takes 5; "Loop01Start" matches nothing, so Start at
    // +8 stays 0.
    EXPECT_EQ (u32At (loops, 36 + 24 + 12), 5u);
    EXPECT_EQ (u32At (loops, 36 + 24 + 8), 0u);

    // "CueLabel00Text" is ignored, so label 0 keeps its default text "CueLabel0".
    const auto labels = decode ("LIST", AdtlListChunk::createFrom (keys ({ { "NumCueLabels", "2" }, { "CueLabel1Text", "second" },
                                                                          { "CueLabel00Text", "not first" } })));
    EXPECT_EQ (labels["CueLabel0Text"], "CueLabel0");
    EXPECT_EQ (labels["CueLabel1Text"], "second");

    // INFO ids that end in a digit look like record keys and are found all the same.
    const auto info = decode ("LIST", InfoListChunk::createFrom (keys ({ { "IAS1", "first" }, { "PRT2", "part" },
                                                                        { "IAS10", "no id" }, { "Cue0Order", "1" } })));
    // INFO ids ending in a digit still match. "IAS10" is no INFO id and is dropped, and Cue0Order
    // is not INFO data.
    EXPECT_EQ (info["IAS1"], "first");
    EXPECT_EQ (info["PRT2"], "part");
    EXPECT_FALSE (info.containsKey ("IAS10"));
}

TEST (WavMetadataChunks, AssociatedDataLayoutAndDefaultTexts)
{
    const auto block = AdtlListChunk::createFrom (keys ({ { "NumCueLabels", "1" }, { "NumCueRegions", "1" },
                                                          { "CueRegion0Text", "ab" }, { "CueRegion0Purpose", "1735551332" } }));
    Bytes expected;
    expected.id ("adtl")
            .id ("labl").u32 (4 + 10).u32 (0).text ("CueLabel0").u8 (0)
            .id ("ltxt").u32 (3 + 20 + 1).u32 (0).u32 (0).u32 (1735551332).u16 (0).u16 (0).u16 (0).u16 (0).text ("ab").u8 (0).u8 (0);
    EXPECT_EQ (block, expected.block());

    const auto decoded = decode ("LIST", block);
    EXPECT_EQ (decoded["CueLabel0Text"], "CueLabel0");
    EXPECT_EQ (decoded["CueRegion0Text"], "ab");
    EXPECT_EQ (decoded["NumCueLabels"], "1");
    EXPECT_EQ (decoded["NumCueRegions"], "1");
    // Only kinds with a count get a count key back.
    EXPECT_FALSE (decoded.containsKey ("NumCueNotes"));

    // Text without a count writes no list.
    EXPECT_TRUE (AdtlListChunk::createFrom (keys ({ { "CueLabel0Text", "orphan" } })).isEmpty());

    // Several lists in one file continue the numbering.
    WavChunkData::ParseMap parsed;
    AdtlListChunk::Counters counters;

    // Two lists, each with one note, decoded into one map with one set of counters.
    for (int list = 0; list < 2; ++list)
    {
        const auto one = AdtlListChunk::createFrom (keys ({ { "NumCueNotes", "1" }, { "CueNote0Text", list == 0 ? "first" : "second" } }));
        juce::MemoryInputStream input (one, false);
        WavMetadataChunks::decodeChunk (parsed, idOf ("LIST"), input, (juce::int64) one.getSize(), counters);
    }

    WavMetadataChunks::finishDecoding (parsed, counters);
    const auto values = toArray (parsed);
    // The second list's note becomes index 1, and the total becomes 2.
    EXPECT_EQ (values["CueNote0Text"], "first");
    EXPECT_EQ (values["CueNote1Text"], "second");
    EXPECT_EQ (values["NumCueNotes"], "2");
}

TEST (WavMetadataChunks, InfoLayoutCaseAndEncodings)
{
    auto block = InfoListChunk::createFrom (keys ({ { "INAM", "ab" } }));
    // The declared size is text plus zero, rounded up to even: "ab" needs 3 and gets 4, "abc"
    // needs exactly 4.
    EXPECT_EQ (block, Bytes().id ("INFO").id ("INAM").u32 (4).text ("ab").u8 (0).u8 (0).block());
    block = InfoListChunk::createFrom (keys ({ { "INAM", "abc" }, { "IART", "" } }));
    // An empty IART is left out.
    EXPECT_EQ (block, Bytes().id ("INFO").id ("INAM").u32 (4).text ("abc").u8 (0).block());
    // Nothing valid to write gives an empty block.
    EXPECT_TRUE (InfoListChunk::createFrom (keys ({ { "INAM", "" }, { "XXXX", "x" } })).isEmpty());

    // Ids written in table order, whatever the map's order.
    block = InfoListChunk::createFrom (keys ({ { "YEAR", "2024" }, { "IARL", "Archive" } }));
    // IARL comes first although YEAR was set first.
    EXPECT_EQ (std::memcmp (bytesOf (block) + 4, "IARL", 4), 0);

    // Lower-case ids, unknown ids with their pad byte, and both lists types.
    const auto list = Bytes().id ("info")
                          .id ("icmt").u32 (3).text ("hi").u8 (0).u8 (0)
                          .id ("ZZZZ").u32 (3).text ("xyz").u8 (0)
                          .id ("IART").u32 (5).text ("Band").u8 (0).u8 (0)
                          .block();
    // The lower-case list type and "icmt" are accepted and reported upper case. ZZZZ is skipped
    // along with its pad byte, so IART after it is still found.
    auto decoded = decode ("LIST", list);
    EXPECT_EQ (decoded["ICMT"], "hi");
    EXPECT_EQ (decoded["IART"], "Band");
    EXPECT_FALSE (decoded.containsKey ("icmt"));
    EXPECT_FALSE (decoded.containsKey ("ZZZZ"));

    // UTF-16 with either byte order, a UTF-8 byte-order mark, a single byte.
    const juce::uint8 le[] = { 0xFF, 0xFE, 'O', 0, 0xE9, 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0 };
    // The same text in big-endian order, without the emoji.
    const juce::uint8 be[] = { 0xFE, 0xFF, 0, 'O', 0, 0xE9 };
    // The UTF-8 byte-order mark is stripped, leaving "ok".
    const juce::uint8 bom[] = { 0xEF, 0xBB, 0xBF, 'o', 'k', 0 };
    // A single non-UTF-8 byte becomes é.
    const juce::uint8 one[] = { 0xE9 };
    decoded = decode ("LIST", Bytes().id ("INFO")
                                  .id ("INAM").u32 (sizeof (le)).raw (le, sizeof (le))
                                  .id ("IART").u32 (sizeof (be)).raw (be, sizeof (be))
                                  .id ("ICMT").u32 (sizeof (bom)).raw (bom, sizeof (bom))
                                  .id ("IKEY").u32 (1).raw (one, 1).u8 (0)
                                  .block());
    EXPECT_EQ (decoded["INAM"], juce::String::fromUTF8 (u8"O\u00e9\U0001F600"));
    EXPECT_EQ (decoded["IART"], juce::String::fromUTF8 (u8"O\u00e9"));
    EXPECT_EQ (decoded["ICMT"], "ok");
    EXPECT_EQ (decoded["IKEY"], juce::String::fromUTF8 (u8"\u00e9"));
}

TEST (WavMetadataChunks, AcidFlagsRootNoteAndTempo)
{
    // Flags 0x03 at byte 0, root note 60 at byte 4, and a float tempo at byte 20 in host byte
    // order.
    juce::uint8 raw[24] = {};
    raw[0] = 0x03;
    raw[4] = 60;
    const float tempo = 120.0f;
    std::memcpy (raw + 20, &tempo, 4);

    auto decoded = decode ("acid", raw, sizeof (raw));
    EXPECT_EQ (decoded["acid one shot"], "1");
    EXPECT_EQ (decoded["acid root set"], "1");
    EXPECT_EQ (decoded["acid stretch"], "0");
    EXPECT_EQ (decoded["acid root note"], "60");
    EXPECT_EQ (decoded["acid tempo"], "120");

    // Numbers are read and printed the same way whatever the user's locale.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    const auto previousGlobal = std::locale();

    // If that locale is not installed, the test runs in the current locale instead of failing.
    if (std::setlocale (LC_ALL, "de_DE.UTF-8") != nullptr)
        std::locale::global (std::locale ("de_DE.UTF-8"));

    const auto block = AcidChunk::createFrom (keys ({ { "acid beats", "16" }, { "acid tempo", "92.5" } }));
    float written = 0;
    std::memcpy (&written, bytesOf (block) + 20, 4);
    decoded = decode ("acid", block);
    // The locale is restored before the checks, so later tests never see the changed locale.
    std::locale::global (previousGlobal);
    std::setlocale (LC_ALL, previous.c_str());

    // 92.5 must be parsed with a point, whatever the decimal separator of the active locale.
    EXPECT_EQ (written, 92.5f);
    EXPECT_EQ (decoded["acid tempo"], "92.5");
    EXPECT_EQ (decoded["acid beats"], "16");

    // A tempo alone writes no chunk.
    EXPECT_TRUE (AcidChunk::createFrom (keys ({ { "acid tempo", "120" } })).isEmpty());
    // Unlike the tempo, a single flag is enough to write the chunk.
    EXPECT_FALSE (AcidChunk::createFrom (keys ({ { "acid stretch", "1" } })).isEmpty());
}

TEST (WavMetadataChunks, TrknAndAxmlBlocks)
{
    auto block = TrknChunk::createFrom (keys ({ { "tracktion loop info", "ab" } }));
    // "ab" plus its zero is 3 bytes, padded to 4. "abc" plus its zero is already 4.
    EXPECT_EQ (block, Bytes().text ("ab").u8 (0).u8 (0).block());
    block = TrknChunk::createFrom (keys ({ { "tracktion loop info", "abc" } }));
    EXPECT_EQ (block, Bytes().text ("abc").u8 (0).block());
    // Empty text writes nothing.
    EXPECT_TRUE (TrknChunk::createFrom (keys ({ { "tracktion loop info", "" } })).isEmpty());

    block = AxmlChunk::createFrom (keys ({ { "ISRC", "GBAYE0601498" } }));
    const juce::String expectedXml =
        "<ebucore:ebuCoreMain xmlns:dc=\" http://purl.org/dc/elements/1.1/\" xmlns:ebucore=\"urn:ebu:metadata-schema:ebuCore_2012\">"
        "<ebucore:coreMetadata><ebucore:identifier typeLabel=\"GUID\" typeDefinition=\"Globally Unique Identifier\" "
        "formatLabel=\"ISRC\" formatDefinition=\"International Standard Recording Code\" "
        "formatLink=\"http://www.ebu.ch/metadata/cs/ebu_IdentifierTypeCodeCS.xml#3.7\">"
        "<dc:identifier>ISRC:GBAYE0601498</dc:identifier></ebucore:identifier></ebucore:coreMetadata></ebucore:ebuCoreMain>";
    // The block is twice the XML's byte length, and only its first half is compared with the XML.
    ASSERT_EQ (block.getSize(), 2 * expectedXml.getNumBytesAsUTF8());
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (block.getData()), (int) expectedXml.getNumBytesAsUTF8()), expectedXml);

    const auto decoded = decode ("axml", block);
    // Decoding reports the code under both the long and the short key.
    EXPECT_EQ (decoded["international standard recording code"], "GBAYE0601498");
    EXPECT_EQ (decoded["ISRC"], "GBAYE0601498");

    // Characters that XML escapes survive; tags compare ignoring case; "ISRC:" is found ignoring case.
    EXPECT_EQ (decode ("axml", AxmlChunk::createFrom (keys ({ { "ISRC", "A&B<C>" } })))["ISRC"], "A&B<C>");
    // A prolog, a comment, mixed-case tags and an <x/> before the identifier do not stop the
    // search, and the "isrc:" prefix is lower case.
    const juce::String mixedCase = "<?xml version=\"1.0\"?><!-- x --><EBUCORE:ebuCoreMain><ebucore:CoreMetadata><x/>"
                                   "<ebucore:identifier><dc:identifier>isrc:USRC17607839</dc:identifier></ebucore:identifier>"
                                   "</ebucore:CoreMetadata></EBUCORE:ebuCoreMain>";
    juce::StringPairArray values (false);
    // addToMetadata takes the XML text directly, with no chunk bytes around it.
    AxmlChunk::addToMetadata (values, mixedCase);
    EXPECT_EQ (values["ISRC"], "USRC17607839");

    // Only the first child of each tag counts; wrong roots or missing paths give nothing.
    for (const auto* xml : { "<ebucore:ebuCoreMain><ebucore:coreMetadata><ebucore:identifier/><ebucore:identifier>"
                             "<dc:identifier>ISRC:X</dc:identifier></ebucore:identifier></ebucore:coreMetadata></ebucore:ebuCoreMain>",
                             "<other><ebucore:coreMetadata><ebucore:identifier><dc:identifier>ISRC:X</dc:identifier>"
                             "</ebucore:identifier></ebucore:coreMetadata></other>",
                             "<ebucore:ebuCoreMain><ebucore:coreMetadata><ebucore:identifier><dc:identifier>no code</dc:identifier>"
                             "</ebucore:identifier></ebucore:coreMetadata></ebucore:ebuCoreMain>" })
    {
        // Each document here must yield nothing. In the first, an empty identifier comes before
        // the full one and is the one looked at.
        juce::StringPairArray v (false);
        AxmlChunk::addToMetadata (v, juce::String (xml));
        EXPECT_EQ (v.size(), 0) << xml;
    }

    // Real EBU Core documents can be large and moderately deep.
    juce::MemoryOutputStream big;
    // 20000 title elements before the identifier, then 40 levels of nesting inside it, check that
    // size and moderate depth do not block the result.
    big << "<ebucore:ebuCoreMain><ebucore:coreMetadata>";

    for (int i = 0; i < 20000; ++i)
        big << "<ebucore:title><dc:title xml:lang=\"en\">Title " << i << "</dc:title></ebucore:title>";

    big << "<ebucore:identifier>" << juce::String::repeatedString ("<a>", 40) << juce::String::repeatedString ("</a>", 40)
        << "<dc:identifier>ISRC:DEABC2400001</dc:identifier></ebucore:identifier></ebucore:coreMetadata></ebucore:ebuCoreMain>";
    juce::StringPairArray v (false);
    AxmlChunk::addToMetadata (v, big.toString());
    EXPECT_EQ (v["ISRC"], "DEABC2400001");
}

// A recorder's iXML states the recording's start twice; a trim moves both numbers and no other byte.
TEST (WavMetadataChunks, IxmlTimeStampsMoveAndNothingElse)
{
    // Builds a BEXT block with a low half and, if given, a high half.
    const auto bext = [] (const char* low, const char* high)
    {
        return juce::String ("<BEXT><BWF_TIME_REFERENCE_LOW>") + low + "</BWF_TIME_REFERENCE_LOW>"
             + (high != nullptr ? juce::String ("<BWF_TIME_REFERENCE_HIGH>") + high + "</BWF_TIME_REFERENCE_HIGH>" : juce::String())
             + "</BEXT>";
    };

    // The note holds é as UTF-8 bytes, so any change to bytes outside the numbers would show. The
    // rate element is optional.
    const auto speed = [] (const char* rate, const char* high, const char* low)
    {
        return juce::String::fromUTF8 ("<SPEED><NOTE>a \xc3\xa9 note</NOTE>")
             + (rate != nullptr ? juce::String ("<TIMESTAMP_SAMPLE_RATE>") + rate + "</TIMESTAMP_SAMPLE_RATE>" : juce::String())
             + "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>" + high + "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI>"
             + "<TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO>" + low + "</TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO></SPEED>";
    };

    // The \r\n and the final \n must survive unchanged too.
    const auto doc = [] (const juce::String& body) { return "<?xml version=\"1.0\"?>\r\n<BWFXML>" + body + "</BWFXML>\n"; };

    struct Case
    {
        const char* name;
        juce::String before, after;
        juce::int64 frames;
        double rate;
    };

    // Worked numbers. For the carry, 4294967000 + 2000 - 2^32 = 1704, and the high half goes from
    // 1 to 2. At 96000 Hz, 48000 frames at 48000 Hz is one second, so that stamp moves 96000 while
    // the bext one moves 48000. Without a high half, 4294967000 + 48000 would exceed 32 bits, so
    // it stays.
    const Case cases[] = {
        { "both pairs move by the frames",
          doc (speed ("48000", "0", "172800000") + bext ("172800000", "0")),
          doc (speed ("48000", "0", "172848000") + bext ("172848000", "0")), 48000, 48000.0 },
        { "a carry reaches the high half",
          doc (bext ("4294967000", "1")), doc (bext ("1704", "2")), 2000, 48000.0 },
        { "without the high half a time that fits moves",
          doc (bext ("100", nullptr)), doc (bext ("48100", nullptr)), 48000, 48000.0 },
        { "without the high half a time that does not fit stays",
          doc (bext ("4294967000", nullptr)), doc (bext ("4294967000", nullptr)), 48000, 48000.0 },
        { "white space around a number stays",
          doc ("<BEXT><BWF_TIME_REFERENCE_LOW>\n  10 \n</BWF_TIME_REFERENCE_LOW></BEXT>"),
          doc ("<BEXT><BWF_TIME_REFERENCE_LOW>\n  58 \n</BWF_TIME_REFERENCE_LOW></BEXT>"), 48, 48000.0 },
        { "a time stamp at another rate moves by the same time",
          doc (speed ("96000", "0", "1000") + bext ("1000", "0")),
          doc (speed ("96000", "0", "97000") + bext ("49000", "0")), 48000, 48000.0 },
        { "a time stamp without its rate counts the file's frames",
          doc (speed (nullptr, "0", "5")), doc (speed (nullptr, "0", "48005")), 48000, 48000.0 },
        { "numbers that are not numbers stay",
          doc (bext ("12a", "0") + speed ("48000", "x", "")), doc (bext ("12a", "0") + speed ("48000", "x", "")), 48000, 48000.0 },
        { "a text without time fields stays",
          doc ("<SCENE>12</SCENE><TAKE>3</TAKE>"), doc ("<SCENE>12</SCENE><TAKE>3</TAKE>"), 48000, 48000.0 },
        { "nothing to move", doc (bext ("7", "0")), doc (bext ("7", "0")), 0, 48000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Shifts the time fields by frames given at the file's rate.
        const auto moved = IxmlChunk::moveTimeReference (c.before, c.frames, c.rate);
        EXPECT_EQ (moved, c.after);
        // Compares raw UTF-8 bytes, including the terminator, so even an encoding difference
        // fails.
        EXPECT_TRUE (std::memcmp (moved.toRawUTF8(), c.after.toRawUTF8(), c.after.getNumBytesAsUTF8() + 1) == 0);
    }
}
