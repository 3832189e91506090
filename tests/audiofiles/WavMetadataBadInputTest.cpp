/*
 * Feeds each metadata chunk decoder empty, cut-short, oversized-claim and malformed payloads, and
 * checks which values still come out. Every BadInput case is decoded twice: once through the
 * decode helper with its declared size, and once through decodeChunk on a stream that cannot
 * report its length. The second result is then encoded again. The decodeChunk path needs one
 * ParseMap and one Counters shared from decodeChunk through finishDecoding, and only then toArray.
 * Further tests check that readBlock is capped by what the stream holds, that encoders bound huge
 * counts, that 20000 cue points scale, that randomly damaged chunks survive, and that ParseMap
 * keeps the later value.
 */
#include "audiofiles/WavChunkTestHelpers.h"

#include <functional>

using namespace chunk_test;
using namespace juce::mod;

namespace
{
/** A stream that does not know its length, delivering only what it holds. */
class UnknownLengthStream : public juce::InputStream
{
public:
    // Takes the block by value and moves it in, so the stream owns its bytes for its whole life.
    explicit UnknownLengthStream (juce::MemoryBlock b) : data (std::move (b)) {}

    // Returning -1 means readers cannot bound a chunk by the stream's total length. They have to
    // rely on short reads to find the end.
    juce::int64 getTotalLength() override    { return -1; }
    bool isExhausted() override               { return position >= (juce::int64) data.getSize(); }
    juce::int64 getPosition() override        { return position; }
    // Out-of-range positions are clamped to [0, size] and still report success. For example,
    // setPosition (500) on 100 bytes leaves position at 100.
    bool setPosition (juce::int64 p) override { position = juce::jlimit ((juce::int64) 0, (juce::int64) data.getSize(), p); return true; }

    int read (void* dest, int maxBytes) override
    {
        // Copies at most what remains. With 100 bytes, position 90 and maxBytes 32, n is min (32,
        // 10) = 10.
        const auto n = (int) juce::jmin ((juce::int64) maxBytes, (juce::int64) data.getSize() - position);
        std::memcpy (dest, static_cast<const char*> (data.getData()) + position, (size_t) n);
        position += n;
        return n;
    }

private:
    juce::MemoryBlock data;
    juce::int64 position = 0;
};

// One hostile case: a trace name, a four-character chunk id, the payload, the size to declare, and
// the expectations.
struct BadInput
{
    const char* name;
    const char* id;
    juce::MemoryBlock bytes;
    juce::int64 declaredSize;   // -1: the bytes' own size
    // Receives the decoded pairs and makes its own EXPECTs. It runs once per decoding path, so
    // both paths must give the same answer.
    std::function<void (const juce::StringPairArray&)> check;
};

// Wraps depth copies of open, then depth copies of close, in the root element. With depth 2, "<a>"
// and "</a>" it gives "<ebucore:ebuCoreMain><a><a></a></a></ebucore:ebuCoreMain>". Every case
// built with it expects no values at all.
juce::String deepXml (int depth, const char* open, const char* close)
{
    return "<ebucore:ebuCoreMain>" + juce::String::repeatedString (open, depth)
         + juce::String::repeatedString (close, depth) + "</ebucore:ebuCoreMain>";
}

juce::MemoryBlock textBlock (const juce::String& s)
{
    // Copies only the UTF-8 bytes, with no terminating zero, so the chunk ends exactly at the last
    // character.
    return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8());
}

