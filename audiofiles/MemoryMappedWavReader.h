#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace juce::mod
{
class WavAudioFormatReader;

/** Reads the samples of a parsed WAV file straight from a mapped window of the file. */
class MemoryMappedWavReader : public MemoryMappedAudioFormatReader
{
public:
    /** Takes the layout of the sample data from a reader that has parsed the same file. */
    MemoryMappedWavReader (const File& mappedFile, const WavAudioFormatReader& parsedReader);
    ~MemoryMappedWavReader() override;

    /** Fails (returns false) unless the whole requested range lies inside the mapped window. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      int64 startSampleInFile, int numSamples) override;

    void getSample (int64 sampleIndex, float* result) const noexcept override;

    void readMaxLevels (int64 startSampleInFile, int64 numSamples, Range<float>* results, int numChannelsToRead) override;

    using MemoryMappedAudioFormatReader::readMaxLevels;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MemoryMappedWavReader)
};
} // namespace juce::mod
