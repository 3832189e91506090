/*
 * Builds, for each byte offset of a name's UTF-8 text plus its terminating zero, a packed Unit
 * holding the decoded character, its folded case, the step sizes of the framework's two ways of
 * walking text, and class flags. The comparisons then walk two such unit arrays instead of
 * decoding the text again. ASCII answers come from an AsciiClasses table filled once; other
 * characters are classified while each key is built. compareNaturally skips whitespace runs, hands
 * digit runs to compareDigitRuns and otherwise compares characters, falling back to folded case;
 * compare breaks a tie of that walk on the exact text.
 */
#include "app/FileNameSortKey.h"
#include "app/LetterCase.h"

#include <cstring>

namespace
{
// Packs the class bits from the character and its folded case: whitespace gives 1 (space), 0-9
// gives 4 (wideDigit), a letter or digit once folded gives 8 (upperIsAlnum); byteDigit (2) is left
// to the constructor, which needs the encoded position to test it.
juce::uint8 classify (juce::juce_wchar character, juce::juce_wchar upper) noexcept
{
    return (juce::uint8) ((LetterCase::isWhitespace (character) ? 1 : 0)
                        | (character >= '0' && character <= '9' ? 4 : 0)
                        | (LetterCase::isLetterOrDigit (upper) ? 8 : 0));
}
} // namespace

// Fills both tables for codes 0 to 127 through the same fold and classify calls the constructor
// uses for wider characters, so a table answer and a computed one agree.
FileNameSortKey::AsciiClasses::AsciiClasses()
{
    for (juce::juce_wchar c = 0; c < 128; ++c)
    {
        upper[(size_t) c] = LetterCase::fold (c);
        flags[(size_t) c] = classify (c, upper[(size_t) c]);
    }
}

// Builds a fresh ASCII table for this one key; when many keys are made, passing one shared
// AsciiClasses to the other constructor saves that work.
FileNameSortKey::FileNameSortKey (const juce::String& nameToUse)
    : FileNameSortKey (nameToUse, AsciiClasses())
{
}

FileNameSortKey::FileNameSortKey (const juce::String& nameToUse, const AsciiClasses& ascii)
    : name (nameToUse)
{
    const auto* const start = name.toRawUTF8();
    const auto numBytes = std::strlen (start);
    // One unit per byte, not per character, because compareNaturally moves its indices by advance
    // or increment, which are byte counts, and can land on any byte of a malformed sequence; the
    // extra unit is the terminating zero, marked atEnd.
    units.resize (numBytes + 1);

    for (size_t i = 0; i <= numBytes; ++i)
    {
        const juce::CharPointer_UTF8 here (start + i);
        const bool atEnd = i == numBytes;

        // The copy is advanced so here keeps pointing at offset i; advance below is the distance
        // the copy moved.
        auto next = here;
        const auto character = next.getAndAdvance();
        size_t increment = 0;

        // increment stays 0 at the terminating zero. Otherwise the clamp keeps i + increment at
        // most numBytes: e.g. with numBytes 4 and i 3, a lead byte claiming two bytes gives jmin
        // (2, 1) = 1, landing on the zero.
        if (! atEnd)
        {
            auto incremented = here;
            ++incremented;
            // Past the end only for a sequence cut short by the end; the walk stops there.
            increment = juce::jmin ((size_t) (incremented.getAddress() - here.getAddress()), numBytes - i);
        }

        const bool ascii7 = character >= 0 && character < 128;
        const auto upper = ascii7 ? ascii.upper[(size_t) character] : LetterCase::fold (character);
        auto flags = ascii7 ? ascii.flags[(size_t) character] : classify (character, upper);

        // byteDigit comes from the framework's isDigit at this byte rather than from the decoded
        // value, so the digit-run branch starts exactly where the natural comparison's own test
        // would.
        if (here.isDigit())
            flags |= byteDigit;

        auto& unit = units[i];
        unit.character = (juce::uint64) character;
        unit.upper = (juce::uint64) upper;
        unit.advance = (juce::uint64) (next.getAddress() - here.getAddress());
        unit.increment = increment;
        unit.flags = flags;
        unit.atEnd = atEnd ? 1 : 0;
    }
}

// Falls back to the exact String comparison only when the natural walk calls the names equal, e.g.
// "a.txt" and "A.txt" tie naturally and are then ordered by their exact text.
int FileNameSortKey::compare (const FileNameSortKey& other) const noexcept
{
    if (const auto natural = compareNaturally (other); natural != 0)
        return natural;

    return name.compare (other.name);
}

