// The order and content of the metadata map the reader hands over: exactly what the framework's own
// juce::StringPairArray::addMap makes of the same pairs, for maps that ignore case and maps that do not.
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChunkData.h"

#include <gtest/gtest.h>

#include <map>

using juce::mod::WavChunkData;

namespace
{
/** The pairs set in this order, later values replacing earlier ones of the same exact key. */
using Pairs = std::vector<std::pair<juce::String, juce::String>>;

// Sets the same pairs into a ParseMap and into a std::map, then compares ParseMap::addTo's result
// with addMap's on arrays built with the same case flag. Keys and values are compared as whole
// arrays, so the same entries in another order fail. Whatever addMap does with keys differing only
// in case is what addTo must reproduce.
void expectSameAsFramework (const Pairs& pairs, bool ignoreCase, const juce::String& what)
{
    WavChunkData::ParseMap parsed;
    std::map<juce::String, juce::String> exact;

    for (const auto& [key, value] : pairs)
    {
        parsed.set (key, value);
        // std::map keeps one entry per exact key, with the last value set winning. It orders its
        // keys by juce::String comparison, and addMap walks that order.
        exact[key] = value;
    }

    juce::StringPairArray expected (ignoreCase), got (ignoreCase);
    expected.addMap (exact);
    parsed.addTo (got, ignoreCase);

    EXPECT_EQ (got.getAllKeys(), expected.getAllKeys()) << what << (ignoreCase ? " (ignoring case)" : "");
    EXPECT_EQ (got.getAllValues(), expected.getAllValues()) << what << (ignoreCase ? " (ignoring case)" : "");
}

// Builds a key from one prefix and a run of characters drawn from the table, so many keys share
// heads or collide outright.
juce::String randomKey (juce::Random& random)
{
    // Letters whose cases fold in unusual ways, digits, and long shared prefixes.
    static const juce::juce_wchar letters[] = { 'A', 'a', 'B', 'b', 'Z', 'z', '0', '9', ' ', '_', 0xe9, 0xc9, 0xdf, 0x1e9e,
                                                0xc4, 0xe4, 0x130, 0x131, 0x17f, 0x3a3, 0x3c3, 0x3c2, 0x1f600 };
    static const char* const prefixes[] = { "", "Cue", "CueRegion", "CueLabel", "bwav ", "CueRegion1234567" };

    juce::String key (prefixes[random.nextInt ((int) std::size (prefixes))]);

    // The loop runs i times: 0 to 19 characters after a prefix, or 1 to 20 when the prefix is
    // empty, so no key is empty. With prefix "Cue" and a draw of 0, the key is just "Cue".
    for (int i = random.nextInt (20) + (key.isEmpty() ? 1 : 0); --i >= 0;)
        key += juce::String::charToString (letters[random.nextInt ((int) std::size (letters))]);

    return key;
}
} // namespace

// The fixed cases come first, then the random rounds, and every pair list is checked both with
// case ignored and with case kept.
TEST (WavMetadataOrder, ParseMapGivesTheFrameworksOrderAndContent)
{
    const std::vector<std::pair<const char*, Pairs>> cases {
        { "empty", {} },
        { "one key", { { "INAM", "Name" } } },
        { "keys equal but for case",
          { { "inam", "lower" }, { "INAM", "upper" }, { "Inam", "mixed" }, { "ICMT", "c" }, { "icmt", "d" } } },
        { "a key set again", { { "ICMT", "first" }, { "Cue0Offset", "5" }, { "ICMT", "second" } } },
        { "prefixes of each other and shared heads",
          { { "Cue1", "a" }, { "Cue10", "b" }, { "Cue1Offset", "c" }, { "CueRegion1234567890Text", "d" },
            { "CueRegion1234567890Purpose", "e" }, { "CueRegion1234567", "f" }, { "CueRegion123456", "g" },
            { "CueRegion12345678", "h" }, { "cueregion1234567890text", "i" } } },
        { "characters beyond ASCII",
          { { juce::CharPointer_UTF8 ("\xc3\x84rger"), "1" }, { juce::CharPointer_UTF8 ("\xc3\xa4rger"), "2" },
            { juce::CharPointer_UTF8 ("\xc3\x84RGER"), "3" }, { juce::CharPointer_UTF8 ("stra\xc3\x9f" "e"), "4" },
            { juce::CharPointer_UTF8 ("STRA\xe1\xba\x9e" "E"), "5" }, { juce::CharPointer_UTF8 ("\xce\xa3"), "6" },
            { juce::CharPointer_UTF8 ("\xcf\x83"), "7" }, { juce::CharPointer_UTF8 ("\xcf\x82"), "8" },
            { "zz", "9" }, { juce::CharPointer_UTF8 ("\xf0\x9f\x98\x80"), "10" } } },
    };

    for (const auto& [name, pairs] : cases)
        for (const bool ignoreCase : { true, false })
            expectSameAsFramework (pairs, ignoreCase, name);

    // A fixed seed makes the random rounds the same on every run, so a failure can be reproduced.
    juce::Random random (33);

    for (int round = 0; round < 20; ++round)
    {
        Pairs pairs;

        // Each round has up to 399 pairs, whose values are the decimal text of 0 to 999. Short
        // random keys make repeats and case variants of one key likely.
        for (int i = random.nextInt (400); --i >= 0;)
            pairs.emplace_back (randomKey (random), juce::String (random.nextInt (1000)));

        for (const bool ignoreCase : { true, false })
            expectSameAsFramework (pairs, ignoreCase, "random round " + juce::String (round));
    }
}

