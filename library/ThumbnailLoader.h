#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

/** Fills one thumbnail from one file on the thumbnail cache's thread, a few blocks per time
    slice (about 10 ms), and stores it in the cache once complete. Removing a loader waits only
    for the block being read, so it stays cheap on the message thread. */
class ThumbnailLoader : private juce::TimeSliceClient
{
public:
    /** Starts reading at once into a thumbnail made with the given frames per point; the
        thumbnail and the formats must outlive the loader. */
    ThumbnailLoader (juce::AudioThumbnail& thumbnail, int samplesPerThumbSample, juce::AudioThumbnailCache& cache,
                     juce::AudioFormatManager& formats, const juce::File& file, juce::int64 hashCode);

    /** Takes the loader off the thread, waiting for the block a running slice is reading. */
    ~ThumbnailLoader() override;

    /** True once the file was read to its end, or could not be read. */
    bool isFinished() const noexcept { return finished.load(); }

    /** Frames read per block: about 64k, a whole number of thumbnail points. */
    static int blockFrames (int samplesPerThumbSample);

    /** The thumbnail's source frames per point for a file of the given length: 128, or more
        for long files, so no entry holds more than 16384 points per channel. */
    static int samplesPerThumbSample (juce::int64 lengthInFrames);

private:
    int useTimeSlice() override;
    bool open();

    juce::AudioThumbnail& thumbnail;
    juce::AudioThumbnailCache& cache;
    juce::AudioFormatManager& formats;
    const juce::File file;
    const juce::int64 hashCode;
    const int ratio;

    std::unique_ptr<juce::AudioFormatReader> reader;
    juce::AudioBuffer<float> buffer;
    juce::int64 position = 0;
    std::atomic<bool> finished { false };
    std::atomic<bool> stopping { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailLoader)
};
