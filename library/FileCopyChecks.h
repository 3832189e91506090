#pragma once

#include <juce_core/juce_core.h>

/*  The checks a paste or drop makes before it copies or moves anything into a folder.
    Each returns true with the error untouched, or false after writing the reason into error when it
    is given. Names are compared exactly; an entry "exists" also when it is a dangling symbolic link.
*/

/** May the file be copied or moved into the folder: its name is free there. A file can never go
    into the folder it lies in, since its own path is the target. */
bool canCopyFileTo (const juce::File& source, const juce::File& destinationFolder, juce::String* error);

/** May the folder be copied or moved into the other folder: not into itself, not below itself, and
    its name is free there. */
bool canCopyFolderTo (const juce::File& sourceFolder, const juce::File& destinationFolder, juce::String* error);
