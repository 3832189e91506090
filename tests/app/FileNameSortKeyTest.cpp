#include "app/FileNameOrder.h"
#include "app/FileNameSortKey.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
int signOf (int value) { return (value > 0) - (value < 0); }

/** Names where the natural comparison has a special rule: digit runs with and without leading
    zeros, spaces inside and around, case, letters outside ASCII, punctuation, names equal but for
    case or spacing, and bytes that are not valid UTF-8. */
juce::StringArray trickyNames()
{
    juce::StringArray names { "", "a", "A", "b", "B", "_", "-", ".", "~", " ", "  ", "\t", "a b", "a  b", "a\tb", " a",
                              "a ", "ab", "a1", "a01", "a001", "a1b", "a01b", "a10", "a010", "a9", "a09", "a 9", "a 10",
                              "0", "00", "000", "01", "1", "10", "010", "007", "7", "70", "0x", "0 x", "12345678901234567890",
                              "12345678901234567891", "012345678901234567890", "Take 1", "take 1", "Take 01", "take 2",
                              "Take 10", "TAKE 10", "Take 1.wav", "Take 1 .wav", "Take1.wav", "take1.WAV", "Take 1a", "Take 1A",
                              "Set00001_1.wav", "Set00001_2.wav", "Set00010_1.wav", "Solo 00001.wav", "Solo 1.wav",
                              "/Solo 00001.wav", "/solo 00001.wav", "/Sub/Take 2", "/Sub/take 10", "/Sub 2/x", "/Sub2/x" };

    // Letters beyond ASCII (accents, sharp s, Greek, Cyrillic, Turkish i, wide digits and spaces).
    const juce::juce_wchar others[] = { 0xe9, 0xc9, 0xdf, 0x1e9e, 0x3b1, 0x391, 0x436, 0x416, 0x130, 0x131,
                                        0x660, 0xff11, 0x3000, 0xa0, 0x2028, 0x1f600 };

    for (auto c : others)
    {
        const auto text = juce::String::charToString (c);
        names.addArray ({ text, "a" + text, text + "1", "x" + text + "2", "x " + text, text + " 3" });
    }

    // Bytes that are not valid UTF-8, kept as they come from a directory listing. (Not a cut-short
    // sequence that reads as a space at the very end: the framework's walk steps past the end there.)
    const char* const malformed[] = { "a\xc9 b", "a\xc9x", "\xc9\x09x", "a\xe3" "A", "\x85", "1\x85", "\xf0\x9f", "\xc3" "1" };

    for (auto* bytes : malformed)
        names.add (juce::String (juce::CharPointer_UTF8 (bytes)));

    return names;
}
} // namespace

TEST (FileNameSortKey, ComparesEveryPairExactlyAsTheNaturalOrder)
{
    const auto names = trickyNames();
    const FileNameSortKey::AsciiClasses ascii;
    std::vector<FileNameSortKey> keys;

    for (const auto& name : names)
        keys.emplace_back (name, ascii);

    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = 0; j < keys.size(); ++j)
        {
            ASSERT_EQ (signOf (keys[i].compare (keys[j])), signOf (compareFileNamesNaturally (names[(int) i], names[(int) j])))
                << "'" << names[(int) i] << "' / '" << names[(int) j] << "'";
            ASSERT_EQ (signOf (keys[i].compareIgnoringCase (keys[j])), signOf (compareNamesIgnoringCase (names[(int) i], names[(int) j])))
                << "'" << names[(int) i] << "' / '" << names[(int) j] << "'";
        }
}

TEST (FileNameSortKey, SortsRandomNamesIntoTheSameOrderAsTheComparison)
{
    // Names built from the characters the rules treat differently, so runs of digits, spaces and
    // case changes meet in every combination.
    const juce::String alphabet = juce::CharPointer_UTF8 (" 0019aAbB_.\xc3\xa9\xc3\x89");
    juce::Random random (1917);
    std::vector<juce::String> names;

    for (int i = 0; i < 3000; ++i)
    {
        juce::String name;

        for (int n = random.nextInt (9); --n >= 0;)
            name << juce::String::charToString (alphabet[random.nextInt (alphabet.length())]);

        names.push_back (name);
    }

    auto byComparison = names;
    std::stable_sort (byComparison.begin(), byComparison.end(), [] (const juce::String& a, const juce::String& b)
    {
        return compareFileNamesNaturally (a, b) < 0;
    });

    std::vector<FileNameSortKey> keys;

    for (const auto& name : names)
        keys.emplace_back (name);

    std::stable_sort (keys.begin(), keys.end(), [] (const FileNameSortKey& a, const FileNameSortKey& b)
    {
        return a.compare (b) < 0;
    });

    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ (keys[i].getName(), byComparison[i]) << i;
}