// Steps by increment across a run of space units; the zero unit carries no space flag, so the loop
// stops at the end of the name at the latest.
size_t FileNameSortKey::endOfWhitespace (size_t i) const noexcept
{
    while ((units[i].flags & space) != 0)
        i += units[i].increment;

    return i;
}

// The framework's two comparisons of digit runs: digit by digit when one starts with a zero, else
// by value (the longer run is larger, runs of one length by their first different digit).
int FileNameSortKey::compareDigitRuns (const Unit* a, const Unit* b, bool digitByDigit) noexcept
{
    // bias remembers the first differing digit of two equal-length runs; the shorter run meets a
    // non-digit first and loses whatever bias holds. E.g. 12 against 9: '1'/'9' sets bias -1, then
    // '2' against a non-digit returns 1. With digitByDigit, 012 against 09 returns -1 at '1'
    // against '9'.
    for (int bias = 0;;)
    {
        const auto c1 = a->character;
        const bool isDigit1 = (a->flags & wideDigit) != 0;
        a += a->advance;

        const auto c2 = b->character;
        const bool isDigit2 = (b->flags & wideDigit) != 0;
        b += b->advance;

        // Both runs ended together: the first difference, or 0, after which the caller walks the
        // same runs again one character at a time.
        if (! (isDigit1 || isDigit2))   return bias;
        if (! isDigit1)                 return -1;
        if (! isDigit2)                 return 1;

        if (c1 != c2)
        {
            if (digitByDigit)
                return c1 < c2 ? -1 : 1;

            if (bias == 0)
                bias = c1 < c2 ? -1 : 1;
        }
    }
}

// The framework's natural comparison ignoring case, step by step, over the prepared units.
int FileNameSortKey::compareNaturally (const FileNameSortKey& other) const noexcept
{
    // Byte offsets into the two unit arrays, each moved by its own unit's advance, so the two
    // names can sit at different offsets.
    size_t i1 = 0, i2 = 0;
    bool firstLoop = true;

    for (;;)
    {
        const bool hasSpace1 = (units[i1].flags & space) != 0;
        const bool hasSpace2 = (other.units[i2].flags & space) != 0;

        // Past the first step, a space on one side only decides: a name at its end sorts first,
        // otherwise the side with the space does, e.g. "a b" before "ab". Leading spaces on the
        // first step are only skipped.
        if ((! firstLoop) && (hasSpace1 ^ hasSpace2))
        {
            if (units[i1].atEnd)        return -1;
            if (other.units[i2].atEnd)  return 1;

            return hasSpace2 ? 1 : -1;
        }

        firstLoop = false;

        if (hasSpace1)  i1 = endOfWhitespace (i1);
        if (hasSpace2)  i2 = other.endOfWhitespace (i2);

        const auto& u1 = units[i1];
        const auto& u2 = other.units[i2];

        // A tie between the two runs leaves i1 and i2 unmoved and falls through to the character
        // comparison below.
        if ((u1.flags & byteDigit) != 0 && (u2.flags & byteDigit) != 0)
        {
            const auto result = compareDigitRuns (&u1, &u2, u1.character == '0' || u2.character == '0');

            if (result != 0)
                return result;
        }

        auto c1 = u1.character;
        auto c2 = u2.character;
        i1 += u1.advance;
        i2 += u2.advance;

        // Folded case is used only when the exact characters differ, e.g. 'a' and 'A' both become
        // 'A' and the walk goes on.
        if (c1 != c2)
        {
            c1 = u1.upper;
            c2 = u2.upper;
        }

        if (c1 == c2)
        {
            // Equal zeros mean both names ended together.
            if (c1 == 0)
                return 0;
        }
        else
        {
            // Between differing folded characters, one whose fold is a letter or digit sorts after
            // one that is not, e.g. '_' before 'a'; two of the same kind go by code.
            const bool isAlphaNum1 = (u1.flags & upperIsAlnum) != 0;
            const bool isAlphaNum2 = (u2.flags & upperIsAlnum) != 0;

            if (isAlphaNum2 && ! isAlphaNum1) return -1;
            if (isAlphaNum1 && ! isAlphaNum2) return 1;

            return c1 < c2 ? -1 : 1;
        }
    }
}