// Through the reader: a file's cue list, labels, notes and regions come back as the framework's map
// of the decoded pairs, ignoring case as every reader's map does.
TEST (WavMetadataOrder, ReaderMapOfALongCueList)
{
    // Each cue gets seven keys, so with the five header keys the file carries 7005 pairs.
    constexpr int numCues = 1000;
    std::map<juce::String, juce::String> pairs {
        { "NumCuePoints", juce::String (numCues) }, { "NumCueLabels", juce::String (numCues) },
        { "NumCueRegions", juce::String (numCues) }, { "bwav description", "Scene 12 take 3" }, { "INAM", "Cue order" }
    };

    for (int i = 0; i < numCues; ++i)
    {
        const auto id = juce::String (i + 1);
        pairs["Cue" + juce::String (i) + "Identifier"] = id;
        // Cue i sits at i * 4800, e.g. cue 999 at 4795200, and the product is formed as int64
        // before conversion.
        pairs["Cue" + juce::String (i) + "Offset"] = juce::String ((juce::int64) i * 4800);
        pairs["CueLabel" + juce::String (i) + "Identifier"] = id;
        pairs["CueLabel" + juce::String (i) + "Text"] = "Marker " + id;
        pairs["CueRegion" + juce::String (i) + "Identifier"] = id;
        pairs["CueRegion" + juce::String (i) + "SampleLength"] = "2400";
        pairs["CueRegion" + juce::String (i) + "Text"] = "Region " + id;
    }

    // addMap hands the writer the pairs in the std::map's key order.
    juce::StringPairArray written;
    written.addMap (pairs);

    juce::MemoryBlock file;
    juce::mod::WavAudioFormat format;
    {
        // The writer is destroyed at the end of this block, before the reader opens the memory, so
        // everything the writer does on destruction is already in it.
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (new juce::MemoryOutputStream (file, false), 48000.0, 1, 16, written, 0));
        ASSERT_NE (writer, nullptr);
        juce::AudioBuffer<float> silence (1, 64);
        silence.clear();
        writer->writeFromAudioSampleBuffer (silence, 0, 64);
    }

    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, false), true));
    ASSERT_NE (reader, nullptr);
    const auto& got = reader->metadataValues;

    // readBack rebuilds the reader's pairs as a std::map, so addMap of it gives the framework's
    // order for the same content. Comparing got with that order checks the reader's own order.
    std::map<juce::String, juce::String> readBack;

    for (int i = 0; i < got.size(); ++i)
        readBack[got.getAllKeys()[i]] = got.getAllValues()[i];

    juce::StringPairArray expected;
    expected.addMap (readBack);
    EXPECT_EQ (got.getAllKeys(), expected.getAllKeys());
    EXPECT_EQ (got.getAllValues(), expected.getAllValues());
    EXPECT_GT (got.size(), 7 * numCues);

    // A key the reader lost is default-inserted as empty by operator[], so it fails with the key
    // in the message.
    for (const auto& [key, value] : pairs)
        EXPECT_EQ (readBack[key], value) << key;

    EXPECT_EQ (got["numcuepoints"], juce::String (numCues));   // the reader's map ignores case
}
