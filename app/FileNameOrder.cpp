/*
 * Compares names naturally and without case, and breaks ties between names that differ only in
 * case by their exact text. compareNamesIgnoringCase walks both strings together. Whitespace runs
 * are skipped, digit runs go to compareDigitRuns, and other characters are compared after
 * LetterCase folding.
 */
#include "app/FileNameOrder.h"
#include "app/LetterCase.h"

namespace
{
using Pointer = juce::String::CharPointerType;

bool isDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

// Runs of digits: digit by digit when one starts with a zero, else by value (the longer run is
// larger, runs of one length by their first different digit).
int compareDigitRuns (Pointer s1, Pointer s2, bool digitByDigit) noexcept
{
    // bias keeps the first differing digit for when the runs turn out equally long: "123" against
    // "124" gives -1 from the 3. "99" against "100" gives -1 because the first run ends sooner.
    for (int bias = 0;;)
    {
        const auto c1 = s1.getAndAdvance();
        const auto isDigit1 = isDigit (c1);
        const auto c2 = s2.getAndAdvance();
        const auto isDigit2 = isDigit (c2);

        if (! (isDigit1 || isDigit2))   return bias;
        if (! isDigit1)                 return -1;
        if (! isDigit2)                 return 1;

        if (c1 != c2)
        {
            // A leading zero switches to plain digit order, so "01" comes before "1".
            if (digitByDigit)
                return c1 < c2 ? -1 : 1;

            if (bias == 0)
                bias = c1 < c2 ? -1 : 1;
        }
    }
}

bool isWhitespaceAt (Pointer p) noexcept
{
    return LetterCase::isWhitespace (*p);
}

Pointer endOfWhitespace (Pointer p) noexcept
{
    while (isWhitespaceAt (p))
        ++p;

    return p;
}
} // namespace

int compareNamesIgnoringCase (const juce::String& first, const juce::String& second)
{
    auto s1 = first.getCharPointer();
    auto s2 = second.getCharPointer();
    bool firstLoop = true;

    for (;;)
    {
        const bool hasSpace1 = isWhitespaceAt (s1);
        const bool hasSpace2 = isWhitespaceAt (s2);

        // Past the first position, whitespace on one side only decides the order. A name that has
        // ended is smaller; otherwise the one with whitespace is smaller, so "a b" comes before
        // "ab".
        if ((! firstLoop) && (hasSpace1 ^ hasSpace2))
        {
            if (s1.isEmpty())  return -1;
            if (s2.isEmpty())  return 1;

            return hasSpace2 ? 1 : -1;
        }

        firstLoop = false;

        if (hasSpace1)  s1 = endOfWhitespace (s1);
        if (hasSpace2)  s2 = endOfWhitespace (s2);

        // The pointers are passed by value, so equal digit runs fall through and are then matched
        // character by character below.
        if (s1.isDigit() && s2.isDigit())
            if (const auto result = compareDigitRuns (s1, s2, *s1 == '0' || *s2 == '0'); result != 0)
                return result;

        auto c1 = s1.getAndAdvance();
        auto c2 = s2.getAndAdvance();

        // Folding only when the raw characters differ saves the LetterCase calls on matching text.
        if (c1 != c2)
        {
            c1 = LetterCase::fold (c1);
            c2 = LetterCase::fold (c2);
        }

        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
        }
        else
        {
            const bool isAlphaNum1 = LetterCase::isLetterOrDigit (c1);
            const bool isAlphaNum2 = LetterCase::isLetterOrDigit (c2);

            // A letter or digit sorts after any other character, so "a-b" comes before "ab".
            if (isAlphaNum2 && ! isAlphaNum1) return -1;
            if (isAlphaNum1 && ! isAlphaNum2) return 1;

            return c1 < c2 ? -1 : 1;
        }
    }
}

int compareFileNamesNaturally (const juce::String& first, const juce::String& second)
{
    if (const auto natural = compareNamesIgnoringCase (first, second); natural != 0)
        return natural;

    // Only names equal but for case reach the exact comparison, such as "take 1" and "Take 1".
    return first.compare (second);
}
