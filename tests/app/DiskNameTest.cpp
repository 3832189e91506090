#include "app/DiskName.h"

#include <gtest/gtest.h>
#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace
{
struct NameCase
{
    const char* what;
    std::string bytes;
    bool valid;
    const char* shownUtf8;   // what the list shows, as UTF-8
};

const std::string mark = "\xef\xbf\xbd";   // U+FFFD

std::vector<NameCase> nameCases()
{
    return {
        { "Latin-1 e acute",                "caf\xe9.wav",               false, "caf\xef\xbf\xbd.wav" },
        { "Latin-1 lead byte before slash", "d\xe9",                     false, "d\xef\xbf\xbd" },
        { "Windows-1252 quotes",            "\x93take\x94.wav",          false, "\xef\xbf\xbdtake\xef\xbf\xbd.wav" },
        { "lone continuation byte",         "a\x80" "bcdefghijklmn.wav", false, "a\xef\xbf\xbd" "bcdefghijklmn.wav" },
        { "overlong slash",                 "x\xc0\xaf" "y.wav",         false, "x\xef\xbf\xbd\xef\xbf\xbdy.wav" },
        { "overlong three bytes",           "\xe0\x80\xaf.wav",          false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav" },
        { "encoded surrogate",              "\xed\xa0\x80.wav",          false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav" },
        { "above U+10FFFF",                 "\xf4\x90\x80\x80.wav",      false, "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd.wav" },
        { "truncated sequence at the end",  "take\xe2\x82",              false, "take\xef\xbf\xbd\xef\xbf\xbd" },
        { "truncated four bytes at the end","take\xf0\x9f\x8e",          false, "take\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" },
        { "plain ASCII with a tab",         "caf\t.wav",                 true,  "caf\t.wav" },
        { "two bytes, NFC",                 "caf\xc3\xa9.wav",           true,  "caf\xc3\xa9.wav" },
        { "NFD with combining accent",      "cafe\xcc\x81.wav",          true,  "cafe\xcc\x81.wav" },
        { "three bytes",                    "\xe2\x82\xac" "5.wav",      true,  "\xe2\x82\xac" "5.wav" },
        { "four bytes",                     "\xf0\x9f\x8e\xb5.wav",      true,  "\xf0\x9f\x8e\xb5.wav" },
        { "highest code point",             "\xf4\x8f\xbf\xbf",          true,  "\xf4\x8f\xbf\xbf" },
        { "replacement mark itself",        "caf\xef\xbf\xbd.wav",       true,  "caf\xef\xbf\xbd.wav" },
        { "Windows-1252 euro between words","Take 5 \x80 x.wav",          false, "Take 5 \xef\xbf\xbd x.wav" },
        { "Latin-1 a grave before a space", "Voil\xe0 y.wav",             false, "Voil\xef\xbf\xbd y.wav" },
        { "Latin-1 A grave first",          "\xc0 la carte.wav",          false, "\xef\xbf\xbd la carte.wav" },
        { "Latin-1 degree sign",            "Take 20\xb0" "C.wav",         false, "Take 20\xef\xbf\xbd" "C.wav" },
        { "lead byte alone at the end",     "Voil\xe0",                   false, "Voil\xef\xbf\xbd" },
        { "byte 0xff",                      "\xff\xfe.wav",               false, "\xef\xbf\xbd\xef\xbf\xbd.wav" },
    };
}

std::string rawOf (const juce::String& text) { return text.toRawUTF8(); }

/** The name in a heap block of exactly its size, so that a read past its end stops the test. */
std::unique_ptr<char[]> exactCopy (const std::string& bytes)
{
    auto copy = std::make_unique<char[]> (bytes.size() + 1);
    std::memcpy (copy.get(), bytes.c_str(), bytes.size() + 1);
    return copy;
}
} // namespace

TEST (DiskName, RecognisesNamesThatAreNotValidUtf8AndKeepsEveryNameApart)
{
    std::set<std::string> texts;

    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (DiskName::isUtf8 (c.bytes.data(), c.bytes.size()), c.valid);

        const auto text = DiskName::fromBytes (c.bytes.c_str());
        EXPECT_EQ (DiskName::isUnreadable (text), ! c.valid);
        EXPECT_EQ (rawOf (DiskName::shown (text)), std::string (c.shownUtf8));

        // A valid name is its own bytes; any other never turns into the text of a real name.
        if (c.valid)
            EXPECT_EQ (rawOf (text), c.bytes);
        else
            EXPECT_FALSE (DiskName::isUtf8 (text.toRawUTF8(), rawOf (text).size()));

        EXPECT_TRUE (texts.insert (rawOf (text)).second) << "two names became one text";

        // The same name as the framework's text holds it when built from the bytes (a drop, a chooser).
        const auto held = juce::String (juce::CharPointer_UTF8 (c.bytes.data()), juce::CharPointer_UTF8 (c.bytes.data() + c.bytes.size()));
        EXPECT_EQ (DiskName::isUnreadable (held), ! c.valid);

        // A path that holds it anywhere is recognised, and the refusal names its folder.
        const auto path = juce::File::createFileWithoutCheckingPath ("/rec/" + text + "/x.wav");
        EXPECT_EQ (DiskName::isUnreadable (path), ! c.valid);

        if (! c.valid)
        {
            const auto refusal = DiskName::refusal (path);
            EXPECT_TRUE (refusal.contains ("\"/rec\"")) << refusal;
            EXPECT_TRUE (refusal.contains ("not valid UTF-8")) << refusal;
            EXPECT_TRUE (refusal.contains ("another program")) << refusal;
            EXPECT_FALSE (DiskName::isUnreadable (refusal));
        }
    }
}

TEST (DiskName, FindsTheFirstUnreadableAmongFilesAndPaths)
{
    const auto good = juce::File ("/rec/a.wav");
    const auto bad = juce::File::createFileWithoutCheckingPath ("/rec/" + DiskName::fromBytes ("caf\xe9.wav"));

    EXPECT_EQ (DiskName::firstUnreadable (juce::Array<juce::File> { good }), juce::File());
    EXPECT_EQ (DiskName::firstUnreadable (juce::Array<juce::File> { good, bad }), bad);
    EXPECT_EQ (DiskName::firstUnreadable (juce::StringArray { good.getFullPathName(), bad.getFullPathName() }), bad);
    EXPECT_EQ (DiskName::fromBytes (""), juce::String());
    EXPECT_EQ (DiskName::fromBytes (nullptr), juce::String());
}

// The framework's own text classes read and write any bytes within their length: a name read from a
// folder (a file chooser's listing) keeps its bytes, each byte outside a valid sequence is one
// character of its own, and measuring a text agrees with copying it.
TEST (DiskName, TheFrameworksTextsHoldEveryNameWithinItsBytes)
{
    for (const auto& c : nameCases())
    {
        SCOPED_TRACE (c.what);
        const auto bytes = exactCopy (c.bytes);
        const auto* raw = bytes.get();
        const juce::CharPointer_UTF8 start (raw), end (raw + c.bytes.size());
        const auto expectedLength = juce::String (juce::CharPointer_UTF8 (c.shownUtf8)).length();

        auto appended = juce::String ("/rec/");
        appended += raw;

        const std::pair<const char*, juce::String> made[] = {
            { "from a pointer",           juce::String (start) },
            { "from a range",             juce::String (start, end) },
            { "with a character limit",   juce::String (start, 1000) },
            { "as the program reads it",  DiskName::fromBytes (raw) },
            { "appended",                 appended.substring (5) },
        };

        for (const auto& [how, text] : made)
        {
            SCOPED_TRACE (how);
            EXPECT_EQ (rawOf (text), c.bytes);
            EXPECT_EQ (text.getNumBytesAsUTF8(), c.bytes.size());
            EXPECT_EQ (text.length(), expectedLength);
            EXPECT_EQ (DiskName::isUnreadable (text), ! c.valid);

            // Each character is the one shown, or for a byte shown as the mark, U+DC00 + that byte.
            const auto shown = juce::String (juce::CharPointer_UTF8 (c.shownUtf8));
            const auto wide = text.toUTF32();

            for (int i = 0; i < expectedLength; ++i)
            {
                const auto character = (juce::uint32) wide[i];

                if (shown[i] == 0xfffd && ! c.valid)
                    EXPECT_TRUE (character >= 0xdc80 && character <= 0xdcff) << i;
                else
                    EXPECT_EQ (character, (juce::uint32) shown[i]) << i;
            }

            // Through UTF-32 and back it is the same bytes.
            EXPECT_EQ (rawOf (juce::String (wide)), c.bytes);
        }

        // Stepping forwards meets every character and stops at the end of the bytes; stepping back
        // through the text a string holds meets the same characters.
        EXPECT_EQ ((int) start.length(), expectedLength);
        juce::Array<juce::juce_wchar> forwards;

        for (auto p = start; ! p.isEmpty(); ++p)
            forwards.add (*p);

        EXPECT_EQ (forwards.size(), expectedLength);
        EXPECT_EQ ((start + expectedLength).getAddress(), end.getAddress());

        const juce::String held (start);
        auto p = held.getCharPointer().findTerminatingNull();

        for (int i = forwards.size(); --i >= 0;)
        {
            --p;
            EXPECT_EQ (*p, forwards[i]) << i;
        }

        EXPECT_EQ (p.getAddress(), held.getCharPointer().getAddress());
        EXPECT_EQ (held.getLastCharacter(), forwards.getLast());
        EXPECT_EQ (held.substring (1), juce::String (start + 1));
    }
}

// The framework's own expectations of its text classes still hold with the patched decoding.
TEST (DiskName, TheFrameworksOwnTextTestsPass)
{
    struct QuietRunner : juce::UnitTestRunner
    {
        void logMessage (const juce::String&) override {}
    } runner;

    juce::Array<juce::UnitTest*> textTests;
    juce::StringArray names;

    for (auto* test : juce::UnitTest::getAllTests())
        if (test->getName() == "String class" || test->getName() == "CharacterFunctions")
            if (textTests.addIfNotAlreadyThere (test))
                names.addIfNotAlreadyThere (test->getName());

    ASSERT_EQ (names.size(), 2) << names.joinIntoString (", ");
    runner.setAssertOnFailure (false);
    runner.setPassesAreLogged (false);
    runner.runTests (textTests);
    ASSERT_GT (runner.getNumResults(), 0);

    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto* result = runner.getResult (i);
        EXPECT_GT (result->passes, 0) << result->unitTestName << " / " << result->subcategoryName;
        EXPECT_EQ (result->failures, 0) << result->unitTestName << " / " << result->subcategoryName
                                        << ": " << result->messages.joinIntoString ("\n");
    }
}
