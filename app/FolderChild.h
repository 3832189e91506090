#pragma once

#include <juce_core/juce_core.h>

/*  Joining a folder and one name read from disk, typed by the user or derived from one.

    The framework's getChildFile and getSiblingFile read a name that begins with '~' as the home
    folder (or another user's), and "..", "." or a separator as a way out of the folder; a recording
    called "~take.wav" would then name another file. These join by plain concatenation instead.
*/

/** True for one name of its own: not empty, not "." or "..", and holding no '/'. */
bool isPlainFileName (const juce::String& name);

/** The entry called name directly inside the folder; juce::File() when the name is not plain
    (see isPlainFileName) or the folder is juce::File(). */
juce::File folderChild (const juce::File& folder, const juce::String& name);

/** folderChild (file.getParentDirectory(), name). */
juce::File siblingFile (const juce::File& file, const juce::String& name);
