#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** The comments of an Ogg Vorbis file ("NAME=value", bytes as stored), all of them: the framework's
    reader and writer know only eight names and drop the rest (LOCATION, COPYRIGHT, DESCRIPTION...). */
struct OggVorbisComments
{
    using List = std::vector<std::string>;

    /** True when the file begins as an Ogg stream. */
    static bool isOggFile (const juce::File& file);

    /** Every comment of the Ogg Vorbis file, in its order, repeated names too. False when the file
        cannot be read whole up to its comments, or is no Ogg Vorbis file. */
    static bool read (const juce::File& file, List& comments);

    /** The comments that the framework's writer makes of the metadata keys its reader fills, for a
        recording that comes from another format. */
    static List fromMetadata (const juce::StringPairArray& metadata);
};
