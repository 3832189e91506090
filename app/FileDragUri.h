#pragma once

#include <juce_core/juce_core.h>

/** The URI under which a file is dragged out to other programs: "file://" followed by the path with
    every byte outside [A-Za-z0-9/._~-] percent-encoded. Receivers decode escapes, so a raw path
    holding "%41", "#", a space or non-ASCII letters would arrive as another name. */
juce::String fileDragUri (const juce::File& file);

/** fileDragUri of every file, in order. */
juce::StringArray fileDragUris (const juce::Array<juce::File>& files);
