#include "app/ThumbnailCacheFile.h"

void readThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file)
{
    juce::FileInputStream in (file);

    if (in.openedOk())
        cache.readFromStream (in);
}

void writeThumbnailCacheFile (juce::AudioThumbnailCache& cache, const juce::File& file)
{
    juce::FileOutputStream out (file, 16384);

    if (! out.openedOk())
        return;

    out.setPosition (0);
    out.truncate();
    cache.writeToStream (out);   // holds the cache's lock while it writes
    out.flush();
}
