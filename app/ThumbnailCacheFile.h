#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Fills the cache from "thumbnails.dat"; a missing file or one with the wrong magic leaves it empty. */
void readThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file);

/** Writes the whole cache to the file, truncating whatever was there; errors are not reported. */
void writeThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file);
