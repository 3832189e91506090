#include "library/ThumbnailLoader.h"
#include "audiofiles/RegularFileInputStream.h"

namespace
{
constexpr int framesPerSlice = 65536;
constexpr int minimumRatio = 128;
constexpr juce::int64 maximumPoints = 16384;

// The framework's thread pauses 1 ms after each round of slices (about as long as reading one block),
// so a slice reads blocks for this long; removing a loader ends a running slice after its block.
constexpr double sliceMs = 10.0;
}

ThumbnailLoader::ThumbnailLoader (juce::AudioThumbnail& t, int samplesPerPoint, juce::AudioThumbnailCache& c,
                                  juce::AudioFormatManager& f, const juce::File& fileToRead, juce::int64 hash)
    : thumbnail (t), cache (c), formats (f), file (fileToRead), hashCode (hash), ratio (juce::jmax (1, samplesPerPoint))
{
    cache.getTimeSliceThread().addTimeSliceClient (this);
}

ThumbnailLoader::~ThumbnailLoader()
{
    stopping = true;   // a running slice ends after its current block
    cache.getTimeSliceThread().removeTimeSliceClient (this);
}

int ThumbnailLoader::samplesPerThumbSample (juce::int64 lengthInFrames)
{
    const auto needed = (lengthInFrames + maximumPoints - 1) / maximumPoints;
    return (int) juce::jlimit ((juce::int64) minimumRatio, (juce::int64) std::numeric_limits<int>::max(), needed);
}

int ThumbnailLoader::blockFrames (int samplesPerPoint)
{
    return juce::jmax (1, framesPerSlice / juce::jmax (1, samplesPerPoint)) * juce::jmax (1, samplesPerPoint);
}

bool ThumbnailLoader::open()
{
    reader = RegularFileInputStream::createReaderFor (formats, file);

    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels == 0 || reader->sampleRate <= 0)
    {
        reader.reset();
        return false;
    }

    thumbnail.reset ((int) reader->numChannels, reader->sampleRate, reader->lengthInSamples);
    buffer.setSize ((int) reader->numChannels, blockFrames (ratio));
    return true;
}

int ThumbnailLoader::useTimeSlice()
{
    if (reader == nullptr && ! open())
    {
        finished = true;
        return -1;
    }

    const auto length = reader->lengthInSamples;
    const auto sliceEnd = juce::Time::getMillisecondCounterHiRes() + sliceMs;

    do
    {
        const auto todo = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), length - position);

        // A file that cannot be read shows nothing: a flat line would pass for a silent recording,
        // and it is not cached, so the file is read again when it is next shown.
        if (! reader->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), position, todo))
        {
            reader.reset();
            buffer.setSize (0, 0);
            thumbnail.clear();
            finished = true;
            return -1;
        }

        thumbnail.addBlock (position, buffer, 0, todo);
        position += todo;
    }
    while (position < length && ! stopping.load() && juce::Time::getMillisecondCounterHiRes() < sliceEnd);

    if (position < length)
        return 0;

    reader.reset();
    buffer.setSize (0, 0);
    cache.storeThumb (thumbnail, hashCode);
    finished = true;
    return -1;
}
