#pragma once

#include <juce_core/juce_core.h>

/** The tags of a FLAC file (its Vorbis comments) and its pictures, which the framework's FLAC
    reader and writer leave out. */
struct FlacTags
{
    /** Puts the tags and pictures of the FLAC file `from` into the finished FLAC file `to` in place
        of its own, and syncs `to` to disk. True when done, and when `from` is not a FLAC file or has
        neither; false when `to` could not be changed. */
    static bool copy (const juce::File& from, const juce::File& to);
};
