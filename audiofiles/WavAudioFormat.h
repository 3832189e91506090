#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace juce::mod
{
/** The program's reader and writer of WAV, Broadcast WAV and RF64 files with their metadata chunks.
    Stateless: one object may serve any number of threads. */
class WavAudioFormat : public AudioFormat
{
public:
    WavAudioFormat();
    ~WavAudioFormat() override;

    Array<int> getPossibleSampleRates() override;
    Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isChannelLayoutSupported (const AudioChannelSet& channelSet) override;

    /** A reader that owns the stream, or nullptr. A WAVE file that carries Ogg Vorbis is handed to
        the framework's Ogg Vorbis format. On failure the stream is deleted only when asked to. */
    AudioFormatReader* createReaderFor (InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    MemoryMappedAudioFormatReader* createMemoryMappedReader (const File& file) override;
    MemoryMappedAudioFormatReader* createMemoryMappedReader (FileInputStream* fin) override;

    AudioFormatWriter* createWriterFor (OutputStream* streamToWriteTo, double sampleRateToUse,
                                        unsigned int numberOfChannels, int bitsPerSample,
                                        const StringPairArray& metadataValues, int qualityOptionIndex) override;

    AudioFormatWriter* createWriterFor (OutputStream* streamToWriteTo, double sampleRateToUse,
                                        const AudioChannelSet& channelLayout, int bitsPerSample,
                                        const StringPairArray& metadataValues, int qualityOptionIndex) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WavAudioFormat)
};
} // namespace juce::mod
