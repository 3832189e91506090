#pragma once

#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavMetadataChunks.h"

#include <vector>

/** Opens arbitrary bytes as a WAV file and checks what must hold for any input. Returns the first
    broken invariant, or an empty text. Shared by the fuzz target and the replay of its findings. */
inline juce::String checkWavReaderOnBytes (const void* data, size_t size)
{
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (
        format.createReaderFor (new juce::MemoryInputStream (data, size, false), true));

    if (reader == nullptr)
        return {};

    const auto channels = (int) reader->numChannels;

    if (channels < 1 || channels > 65535)
        return "channel count " + juce::String (channels);

    if (reader->bitsPerSample != 8 && reader->bitsPerSample != 16 && reader->bitsPerSample != 24 && reader->bitsPerSample != 32)
        return "bits per sample " + juce::String (reader->bitsPerSample);

    if (reader->usesFloatingPointData && reader->bitsPerSample != 32)
        return "float data of " + juce::String (reader->bitsPerSample) + " bits";

    if (! (reader->sampleRate >= 1.0))
        return "sample rate " + juce::String (reader->sampleRate);

    if (reader->lengthInSamples < 0)
        return "negative length";

    if (reader->getChannelLayout().size() != channels)
        return "layout of " + juce::String (reader->getChannelLayout().size()) + " channels for " + juce::String (channels);

    // Reads at the start and across the end, into one destination more than the file has channels.
    constexpr int numFrames = 37;
    constexpr int canary = 0x5a5a5a5a;
    std::vector<int> samples ((size_t) (channels + 1) * numFrames);
    std::vector<int*> dest;

    for (int ch = 0; ch <= channels; ++ch)
        dest.push_back (samples.data() + (size_t) ch * numFrames);

    for (auto start : { (juce::int64) 0, juce::jmax ((juce::int64) 0, reader->lengthInSamples - 5) })
    {
        std::fill (samples.begin(), samples.end(), canary);

        if (! reader->readSamples (dest.data(), channels + 1, 0, start, numFrames))
            return "a read failed";

        for (int i = 0; i < numFrames; ++i)
            if (dest.back()[i] != 0)
                return "the extra destination channel was not zeroed";

        if (start + numFrames > reader->lengthInSamples)
            for (int ch = 0; ch < channels; ++ch)
                if (dest[(size_t) ch][numFrames - 1] != 0)
                    return "a frame beyond the end was not zeroed";
    }

    // The decoded metadata goes back through every encoder, as a save would.
    using namespace juce::mod;
    const WavChunkData::Lookup keys (reader->metadataValues);
    const juce::MemoryBlock blocks[] = { BextChunk::createFrom (keys), AxmlChunk::createFrom (keys),
                                         SmplChunk::createFrom (keys), InstChunk::createFrom (keys),
                                         CueChunk::createFrom (keys), AdtlListChunk::createFrom (keys),
                                         InfoListChunk::createFrom (keys), AcidChunk::createFrom (keys),
                                         TrknChunk::createFrom (keys), IxmlChunk::createFrom (keys) };

    for (auto& block : blocks)
        if (block.getSize() > 64 * 1024 * 1024)
            return "an encoder built a block of " + juce::String ((juce::int64) block.getSize()) + " bytes";

    return {};
}
