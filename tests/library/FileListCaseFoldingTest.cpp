/*
 * Checks that the case folding of file names gives the same results whatever the process locale:
 * each check runs under the C locale and, when installed, two UTF-8 locales. The first test lists
 * a folder of non-ASCII names and checks the name sort order, filtering that ignores case, and the
 * filter history. The second test checks the LetterCase helpers and the name comparisons directly,
 * on code points and short texts.
 */
#include "app/FileNameOrder.h"
#include "app/LetterCase.h"
#include "library/FileListTestSupport.h"

#include <clocale>

using namespace filelist_test;

namespace
{
// Reads the bytes as UTF-8 explicitly, so the test does not depend on how a plain char pointer
// would be converted.
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

/** Runs the body in the C locale the program runs in and in the UTF-8 locales this machine has. */
template <typename Body>
void inEveryLocale (Body&& body)
{
    // Copied into a std::string because the text that setlocale returns may be overwritten by the
    // later setlocale calls.
    const std::string previous = std::setlocale (LC_ALL, nullptr);

    for (auto* locale : { "C", "C.UTF-8", "de_DE.UTF-8" })
    {
        // A locale that is not installed is skipped, so on a minimal machine only the C locale may
        // run.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;

        SCOPED_TRACE (locale);
        body();
    }

    // Restored so that later tests run in the locale they started in.
    std::setlocale (LC_ALL, previous.c_str());
}
} // namespace

TEST (FileListCaseFolding, FilterHistoryAndNameSortFoldEveryLetterInEveryLocale)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    WavShape stereo;   // no multi-mono sets: one row a file
    stereo.channels = 2;

    // A non-letter first, ASCII letters before others, the cases of a letter together, names equal
    // but for case in the order of their exact text.
    const juce::StringArray byName { "_x.wav", "zz.wav", utf8 ("\xc3\xa4" "a.wav"), utf8 ("\xc3\x84" "B.wav"),
                                     utf8 ("\xc3\xa9" "a.wav"), utf8 ("\xc3\x89" "b.wav"), utf8 ("\xc3\x9c" "ber.wav"),
                                     utf8 ("\xc3\xbc" "ber.wav"), utf8 ("\xcf\x83\xce\xb1.wav"), utf8 ("\xce\xa3\xce\xb2.wav"),
                                     utf8 ("\xd0\xb4\xd0\xb0.wav"), utf8 ("\xd0\x94\xd0\xb1.wav") };
    // The names the filter cases look for; they also take their places among byName in the
    // expected sort order below.
    const juce::StringArray others { utf8 ("R\xc3\xb6hre \xc3\x9c" "berblick.wav"), utf8 ("Caf\xc3\xa9 \xc3\xa9t\xc3\xa9.wav"),
                                     utf8 ("S\xc3\xb8ren \xc3\x98RE.wav"), utf8 ("\xce\xbf\xce\xb4\xce\xbf\xcf\x82.wav"),
                                     utf8 ("\xd0\x94\xd0\x9e\xd0\x9c \xd0\xb7\xd0\xb0\xd0\xbf\xd0\xb8\xd1\x81\xd1\x8c.wav"),
                                     "TAKE 1.wav" };

    for (const auto& name : byName)
        writeWav (dir.getChildFile (name), stereo);

    for (const auto& name : others)
        writeWav (dir.getChildFile (name), stereo);

    // The rows a filter text should leave, compared as a set: both lists are sorted before
    // comparing, so the model's row order does not matter.
    struct FilterCase
    {
        const char* words;
        juce::StringArray rows;
    };

    const std::vector<FilterCase> filters {
        { "\xc3\xbc" "berblick", { others[0] } },                  // ü finds Ü
        { "R\xc3\x96HRE", { others[0] } },                          // Ö finds ö
        { "CAF\xc3\x89 \xc3\x89T\xc3\x89", { others[1] } },         // É finds é
        { "\xc3\xb8re s\xc3\x98REN", { others[2] } },               // ø and Ø
        { "\xce\x9f\xce\x94\xce\x9f\xce\xa3", { others[3] } },      // Σ finds the final ς
        { "\xce\xbf\xce\xb4\xce\xbf\xcf\x83", { others[3] } },      // and so does σ
        { "\xd0\xb4\xd0\xbe\xd0\xbc \xd0\x97\xd0\x90\xd0\x9f", { others[4] } },   // д/Д, з/З
        { "take", { others[5] } },
        { "ue", {} },                                               // folding is not spelling out
        { "\xc3\x9c" "BER", { byName[6], byName[7], others[0] } },
    };

    inEveryLocale ([&]
    {
        // Each locale starts from a freshly made and listed model, which is destroyed at the end
        // of its pass.
        fx.makeModel();
        fx.listAndWait (dir);
        auto& model = *fx.model;

        model.setSortOrder ({ 1, true });
        model.setFilterText ({});
        // All eighteen rows, the twelve of byName and the six of others, are checked in a single
        // order.
        const juce::StringArray expected { byName[0], others[1], others[0], others[2], others[5], byName[1], byName[2],
                                           byName[3], byName[4], byName[5], byName[6], byName[7], others[3], byName[8],
                                           byName[9], byName[10], byName[11], others[4] };
        EXPECT_TEXTS (fx.rowNames(), expected);

        for (const auto& c : filters)
        {
            model.setFilterText (utf8 (c.words));
            auto rows = fx.rowNames();
            rows.sort (false);
            auto wanted = c.rows;
            wanted.sort (false);
            EXPECT_TEXTS (rows, wanted) << c.words;
        }

        // The history keeps one of the texts that differ only in case, the last one used.
        model.setFilterText (utf8 ("\xd0\xb4\xd0\xbe\xd0\xbc"));
        model.setFilterText (utf8 ("\xd0\x94\xd0\x9e\xd0\x9c"));
        // The last text used comes first, and the earlier text that differs only in case is not
        // kept as the second entry.
        EXPECT_EQ (model.getFilterHistory()[0], utf8 ("\xd0\x94\xd0\x9e\xd0\x9c"));
        EXPECT_NE (model.getFilterHistory()[1], utf8 ("\xd0\xb4\xd0\xbe\xd0\xbc"));
        model.setFilterText ({});
        fx.destroyModel();
    });
}

