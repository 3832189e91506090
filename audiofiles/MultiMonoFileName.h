#pragma once

#include <juce_core/juce_core.h>

/** Recognises a member of a multi-mono set by its file name (without folder), for example
    "Take_01.wav" or "Take_TR12.wav". On a match, *base receives the part before the digits
    ("Take_" or "Take_TR") and *channel the digits as written; either pointer may be null.
    Nothing is written when the name does not match. Safe to call from any thread. */
bool parseMultiMonoFileName (const juce::String& fileName, juce::String* base, juce::String* channel);

/** The base name that member files are formed from: the name itself when it already ends with
    "_" or "_TR", else the name followed by "_". */
juce::String makeMultiMonoBase (const juce::String& name);
