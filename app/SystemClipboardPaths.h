#pragma once

#include <juce_core/juce_core.h>

/** Puts the files' paths on the system clipboard as text, one a line (the "Copy path" command).
    False, and the clipboard as it was, when there is no file or a path holds a name that is not valid
    UTF-8: another program would read another path; the refusal (checkNameIsText) goes to `refusal`
    where given. */
bool copyPathsToSystemClipboard (const juce::Array<juce::File>& files, juce::String* refusal = nullptr);
