#pragma once

#include <juce_core/juce_core.h>

/** The order in which folder and file names are listed: natural (runs of digits compare by value) and
    ignoring case, so "Take 1", "take 2", "Take 10". Names that differ only in letter case are distinct
    files on this platform; they are ordered by their exact text, so the order never depends on which
    one was found first. Returns a negative, zero or positive value like juce::String::compare. */
int compareFileNamesNaturally (const juce::String& first, const juce::String& second);
