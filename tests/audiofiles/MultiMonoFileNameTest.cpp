/*
 * Tests parseMultiMonoFileName, which splits a member file's name into its base and its one- or
 * two-digit channel number, against a fixed table, against a regular expression over thousands of
 * random names, and from four threads at once. It also checks that makeMultiMonoBase gives bases
 * that the parser gives back unchanged. On a mismatch the parser must leave its outputs as they
 * were, and either output pointer may be null.
 */
#include "audiofiles/MultiMonoFileName.h"
#include "support/TestSupport.h"

#include <random>
#include <regex>
#include <thread>

namespace
{
// base and channel are checked only when matches is true.
struct NameCase
{
    const char* fileName;
    bool matches;
    const char* base;
    const char* channel;
};

// Rejected rows include three digits, an upper- or mixed-case extension, no character before the
// underscore, a missing underscore, lower-case "tr", anything after ".wav", no digits, line
// breaks, a non-ASCII digit and a space before the dot; tabs, spaces and non-ASCII letters are
// allowed in the base.
const NameCase nameCases[] = {
    { "Take_01.wav", true, "Take_", "01" },
    { "Take_TR12.wav", true, "Take_TR", "12" },
    { "a_b_3.wav", true, "a_b_", "3" },
    { "Take_1.wav", true, "Take_", "1" },
    { "Take_TR_2.wav", true, "Take_TR_", "2" },
    { "__7.wav", true, "__", "7" },
    { "Prise \xc3\xa9t\xc3\xa9_04.wav", true, "Prise \xc3\xa9t\xc3\xa9_", "04" },
    { "Take_123.wav", false, "", "" },
    { "Take_01.WAV", false, "", "" },
    { "Take_01.Wav", false, "", "" },
    { "_01.wav", false, "", "" },
    { "Take01.wav", false, "", "" },
    { "Take_tr01.wav", false, "", "" },
    { "Take_01.wav.bak", false, "", "" },
    { "Take_01.bwf", false, "", "" },
    { "Take_.wav", false, "", "" },
    { "", false, "", "" },
    { "Take_1.wav.wav", false, "", "" },
    { "a\nb_01.wav", false, "", "" },
    { "a\rb_01.wav", false, "", "" },
    { "a_TR.wav", false, "", "" },
    { "a_TRTR1.wav", false, "", "" },
    { "a_T1.wav", false, "", "" },
    { "a_1_.wav", false, "", "" },
    { "a_\xd9\xa1.wav", false, "", "" },   // an Arabic-Indic digit is no channel number
    { "a_01 .wav", false, "", "" },
    { " _9.wav", true, " _", "9" },
    { "a\tb_99.wav", true, "a\tb_", "99" },
};
} // namespace

TEST (MultiMonoFileName, NameTable)
{
    for (const auto& c : nameCases)
    {
        SCOPED_TRACE (c.fileName);
        const auto fileName = juce::String::fromUTF8 (c.fileName);
        // The "untouched" values show whether the parser wrote to its outputs.
        juce::String base ("untouched"), channel ("untouched");

        EXPECT_EQ (parseMultiMonoFileName (fileName, &base, &channel), c.matches);

        if (c.matches)
        {
            EXPECT_EQ (base, juce::String::fromUTF8 (c.base));
            EXPECT_EQ (channel, juce::String (c.channel));
        }
        else
        {
            EXPECT_EQ (base, "untouched") << "nothing is written on a mismatch";
            EXPECT_EQ (channel, "untouched");
        }

        // Either output may be omitted.
        EXPECT_EQ (parseMultiMonoFileName (fileName, nullptr, nullptr), c.matches);
        juce::String onlyBase;
        EXPECT_EQ (parseMultiMonoFileName (fileName, &onlyBase, nullptr), c.matches);
    }
}

