#include "audiofiles/CheckedAudioFormatReader.h"
#include "audiofiles/RegularFileInputStream.h"

#include <array>

namespace
{
void clear (int* const* dest, int numDestChannels, int startOffset, int numSamples) noexcept
{
    for (int c = 0; c < numDestChannels; ++c)
        if (dest[c] != nullptr)
            juce::zeromem (dest[c] + startOffset, sizeof (int) * (size_t) numSamples);
}
} // namespace

CheckedAudioFormatReader::CheckedAudioFormatReader (std::unique_ptr<juce::AudioFormatReader> sourceReader,
                                                    RegularFileInputStream& sourceStream, const int* map)
    : juce::AudioFormatReader (nullptr, sourceReader->getFormatName()),
      source (std::move (sourceReader)),
      stream (sourceStream)
{
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = source->lengthInSamples;
    numChannels = source->numChannels;
    usesFloatingPointData = source->usesFloatingPointData;
    metadataValues = source->metadataValues;

    if (map != nullptr && numChannels <= (unsigned int) maxMappedChannels)
        channelMap = map;
}

CheckedAudioFormatReader::~CheckedAudioFormatReader() = default;

bool CheckedAudioFormatReader::readSamples (int* const* destSamples, int numDestChannels, int startOffsetInDestBuffer,
                                            juce::int64 startSampleInFile, int numSamples)
{
    if (failed)
    {
        clear (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
        return false;
    }

    const auto failuresBefore = stream.getNumFailedReads();
    bool ok = false;

    if (channelMap != nullptr)
    {
        // On the stack: the audio thread reads through this too.
        std::array<int*, maxMappedChannels> mapped {};

        for (int c = 0; c < juce::jmin (numDestChannels, (int) numChannels); ++c)
            mapped[(size_t) channelMap[c]] = destSamples[c];

        ok = source->readSamples (mapped.data(), (int) numChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);

        for (int c = (int) numChannels; c < numDestChannels; ++c)
            if (destSamples[c] != nullptr)
                juce::zeromem (destSamples[c] + startOffsetInDestBuffer, sizeof (int) * (size_t) numSamples);
    }
    else
    {
        ok = source->readSamples (destSamples, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples);
    }

    const bool streamFailed = stream.getNumFailedReads() != failuresBefore;

    if (ok && ! streamFailed)
        return true;

    // What the decoder made of a failed read is silence or worse, in this read and in what it keeps
    // buffered for the next ones: never passed on as the recording.
    failed = streamFailed;
    clear (destSamples, numDestChannels, startOffsetInDestBuffer, numSamples);
    return false;
}

juce::AudioChannelSet CheckedAudioFormatReader::getChannelLayout()
{
    // The framework's readers of these formats name no layout but the canonical one of the count,
    // which is in the WAV order that reordered channels follow.
    return source->getChannelLayout();
}