std::vector<BadInput> badInputs()
{
    // 0xFFFFFFFF is the largest 32-bit chunk size. Cases that declare it hold only a few bytes, so
    // decoders must bound reads by the data actually present rather than by the claim.
    constexpr juce::int64 huge = 0xFFFFFFFFll;

    return {
        { "bext empty", "bext", {}, -1, [] (auto& v) {
            // An empty bext still yields all seven keys with defaults: empty text and a time
            // reference of "0".
            EXPECT_EQ (v.size(), 7);
            EXPECT_EQ (v["bwav description"], "");
            EXPECT_EQ (v["bwav time reference"], "0"); } },
        { "bext truncated inside the originator", "bext",
          Bytes().text ("desc").zeros (252).text ("Orig").block(), -1, [] (auto& v) {
            // "desc" plus 252 zeros fills the 256-byte description, so "Orig" starts the
            // originator and the chunk ends inside that field. The partial field is still read,
            // and the history is empty.
            EXPECT_EQ (v["bwav description"], "desc");
            EXPECT_EQ (v["bwav originator"], "Orig");
            EXPECT_EQ (v["bwav coding history"], ""); } },
        { "bext claims 4 GiB, holds 10 bytes", "bext", Bytes().text ("0123456789").block(), huge, [] (auto& v) {
            EXPECT_EQ (v["bwav description"], "0123456789"); } },
        { "bext history without a zero up to the end", "bext", Bytes().zeros (602).text ("A=PCM").block(), -1, [] (auto& v) {
            // 602 zeros reach the coding history, so "A=PCM" is the history with no terminating
            // zero and is read up to the chunk's end.
            EXPECT_EQ (v["bwav coding history"], "A=PCM"); } },
        { "bext text that is not UTF-8", "bext", Bytes().text ("Caf\xe9 \x80").block(), -1, [] (auto& v) {
            // 0xE9 and 0x80 are not valid UTF-8. The expected text maps them to é and the euro
            // sign, so such text is decoded byte by byte rather than dropped.
            EXPECT_EQ (v["bwav description"], juce::String::fromUTF8 (u8"Caf\u00e9 \u20ac")); } },

        { "smpl empty", "smpl", {}, -1, [] (auto& v) {
            // An empty smpl still yields its nine header keys, all with default values.
            EXPECT_EQ (v.size(), 9);
            EXPECT_EQ (v["MidiUnityNote"], "0"); } },
        { "smpl truncated header", "smpl", Bytes().u32 (1).u32 (2).u8 (3).block(), -1, [] (auto& v) {
            EXPECT_EQ (v["Product"], "2");
            EXPECT_EQ (v["SamplePeriod"], "3");
            EXPECT_EQ (v["NumSampleLoops"], "0"); } },
        { "smpl count 0x7FFFFFFF with one record", "smpl",
          Bytes().zeros (28).u32 (0x7FFFFFFF).u32 (0).u32 (7).u32 (0).u32 (10).u32 (20).u32 (0).u32 (0).block(), huge, [] (auto& v) {
            EXPECT_EQ (v["NumSampleLoops"], "2147483647");
            EXPECT_EQ (v["Loop0Identifier"], "7");
            EXPECT_EQ (v["Loop0End"], "20");
            EXPECT_FALSE (v.containsKey ("Loop1Identifier"));
            EXPECT_EQ (v.size(), 9 + 6); } },
        { "smpl negative count", "smpl", Bytes().zeros (28).u32 (0xFFFFFFFF).u32 (0).zeros (24).block(), -1, [] (auto& v) {
            EXPECT_EQ (v["NumSampleLoops"], "4294967295");
            EXPECT_FALSE (v.containsKey ("Loop0Identifier")); } },
        { "smpl record cut short", "smpl", Bytes().zeros (28).u32 (2).u32 (0).zeros (24 + 23).block(), -1, [] (auto& v) {
            EXPECT_TRUE (v.containsKey ("Loop0Identifier"));
            EXPECT_FALSE (v.containsKey ("Loop1Identifier")); } },

        { "inst of three bytes", "inst", Bytes().u8 (0x80).u8 (0x7F).u8 (0xFF).block(), huge, [] (auto& v) {
            EXPECT_EQ (v["MidiUnityNote"], "-128");
            EXPECT_EQ (v["Detune"], "127");
            EXPECT_EQ (v["Gain"], "-1");
            EXPECT_EQ (v["HighVelocity"], "0"); } },

        { "cue empty", "cue ", {}, -1, [] (auto& v) {
            // An empty cue chunk yields only the count, as 0.
            EXPECT_EQ (v.size(), 1);
            EXPECT_EQ (v["NumCuePoints"], "0"); } },
        { "cue count 0x7FFFFFFF with one record", "cue ",
          Bytes().u32 (0x7FFFFFFF).u32 (1).u32 (0).id ("data").u32 (0).u32 (0).u32 (0xFFFFFFFF).block(), -1, [] (auto& v) {
            EXPECT_EQ (v["NumCuePoints"], "2147483647");
            EXPECT_EQ (v["Cue0Offset"], "4294967295");
            EXPECT_FALSE (v.containsKey ("Cue1Offset"));
            EXPECT_EQ (v.size(), 7); } },
        { "cue claims 4 GiB, holds two records", "cue ", Bytes().u32 (5).zeros (48).block(), huge, [] (auto& v) {
            EXPECT_TRUE (v.containsKey ("Cue1Offset"));
            EXPECT_FALSE (v.containsKey ("Cue2Offset")); } },

        { "acid of five bytes", "acid", Bytes().u32 (0x1F).u8 (64).block(), huge, [] (auto& v) {
            EXPECT_EQ (v["acidizer flag"], "1");
            EXPECT_EQ (v["acid root note"], "64");
            EXPECT_EQ (v["acid tempo"], "0"); } },
        { "acid tempo not a number", "acid", Bytes().zeros (20).u32 (0x7FC00000).block(), -1, [] (auto& v) {
            EXPECT_FALSE (v["acid tempo"].isEmpty()); } },

        { "Trkn without a zero", "Trkn", Bytes().text ("loop").block(), huge, [] (auto& v) {
            EXPECT_EQ (v["tracktion loop info"], "loop"); } },
        { "iXML claiming 4 GiB, holding a few bytes", "iXML", Bytes().text ("<BWFXML/>").block(), huge, [] (auto& v) {
            EXPECT_EQ (v["iXML"], "<BWFXML/>");
            EXPECT_EQ (v.size(), 1); } },

        { "LIST of two bytes", "LIST", Bytes().text ("IN").block(), -1, [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "LIST of another type", "LIST", Bytes().id ("exif").id ("INAM").u32 (2).text ("x").u8 (0).block(), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "INFO ending past the end of the file", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (3).text ("ab").u8 (0).u8 (0).block(), 0x7FFFFFFF, [] (auto& v) {
            // INAM declares 3 bytes ("ab" and its zero) plus a pad byte. The list claims
            // 0x7FFFFFFF, yet decoding stops at the data's end with one value.
            EXPECT_EQ (v["INAM"], "ab");
            EXPECT_EQ (v.size(), 1); } },
        { "INFO with a zero size", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (0).id ("IART").u32 (2).text ("x").u8 (0).block(), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "INFO with a negative size", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (0x80000000).text ("abcd").block(), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "INFO value cut at the list's end", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (1000).text ("abcdef").block(), -1, [] (auto& v) {
            // INAM claims 1000 bytes but holds 6, so the value is cut at the list's end.
            EXPECT_EQ (v["INAM"], "abcdef"); } },
        { "INFO value claims 2 GiB", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (0x7FFFFFFF).text ("abc").block(), huge, [] (auto& v) {
            EXPECT_EQ (v["INAM"], "abc"); } },
        { "INFO UTF-16 of odd length and a lone surrogate", "LIST",
          Bytes().id ("INFO").id ("INAM").u32 (7).u8 (0xFF).u8 (0xFE).u8 ('A').u8 (0).u8 (0x00).u8 (0xD8).u8 ('B').u8 (0)
                 .id ("IART").u32 (3).u8 (0xFE).u8 (0xFF).u8 (0).u8 (0).block(), -1, [] (auto& v) {
            // INAM's 7 bytes are a little-endian byte-order mark, 'A', the lone surrogate 0xD800
            // (expected as U+FFFD) and an odd trailing byte, which is dropped. IART's 3 bytes are
            // a big-endian mark and one odd byte, which give empty text.
            EXPECT_EQ (v["INAM"], juce::String::fromUTF8 (u8"A\ufffd"));
            EXPECT_EQ (v["IART"], ""); } },

        { "adtl ending past the end of the file", "LIST",
          Bytes().id ("adtl").id ("labl").u32 (6).u32 (1).text ("a").u8 (0).block(), 0x7FFFFFFF, [] (auto& v) {
            // The labl holds cue id 1 and "a" with its zero. The list claims far more than exists,
            // yet the label is kept and counted.
            EXPECT_EQ (v["CueLabel0Text"], "a");
            EXPECT_EQ (v["NumCueLabels"], "1"); } },
        { "adtl zero-size sub-chunks up to the end", "LIST",
          Bytes().id ("adtl").id ("note").u32 (0).id ("note").u32 (0).block(), huge, [] (auto& v) {
            // Zero-size note sub-chunks are still counted, one each, so two give NumCueNotes 2.
            EXPECT_EQ (v["NumCueNotes"], "2"); } },
        { "adtl sub-chunk claims 4 GiB", "LIST",
          Bytes().id ("adtl").id ("ltxt").u32 (0xFFFFFFFF).u32 (9).u32 (10).id ("rgn ").u16 (1).u16 (2).u16 (3).u16 (4).text ("reg").u8 (0).block(),
          -1, [] (auto& v) {
            // The ltxt claims 0xFFFFFFFF but its fields are all present: cue 9, length 10, purpose
            // "rgn ", country 1, language 2, dialect 3, code page 4, then "reg". They are read up
            // to the list's end.
            EXPECT_EQ (v["CueRegion0Identifier"], "9");
            EXPECT_EQ (v["CueRegion0CodePage"], "4");
            EXPECT_EQ (v["CueRegion0Text"], "reg");
            EXPECT_EQ (v["NumCueRegions"], "1"); } },
        { "adtl label shorter than its identifier", "LIST",
          Bytes().id ("adtl").id ("labl").u32 (2).u32 (0x11223344).block(), -1, [] (auto& v) {
            // A size of 2 cannot hold the 4-byte identifier. The label is still counted, with
            // empty text.
            EXPECT_EQ (v["CueLabel0Text"], "");
            EXPECT_EQ (v["NumCueLabels"], "1"); } },
        { "adtl with an unknown sub-chunk", "LIST",
          Bytes().id ("adtl").id ("file").u32 (3).text ("abc").u8 (0).id ("labl").u32 (6).u32 (2).text ("b").u8 (0).block(), -1,
          [] (auto& v) {
            // The unknown "file" sub-chunk of size 3 is skipped together with its pad byte, so the
            // labl after it is found at the right place.
            EXPECT_EQ (v["CueLabel0Identifier"], "2");
            EXPECT_EQ (v["CueLabel0Text"], "b"); } },

        { "axml that does not parse", "axml", textBlock ("<ebucore:ebuCoreMain><ebucore:coreMetadata>ISRC:X"), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "axml nested 200000 deep", "axml", textBlock (deepXml (200000, "<a>", "</a>")), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "axml nested deep behind quoted close tags", "axml", textBlock (deepXml (200000, "<a b=\"</a>\">", "</a>")), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "axml nested deep behind comments and instructions", "axml",
          textBlock (deepXml (200000, "<a><!-- </a> --><?x </a> ?>", "</a>")), -1, [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "axml claims 4 GiB", "axml", textBlock ("<x/>"), huge, [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
        { "axml binary garbage", "axml", Bytes().u32 (0xFFFEFDFC).text ("<<<>>>&&&;").block(), -1,
          [] (auto& v) { EXPECT_EQ (v.size(), 0); } },
    };
}
} // namespace

// Runs each hostile case through both decoding paths and then through the encoders.
TEST (WavMetadataBadInput, EveryDecoderCopesWithTruncatedLyingAndHugeChunks)
{
    for (const auto& c : badInputs())
    {
        // Tags every failure below with the case name, since all cases share one test.
        SCOPED_TRACE (c.name);
        // The helper receives the declared size as it is. Per BadInput, -1 stands for the
        // payload's own length.
        c.check (decode (c.id, c.bytes, c.declaredSize));

        // The same through a stream that cannot tell how much it holds.
        WavChunkData::ParseMap parsed;
        UnknownLengthStream input (c.bytes);
        // The same Counters must go to every decodeChunk call and then to finishDecoding. The
        // later multi-list test shows numbering continuing across calls through them.
        AdtlListChunk::Counters counters;
        // decodeChunk itself needs a real size, so -1 is turned into the payload length here.
        WavMetadataChunks::decodeChunk (parsed, idOf (c.id), input,
                                        c.declaredSize < 0 ? (juce::int64) c.bytes.getSize() : c.declaredSize, counters);
        WavMetadataChunks::finishDecoding (parsed, counters);
        const auto values = toArray (parsed);
        // toArray turns the ParseMap into the same StringPairArray shape the check expects.
        c.check (values);

        // Whatever was read writes again without trouble.
        (void) encodeAll (values);
    }
}

TEST (WavMetadataBadInput, ChunkBytesNeverExceedWhatTheStreamHolds)
{
    // 100 zero bytes, filled with zeros by the true argument.
    const juce::MemoryBlock hundred (100, true);

    juce::MemoryInputStream known (hundred, false);
    known.setPosition (40);
    // From position 40 of 100 bytes, a request for 2^40 bytes returns only the 60 that remain.
    EXPECT_EQ (WavChunkData::readBlock (known, (juce::int64) 1 << 40).getSize(), 60u);

    UnknownLengthStream unknown (hundred);
    // Without a known length, the huge request still returns exactly the 100 bytes held. The
    // following request at the end returns 0.
    EXPECT_EQ (WavChunkData::readBlock (unknown, (juce::int64) 1 << 40).getSize(), 100u);
    EXPECT_EQ (WavChunkData::readBlock (unknown, 10).getSize(), 0u);

    juce::MemoryInputStream empty (nullptr, 0, false);
    // A negative requested size gives an empty block.
    EXPECT_EQ (WavChunkData::readBlock (empty, -5).getSize(), 0u);
}

TEST (WavMetadataBadInput, EncodersBoundCountsFromFilesAndEdits)
{
    // Counts far beyond the cap still build a block of bounded size.
    const auto labels = AdtlListChunk::createFrom ([] {
        // false makes keys case-sensitive, as the encoders expect.
        juce::StringPairArray m (false);
        // A huge label count next to a negative note count.
        m.set ("NumCueLabels", "999999999");
        m.set ("NumCueNotes", "-4");
        return m;
    }());
    // The block stays below 4 MiB ((size_t) 4 << 20) however large the requested count.
    EXPECT_LT (labels.getSize(), (size_t) 4 << 20);

    const auto decoded = decode ("LIST", labels);
    // The written count is the cap, maxItemsWritten.
    EXPECT_EQ (decoded["NumCueLabels"], juce::String (AdtlListChunk::maxItemsWritten));
    // Label 65535 exists with its default text, the key stem followed by the index. So at least
    // 65536 labels were written.
    EXPECT_EQ (decoded["CueLabel65535Text"], "CueLabel65535");

    juce::StringPairArray cues (false);
    cues.set ("NumCuePoints", "4294967295");
    // 4294967295 has the top bit set when read as 32 bits and counts as negative, so no chunk is
    // made.
    EXPECT_TRUE (CueChunk::createFrom (cues).isEmpty());
    cues.set ("NumCuePoints", "99999999999999999999");   // saturates: low 32 bits all ones, a negative count
    EXPECT_TRUE (CueChunk::createFrom (cues).isEmpty());
}

TEST (WavMetadataBadInput, ManyCuePointsDecodeAndEncodeWithoutQuadraticCost)
{
    // Tens of thousands of records: a key search per record would take minutes here.
    constexpr int numCues = 20000;
    Bytes chunk;
    // The count comes first, then 24-byte records. Each record has the identifier and order set to
    // i, "data", two zero starts, and an offset of 2^31 + i.
    chunk.u32 ((juce::uint32) numCues);

    for (int i = 0; i < numCues; ++i)
        chunk.u32 ((juce::uint32) i).u32 ((juce::uint32) i).id ("data").u32 (0).u32 (0).u32 (2147483648u + (juce::uint32) i);

    // Decoding must stay fast with 20000 records.
    const auto decoded = decode ("cue ", chunk.block());
    // One count key plus six keys per cue: 1 + 6 × 20000 = 120001.
    EXPECT_EQ (decoded.size(), 1 + 6 * numCues);
    // Offsets above 2^31 come back unsigned: 2147483648 + 19999 = 2147503647.
    EXPECT_EQ (decoded["Cue19999Offset"], juce::String (2147483648u + 19999u));
    // Encoding the decoded keys again reproduces the input byte for byte.
    EXPECT_EQ (CueChunk::createFrom (decoded), chunk.block());
}

TEST (WavMetadataBadInput, RandomlyDamagedChunksDecodeAndWriteAgain)
{
    juce::StringPairArray source (false);
    source.set ("bwav description", "Desc");
    source.set ("bwav coding history", "A=PCM,F=48000");
    source.set ("ISRC", "GBAYE0601498");
    source.set ("NumSampleLoops", "2");
    source.set ("LowNote", "1");
    source.set ("HighNote", "2");
    source.set ("NumCuePoints", "3");
    source.set ("NumCueLabels", "2");
    source.set ("NumCueNotes", "1");
    source.set ("NumCueRegions", "2");
    source.set ("INAM", "Title");
    source.set ("ICMT", "Comment with some length");
    source.set ("acid beats", "4");
    source.set ("tracktion loop info", "loop");

    // A fixed seed makes every run damage the chunks the same way, so any failure repeats.
    juce::Random random (20240506);

    // Damages each encoded chunk separately, with its own id.
    for (const auto& chunk : encodeAll (source))
    {
        for (int round = 0; round < 300; ++round)
        {
            // Each round starts again from the intact bytes.
            juce::MemoryBlock damaged (chunk.data);
            auto* b = static_cast<juce::uint8*> (damaged.getData());

            // Between 0 and 7 byte overwrites per round.
            for (int flips = random.nextInt (8); --flips >= 0;)
            {
                const auto at = (size_t) random.nextInt ((int) damaged.getSize());
                // Size and count fields are the interesting targets: write 0, all ones or a random byte.
                b[at] = (juce::uint8) (random.nextBool() ? random.nextInt (256) : (random.nextBool() ? 0xFF : 0));
            }

            // One round in four also cuts the block to a random length from 0 to its full size.
            if (random.nextInt (4) == 0)
                damaged.setSize ((size_t) random.nextInt ((int) damaged.getSize() + 1));

            // One round in three declares a random size, masked to 0..0xFFFFFFFF, so it can be far
            // larger or smaller than the data. Otherwise the size is the real one.
            const auto declared = random.nextInt (3) == 0 ? (juce::int64) random.nextInt() & 0xFFFFFFFF
                                                          : (juce::int64) damaged.getSize();
            auto values = decode (chunk.id.toRawUTF8(), damaged, declared);

            // A damaged count of thousands of cue points is re-encoded elsewhere; here it would only cost time.
            if (WavChunkData::parseCount (values["NumCuePoints"]) > 1000)
                values.remove ("NumCuePoints");

            (void) encodeAll (values);
        }
    }
}

TEST (WavMetadataBadInput, ParseMapKeepsEveryPairAndTheLaterValue)
{
    WavChunkData::ParseMap parsed;
    parsed.set ("ICMT", "first");
    parsed.set ("Cue0Offset", "5");
    // Setting an existing key replaces its value, so two keys remain.
    parsed.set ("ICMT", "new");
    EXPECT_EQ (parsed.size(), 2);

    // true makes the destination ignore case, so "icmt" and "ICMT" name the same entry.
    juce::StringPairArray destination (true);
    destination.set ("icmt", "old");
    // After addTo the destination still holds two pairs. The existing "icmt" entry took "new"
    // instead of a second entry being added.
    parsed.addTo (destination, true);
    EXPECT_EQ (destination.size(), 2);
    EXPECT_EQ (destination["ICMT"], "new");
    EXPECT_EQ (destination["cue0offset"], "5");
}