// The names are those of the member pattern ^(.+_)(TR)?(\d{1,2})\.wav$, with the same parts; the
// regular expression is the reference here, over many names made of the characters that matter.
TEST (MultiMonoFileName, AgreesWithTheMemberPattern)
{
    // Group 1 is the base up to its last possible underscore, group 2 an optional "TR", group 3
    // the one or two digits.
    const std::regex pattern (R"(^(.+_)(TR)?(\d{1,2})\.wav$)", std::regex::ECMAScript);
    // Pieces 6 to 8 are the digit pieces "1", "9" and "12"; piece 15 is two non-ASCII bytes.
    const std::vector<std::string> pieces { "_", "T", "R", "TR", "t", "0", "1", "9", "12", ".", ".wav", "wav",
                                            "a", " ", "\n", "\xc3\xa9", "_0", "_TR1", "W" };
    // A fixed seed makes the same 20000 names on every run.
    std::mt19937 random (20261213);
    int matched = 0;

    for (int i = 0; i < 20000; ++i)
    {
        std::string name;

        // Zero to five random pieces; an empty name is possible.
        for (auto n = random() % 6; n-- > 0;)
            name += pieces[random() % pieces.size()];

        if (random() % 2 == 0)
            name += pieces[random() % 3 == 0 ? 15 : 6 + random() % 3] + std::string (".wav");

        std::smatch match;
        const auto expected = std::regex_match (name, match, pattern);
        juce::String base, channel;
        const auto got = parseMultiMonoFileName (juce::String::fromUTF8 (name.c_str()), &base, &channel);

        ASSERT_EQ (got, expected) << name;

        if (expected)
        {
            ++matched;
            // The parser's base is groups 1 and 2 joined, so a "TR" before the digits belongs to
            // the base.
            ASSERT_EQ (base.toStdString(), match[1].str() + match[2].str()) << name;
            ASSERT_EQ (channel.toStdString(), match[3].str()) << name;
        }
    }

    // At least 500 matches make sure the base and channel checks run often.
    EXPECT_GT (matched, 500);
}

TEST (MultiMonoFileName, MakeBase)
{
    // An underscore is added unless the name already ends in "_" or in the upper-case "_TR";
    // lower-case "_tr" and "TR" without an underscore are extended.
    EXPECT_EQ (makeMultiMonoBase ("Take"), "Take_");
    EXPECT_EQ (makeMultiMonoBase ("Take_"), "Take_");
    EXPECT_EQ (makeMultiMonoBase ("Take_TR"), "Take_TR");
    EXPECT_EQ (makeMultiMonoBase ("Take_tr"), "Take_tr_");
    EXPECT_EQ (makeMultiMonoBase ("TakeTR"), "TakeTR_");
    EXPECT_EQ (makeMultiMonoBase (""), "_");

    // A base made this way, followed by a track number and ".wav", is recognised as that base.
    for (auto name : { "Take", "Take_", "Take_TR", "Take_tr" })
    {
        const auto base = makeMultiMonoBase (name);
        juce::String parsed;
        // For example "Take_TR" + "02.wav" must parse back with base "Take_TR".
        ASSERT_TRUE (parseMultiMonoFileName (base + "02.wav", &parsed, nullptr)) << name;
        EXPECT_EQ (parsed, base);
    }
}

// Four threads each parse 200 names; any call that fails or gives the wrong parts is counted.
TEST (MultiMonoFileName, ConcurrentCallersAgree)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures { 0 };

    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([&failures]
        {
            for (int i = 0; i < 200; ++i)
            {
                juce::String base, channel;
                // i % 100 gives channel numbers of one or two digits, all within what the parser
                // accepts.
                if (! parseMultiMonoFileName ("Session_TR" + juce::String (i % 100) + ".wav", &base, &channel)
                    || base != "Session_TR" || channel != juce::String (i % 100))
                    ++failures;
            }
        });

    for (auto& t : threads)
        t.join();

    EXPECT_EQ (failures.load(), 0);
}
