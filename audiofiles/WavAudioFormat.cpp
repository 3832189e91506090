/*
 * Connects the framework's AudioFormat interface to the program's WAV reader and writer. A
 * WavAudioFormatReader parses the stream in its constructor. A file whose format chunk names Ogg
 * Vorbis is handed, rewound to its start, to the framework's Ogg Vorbis format, and an unusable
 * reader is discarded. Writing checks the bit depth, the layout and the 16-bit header fields
 * before the writer is built.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatWriter.h"
#include "audiofiles/MemoryMappedWavReader.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavChannelLayout.h"

namespace juce::mod
{
WavAudioFormat::WavAudioFormat()
    : AudioFormat ("WAV file", StringArray::fromTokens (".wav .bwf", false))
{
}

WavAudioFormat::~WavAudioFormat() = default;

Array<int> WavAudioFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
}

Array<int> WavAudioFormat::getPossibleBitDepths()
{
    return { 8, 16, 24, 32 };
}

bool WavAudioFormat::canDoStereo() { return true; }
bool WavAudioFormat::canDoMono()   { return true; }

bool WavAudioFormat::isChannelLayoutSupported (const AudioChannelSet& channelSet)
{
    // Discrete layouts name no speakers and are always accepted. Named layouts may use only the
    // types from left to topRearRight, the range the writer's channel mask covers with bit type -
    // 1.
    if (channelSet.isDiscreteLayout())
        return true;

    for (auto type : channelSet.getChannelTypes())
        if (type < AudioChannelSet::left || type > AudioChannelSet::topRearRight)
            return false;

    return true;
}

AudioFormatReader* WavAudioFormat::createReaderFor (InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    auto reader = std::make_unique<WavAudioFormatReader> (sourceStream);

    if (reader->isSubformatOggVorbis)
    {
        // Clearing input first means destroying this reader does not delete the stream, which the
        // Ogg Vorbis reader then takes over.
        reader->input = nullptr;
        reader.reset();
        return OggVorbisAudioFormat().createReaderFor (sourceStream, deleteStreamIfOpeningFails);
    }

    if (reader->isUsable())
        return reader.release();

    // Without this, the failed reader's destructor would delete a stream the caller still owns.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

MemoryMappedAudioFormatReader* WavAudioFormat::createMemoryMappedReader (const File& file)
{
    return createMemoryMappedReader (file.createInputStream().release());
}

MemoryMappedAudioFormatReader* WavAudioFormat::createMemoryMappedReader (FileInputStream* fin)
{
    if (fin == nullptr)
        return nullptr;

    const auto file = fin->getFile();
    // This temporary reader owns fin and deletes it on return. The mapped reader is built from the
    // file and this parse.
    const WavAudioFormatReader reader (fin);

    if (reader.isUsable() && reader.lengthInSamples > 0)
        return new MemoryMappedWavReader (file, reader);

    return nullptr;
}

// Thin on purpose: the format object stays stateless and the writer builds itself.
AudioFormatWriter* WavAudioFormat::createWriterFor (OutputStream* streamToWriteTo, double sampleRateToUse,
                                                    unsigned int numberOfChannels, int bitsPerSample,
                                                    const StringPairArray& metadataValues, int qualityOptionIndex)
{
    // A bare count becomes the canonical WAV layout for that many channels, so both overloads go
    // through the same checks.
    return createWriterFor (streamToWriteTo, sampleRateToUse, canonicalWavChannelSet (static_cast<int> (numberOfChannels)),
                            bitsPerSample, metadataValues, qualityOptionIndex);
}

AudioFormatWriter* WavAudioFormat::createWriterFor (OutputStream* streamToWriteTo, double sampleRateToUse,
                                                    const AudioChannelSet& channelLayout, int bitsPerSample,
                                                    const StringPairArray& metadataValues, int qualityOptionIndex)
{
    if (streamToWriteTo == nullptr || ! getPossibleBitDepths().contains (bitsPerSample)
        || ! isChannelLayoutSupported (channelLayout))
        return nullptr;

    // The channel count and the block align are 16-bit fields; a file without channels is unreadable.
    const auto numChannels = channelLayout.size();

    // Example: 21846 channels of 24 bits need a block align of 65538, above 0xffff, so no writer
    // is made; 21845 channels give 65535 and pass.
    if (numChannels < 1 || numChannels * (bitsPerSample / 8) > 0xffff)
        return nullptr;

    return new WavAudioFormatWriter (streamToWriteTo, sampleRateToUse, channelLayout, (unsigned int) bitsPerSample,
                                     metadataValues, qualityOptionIndex);
}

} // namespace juce::mod
