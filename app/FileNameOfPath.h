#pragma once

#include <juce_core/juce_core.h>

/** The name of the file or folder a full path leads to: the text after its last '/', trailing
    separators ignored ("/" gives an empty name). Backslashes are ordinary name characters here, so
    "a\b.wav" is one name. Gives what juce::File::getFileName gives for an absolute path, without
    making a juce::File (which asserts on a relative path). Join the name to a folder only through
    folderChild (app/FolderChild.h). */
juce::String fileNameOfPath (const juce::String& path);
