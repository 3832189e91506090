#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Fills the cache from "thumbnails.dat"; a missing file or one with the wrong magic leaves it empty.
    Only whole entries are taken: reading stops at a cut-short or damaged one. */
void readThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file);

/** Writes the whole cache to the file, replacing whatever was there once the new file is complete;
    a write that fails leaves the previous file. Errors are not reported. */
void writeThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file);
