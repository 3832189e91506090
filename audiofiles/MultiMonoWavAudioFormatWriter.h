#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Writes one multichannel stream as a multi-mono set: channel i goes to file i, a mono WAV file
    that carries the whole metadata. Existing target files are overwritten. */
class MultiMonoWavAudioFormatWriter : public juce::AudioFormatWriter
{
public:
    MultiMonoWavAudioFormatWriter (const juce::Array<juce::File>& files, double sampleRate, int bitsPerSample,
                                   const juce::StringPairArray& metadata, int qualityOptionIndex);
    ~MultiMonoWavAudioFormatWriter() override;

    /** False when a target could not be opened or no WAV writer could be made for it. */
    bool isValid() const noexcept { return valid; }

    /** A valid writer (32-bit data as float), or nullptr. */
    static std::unique_ptr<MultiMonoWavAudioFormatWriter> create (const juce::Array<juce::File>& files, double sampleRate,
                                                                  int bitsPerSample, const juce::StringPairArray& metadata);

    /** The channel array ends at a null entry: that channel and every later one are written as silence. */
    bool write (const int** samplesToWrite, int numSamples) override;
    bool flush() override;

private:
    juce::Array<juce::File> files;
    juce::OwnedArray<juce::AudioFormatWriter> writers;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiMonoWavAudioFormatWriter)
};
