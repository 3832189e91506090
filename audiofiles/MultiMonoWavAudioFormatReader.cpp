/*
 * Opens each file of a multi-mono set as its own mono WAV reader and presents the set as one
 * multichannel reader. The delegating constructor opens one stream per file. The main constructor
 * turns the streams into member readers in order, stopping at the first that is null, cannot be
 * parsed or is not mono. It then takes rate, length, metadata and float-ness from the first member
 * and the bit depth from the deepest one. The reader is valid only when every file gave a member
 * and all members agree on rate and float-ness; create() discards any other.
 */
#include "audiofiles/MultiMonoWavAudioFormatReader.h"

#include "audiofiles/RegularFileInputStream.h"
#include "audiofiles/WavAudioFormat.h"

namespace
{
// Gives one entry per file, in file order; a file that cannot be opened leaves a null entry, so
// later entries still line up with their files.
std::vector<std::unique_ptr<juce::InputStream>> openMembers (const juce::Array<juce::File>& files)
{
    std::vector<std::unique_ptr<juce::InputStream>> streams;

    for (const auto& file : files)
    {
        auto stream = std::make_unique<RegularFileInputStream> (file);
        streams.push_back (stream->openedOk() ? std::move (stream) : nullptr);
    }

    return streams;
}
} // namespace

MultiMonoWavAudioFormatReader::MultiMonoWavAudioFormatReader (const juce::Array<juce::File>& filesToRead)
    : MultiMonoWavAudioFormatReader (filesToRead, openMembers (filesToRead))
{
}

MultiMonoWavAudioFormatReader::MultiMonoWavAudioFormatReader (const juce::Array<juce::File>& filesToRead,
                                                              std::vector<std::unique_ptr<juce::InputStream>> streams)
    : juce::AudioFormatReader (nullptr, "MultiMonoWav"),
      files (filesToRead)
{
    juce::mod::WavAudioFormat format;

    for (auto& stream : streams)
    {
        // Stopping at the first failure leaves readers shorter than files, and that shortfall is
        // what marks the set invalid below.
        if (stream == nullptr)
            break;

        // The stream is released to the format call with the ownership flag set, so from here it
        // is no longer held by the vector.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream.release(), true));

        if (reader == nullptr || reader->numChannels != 1)
            break;

        readers.add (reader.release());
    }

    // With no members, every format field keeps its base class default and valid stays false.
    if (readers.isEmpty())
        return;

    const auto& first = *readers.getFirst();
    sampleRate = first.sampleRate;
    bitsPerSample = first.bitsPerSample;
    lengthInSamples = first.lengthInSamples;
    usesFloatingPointData = first.usesFloatingPointData;
    metadataValues = first.metadataValues;
    // There is one channel per member; for example, three mono files give a three-channel reader.
    numChannels = (unsigned int) readers.size();

    // Integer members of different depths read alike (left-aligned 32-bit), but another rate, or
    // float beside integer data, would play back wrongly.
    bool membersAgree = true;

    for (auto* reader : readers)
    {
        membersAgree = membersAgree && reader->sampleRate == first.sampleRate
                                    && reader->usesFloatingPointData == first.usesFloatingPointData;

        // The set's depth is its deepest member's, so a set written back at it cuts no member's bits.
        bitsPerSample = juce::jmax (bitsPerSample, reader->bitsPerSample);
    }

    // Example: with four files where the third is stereo, only two readers are made, so the set is
    // invalid even though those two agree.
    valid = membersAgree && readers.size() == files.size();
}

MultiMonoWavAudioFormatReader::~MultiMonoWavAudioFormatReader()
{
    readers.clear(); // last one first
}

std::unique_ptr<MultiMonoWavAudioFormatReader> MultiMonoWavAudioFormatReader::create (const juce::Array<juce::File>& files)
{
    auto reader = std::make_unique<MultiMonoWavAudioFormatReader> (files);
    return reader->isValid() ? std::move (reader) : nullptr;
}

bool MultiMonoWavAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                                 juce::int64 startSampleInFile, int numSamples)
{
    // Destination channels past the last member are zeroed below, and members past the destination
    // count are not read.
    const auto numToRead = juce::jmin (numDestChannels, readers.size());

    for (int i = 0; i < numToRead; ++i)
    {
        if (destChannels[i] == nullptr)
            continue;

        // Each member is asked for exactly one channel, which it writes straight into the caller's
        // buffer for channel i.
        int* const single[] = { destChannels[i] };

        // A failure in any member fails the whole read, and earlier channels may already have been
        // filled.
        if (! readers.getUnchecked (i)->readSamples (single, 1, startOffsetInDestBuffer, startSampleInFile, numSamples))
            return false;
    }

    for (int i = numToRead; i < numDestChannels; ++i)
        if (destChannels[i] != nullptr && numSamples > 0)
            juce::zeromem (destChannels[i] + startOffsetInDestBuffer, sizeof (int) * (size_t) numSamples);

    return true;
}
