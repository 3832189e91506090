#include "app/DiskName.h"

#include <gtest/gtest.h>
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
    };
}

std::string rawOf (const juce::String& text) { return text.toRawUTF8(); }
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
