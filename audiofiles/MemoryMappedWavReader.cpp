/*
 * Reads a WAV file's samples from a memory-mapped window, with the data start, length and frame
 * size taken from a WavAudioFormatReader that parsed the same file. Each method checks that the
 * map exists and that the requested frames lie inside mappedSection before reading.
 * WavSampleConverter handles the bit depth and channel count. Requests outside the window fail or
 * give zeros, and no memory outside the map is read.
 */
#include "audiofiles/MemoryMappedWavReader.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavSampleConverter.h"

namespace juce::mod
{
MemoryMappedWavReader::MemoryMappedWavReader (const File& mappedFile, const WavAudioFormatReader& parsedReader)
    : MemoryMappedAudioFormatReader (mappedFile, parsedReader, parsedReader.dataChunkStart,
                                     parsedReader.dataLength, parsedReader.bytesPerFrame)
{
}

MemoryMappedWavReader::~MemoryMappedWavReader() = default;

bool MemoryMappedWavReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                         int64 startSampleInFile, int numSamples)
{
    // numSamples becomes the count that clearPastEnd returns against lengthInSamples; when none
    // remain the read counts as a success.
    numSamples = WavAudioFormatReader::clearPastEnd (destChannels, numDestChannels, startOffsetInDestBuffer,
                                                     lengthInSamples, startSampleInFile, numSamples);

    if (numSamples <= 0)
        return true;

    // A range only partly inside the mapped window fails as a whole.
    if (map == nullptr || ! mappedSection.contains (Range<int64> (startSampleInFile, startSampleInFile + numSamples)))
        return false;

    WavSampleConverter (static_cast<int> (bitsPerSample), static_cast<int> (numChannels))
        .convert (sampleToPointer (startSampleInFile), destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
    return true;
}

void MemoryMappedWavReader::getSample (int64 sampleIndex, float* result) const noexcept
{
    const auto channels = static_cast<int> (numChannels);

    // An index outside the window gives 0 on every channel.
    if (map == nullptr || ! mappedSection.contains (sampleIndex))
    {
        std::fill (result, result + channels, 0.0f);
        return;
    }

    const WavSampleConverter converter (static_cast<int> (bitsPerSample), channels);
    const auto* frame = sampleToPointer (sampleIndex);

    for (int ch = 0; ch < channels; ++ch)
        result[ch] = converter.toFloat (frame, ch, usesFloatingPointData);
}

void MemoryMappedWavReader::readMaxLevels (int64 startSampleInFile, int64 numSamples, Range<float>* results,
                                           int numChannelsToRead)
{
    // Clamped to the file's end: with a length of 100, a request for 50 frames from 90 reads 10.
    numSamples = jmin (numSamples, lengthInSamples - startSampleInFile);

    if (map == nullptr || numSamples <= 0
        || ! mappedSection.contains (Range<int64> (startSampleInFile, startSampleInFile + numSamples)))
    {
        for (int ch = 0; ch < numChannelsToRead; ++ch)
            results[ch] = {};

        return;
    }

    const WavSampleConverter converter (static_cast<int> (bitsPerSample), static_cast<int> (numChannels));
    const auto* frames = sampleToPointer (startSampleInFile);

    // Channels beyond the file's own count are requested but not present, and the next loop sets
    // them to empty ranges.
    for (int ch = 0; ch < jmin (numChannelsToRead, static_cast<int> (numChannels)); ++ch)
        results[ch] = converter.findMinMax (frames, ch, numSamples, usesFloatingPointData);

    for (int ch = static_cast<int> (numChannels); ch < numChannelsToRead; ++ch)
        results[ch] = {};
}
} // namespace juce::mod
