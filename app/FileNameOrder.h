#pragma once

#include <juce_core/juce_core.h>

/** The order in which folder and file names are listed: natural (runs of digits compare by value) and
    ignoring case, so "Take 1", "take 2", "Take 10". Names that differ only in letter case are distinct
    files on this platform; they are ordered by their exact text, so the order never depends on which
    one was found first. Returns a negative, zero or positive value like juce::String::compare. */
int compareFileNamesNaturally (const juce::String& first, const juce::String& second);

/** The framework's natural comparison ignoring case (juce::String::compareNatural), step for step,
    with letter case folded and characters classified by LetterCase: the same order in every process
    locale, and every letter's cases equal. Zero for names equal but for case. */
int compareNamesIgnoringCase (const juce::String& first, const juce::String& second);
