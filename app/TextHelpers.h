#pragma once

#include <juce_core/juce_core.h>

/** Time text: "%02d:%02d:%06.3f", or with compact set "%d:%06.3f" below an hour and "%.3f" below
    a minute. Negative and non-finite seconds count as 0; huge values saturate. */
juce::String formatTime (double seconds, bool compact);

/** Reads a time text ("h:m:s.sss", "m:s", "s") back into seconds, never negative. */
double parseTime (const juce::String& text);

/** Size text: bytes below 1024, else KB, MB, GB or TB with at most four characters of digits. */
juce::String formatFileSize (juce::int64 bytes);

/** The name before its last '.', or the whole name when it has none. */
juce::String stripFileExtension (const juce::String& fileName);

/** The nine characters no file or folder name may contain. */
extern const juce::String illegalFileNameCharacters;

bool containsIllegalFileNameCharacters (const juce::String& name);