TEST (FileListCaseFolding, LettersFoldAndClassifyTheSameInEveryLocale)
{
    struct Case
    {
        juce::juce_wchar lower, upper;
    };

    // Pairs of lower and upper case code points. Each pair must fold to the same value, count as a
    // letter, and compare equal, both as single letters and as names with a digit after them.
    const Case letters[] { { 'a', 'A' }, { 'z', 'Z' }, { 0xfc, 0xdc }, { 0xe9, 0xc9 }, { 0xf8, 0xd8 }, { 0x3c3, 0x3a3 },
                           { 0x3c2, 0x3a3 }, { 0x434, 0x414 }, { 0xdf, 0x1e9e }, { 0x131, 'I' } };

    inEveryLocale ([&]
    {
        for (const auto& c : letters)
        {
            EXPECT_EQ (LetterCase::fold (c.lower), LetterCase::fold (c.upper)) << (int) c.lower;
            EXPECT_TRUE (LetterCase::isLetterOrDigit (c.lower)) << (int) c.lower;
            EXPECT_TRUE (LetterCase::equal (juce::String::charToString (c.lower), juce::String::charToString (c.upper)));
            EXPECT_EQ (compareNamesIgnoringCase (juce::String::charToString (c.lower) + "1", juce::String::charToString (c.upper) + "1"), 0);
        }

        // ASCII keeps the answers of the C locale.
        for (juce::juce_wchar c = 0; c < 128; ++c)
        {
            // Folding maps to upper case: a to z drop by 32 and every other ASCII code is left as
            // it is, so 'a' (97) folds to 'A' (65). Whitespace is the space and the codes 9 to 13.
            EXPECT_EQ (LetterCase::fold (c), c >= 'a' && c <= 'z' ? c - 32 : c);
            EXPECT_EQ (LetterCase::isWhitespace (c), c == ' ' || (c >= 9 && c <= 13));
        }

        const auto name = utf8 ("R\xc3\xb6hre \xc3\x9c" "berblick");
        // Only the search text is folded here, and the name still has mixed case, so
        // containsFolded must fold the name as it searches. An empty search text matches, and an
        // empty name contains nothing.
        EXPECT_TRUE (LetterCase::containsFolded (name, LetterCase::fold (utf8 ("\xc3\xbc" "berBLICK"))));
        EXPECT_TRUE (LetterCase::containsFolded (name, LetterCase::fold (utf8 ("R\xc3\x96HRE \xc3\xbc"))));
        EXPECT_TRUE (LetterCase::containsFolded (name, {}));
        EXPECT_FALSE (LetterCase::containsFolded (name, LetterCase::fold ("blicks")));
        EXPECT_FALSE (LetterCase::containsFolded ({}, "A"));

        EXPECT_TRUE (LetterCase::isWhitespace (0x3000));
        EXPECT_FALSE (LetterCase::isLetterOrDigit (0x3000));
        EXPECT_LT (compareFileNamesNaturally ("zz", utf8 ("\xc3\xbc" "b")), 0);   // a letter, so after z
        // Names that are equal but for case are ordered by their exact text, as in the listing
        // test.
        EXPECT_LT (compareFileNamesNaturally (utf8 ("\xc3\x9c" "ber"), utf8 ("\xc3\xbc" "ber")), 0);
    });
}
