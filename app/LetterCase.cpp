/*
 * Answers case folding and character-class questions with fixed rules for ASCII and, above that,
 * the wide-character functions of a UTF-8 locale made on first use, falling back to the process
 * locale when none can be made. The string helpers build on the single-character fold: one maps
 * every character, containsFolded folds the text while scanning it, and equal compares folded
 * copies only after a plain comparison fails.
 */
#include "app/LetterCase.h"

#include <clocale>
#include <cwctype>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <locale.h>
 #include <wctype.h>
 #if JUCE_MAC
  #include <xlocale.h>
 #endif
#endif

namespace
{
#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
/** The character tables of a UTF-8 locale that every system has, made once and never freed, asked
    in place of the process locale's. */
locale_t unicodeTables() noexcept
{
    // A function-local static, so the lookup runs once and its initialisation is thread-safe; the
    // first name newlocale accepts wins, and 0 marks that none did.
    static const locale_t tables = []
    {
        for (auto* name : { "C.UTF-8", "C.utf8", "en_US.UTF-8" })
            if (auto l = newlocale (LC_CTYPE_MASK, name, (locale_t) 0))
                return l;

        return (locale_t) 0;
    }();

    return tables;
}

juce::juce_wchar toUpper (juce::juce_wchar c) noexcept
{
    const auto l = unicodeTables();
    return (juce::juce_wchar) (l != (locale_t) 0 ? towupper_l ((wint_t) c, l) : towupper ((wint_t) c));
}

juce::juce_wchar toLower (juce::juce_wchar c) noexcept
{
    const auto l = unicodeTables();
    return (juce::juce_wchar) (l != (locale_t) 0 ? towlower_l ((wint_t) c, l) : towlower ((wint_t) c));
}

bool isAlnum (juce::juce_wchar c) noexcept
{
    const auto l = unicodeTables();
    return (l != (locale_t) 0 ? iswalnum_l ((wint_t) c, l) : iswalnum ((wint_t) c)) != 0;
}

bool isSpace (juce::juce_wchar c) noexcept
{
    const auto l = unicodeTables();
    return (l != (locale_t) 0 ? iswspace_l ((wint_t) c, l) : iswspace ((wint_t) c)) != 0;
}
#elif JUCE_WINDOWS
// The same from the runtime's UTF-8 locale object; its wide characters are 16 bits, so characters
// beyond them are left as they are.
_locale_t unicodeTables() noexcept
{
    static const _locale_t tables = _create_locale (LC_CTYPE, ".UTF-8");
    return tables;
}

// Only values that fit the 16-bit wide character reach the runtime; others fold to themselves and
// count as neither letter nor space.
bool fitsWideChar (juce::juce_wchar c) noexcept { return c >= 0 && c <= 0xffff; }

juce::juce_wchar toUpper (juce::juce_wchar c) noexcept { return fitsWideChar (c) ? (juce::juce_wchar) _towupper_l ((wint_t) c, unicodeTables()) : c; }
juce::juce_wchar toLower (juce::juce_wchar c) noexcept { return fitsWideChar (c) ? (juce::juce_wchar) _towlower_l ((wint_t) c, unicodeTables()) : c; }
bool isAlnum (juce::juce_wchar c) noexcept { return fitsWideChar (c) && _iswalnum_l ((wint_t) c, unicodeTables()) != 0; }
bool isSpace (juce::juce_wchar c) noexcept { return fitsWideChar (c) && _iswspace_l ((wint_t) c, unicodeTables()) != 0; }
#else
juce::juce_wchar toUpper (juce::juce_wchar c) noexcept { return (juce::juce_wchar) towupper ((wint_t) c); }
juce::juce_wchar toLower (juce::juce_wchar c) noexcept { return (juce::juce_wchar) towlower ((wint_t) c); }
bool isAlnum (juce::juce_wchar c) noexcept { return iswalnum ((wint_t) c) != 0; }
bool isSpace (juce::juce_wchar c) noexcept { return iswspace ((wint_t) c) != 0; }
#endif

bool isAscii (juce::juce_wchar c) noexcept
{
    return c >= 0 && c < 128;
}
} // namespace

juce::juce_wchar LetterCase::fold (juce::juce_wchar c) noexcept
{
    // ASCII keeps the C locale's rule without a locale call: only a-z change, e.g. 'q' gives 'Q'
    // and '[' stays '['.
    if (isAscii (c))
        return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;

    // Lower then upper, so forms that differ only in lower case meet: in a Unicode locale 'ς' and
    // 'σ' both end as 'Σ', which toLower alone would keep apart.
    return toUpper (toLower (c));
}

bool LetterCase::isLetterOrDigit (juce::juce_wchar c) noexcept
{
    if (isAscii (c))
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');

    return isAlnum (c);
}

bool LetterCase::isWhitespace (juce::juce_wchar c) noexcept
{
    // 9 to 13 are tab, line feed, vertical tab, form feed and carriage return, the C locale's
    // whitespace besides the space.
    if (isAscii (c))
        return c == ' ' || (c >= 9 && c <= 13);

    return isSpace (c);
}

juce::String LetterCase::fold (const juce::String& text)
{
    std::vector<juce::juce_wchar> folded;
    // length() counts characters, so the reserve is exact with room for the terminating zero the
    // UTF-32 constructor reads up to.
    folded.reserve ((size_t) text.length() + 1);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        folded.push_back (fold (p.getAndAdvance()));

    folded.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (folded.data()));
}

bool LetterCase::containsFolded (const juce::String& text, const juce::String& foldedWord)
{
    // Folded character by character as it is compared, so no folded copy of the text is made.
    if (foldedWord.isEmpty())
        return true;

    // Tries each start position; the inner loop folds from there until the word ends (a match),
    // the text ends (every later start is shorter still, so false), or a character differs.
    for (auto start = text.getCharPointer(); ! start.isEmpty(); ++start)
    {
        auto t = start;

        for (auto w = foldedWord.getCharPointer();;)
        {
            if (w.isEmpty())
                return true;

            if (t.isEmpty())
                return false;

            if (fold (t.getAndAdvance()) != w.getAndAdvance())
                break;
        }
    }

    return false;
}

bool LetterCase::equal (const juce::String& a, const juce::String& b)
{
    // The plain comparison answers equal strings without building two folded copies.
    return a == b || fold (a) == fold (b);
}
