#pragma once

#include <juce_core/juce_core.h>

/** Letter case and the character classes the name order needs, the same whatever the process
    locale is. The program runs in the C locale, where the C library folds and classifies ASCII
    only, so "ü" and "Ü" would differ; here every letter folds (ü/Ü, é/É, σ/ς/Σ, д/Д), and ASCII
    gives what the C locale gives. */
struct LetterCase
{
    /** The character every case form of c folds to: the upper case of its lower case (so that
        "ß" and "ẞ" meet as well). */
    static juce::juce_wchar fold (juce::juce_wchar c) noexcept;

    static bool isLetterOrDigit (juce::juce_wchar c) noexcept;
    static bool isWhitespace (juce::juce_wchar c) noexcept;

    /** The text with every character folded. */
    static juce::String fold (const juce::String& text);

    /** True when the text, folded, contains the word, which is folded already. */
    static bool containsFolded (const juce::String& text, const juce::String& foldedWord);

    /** True when the texts are equal once folded. */
    static bool equal (const juce::String& a, const juce::String& b);
};
