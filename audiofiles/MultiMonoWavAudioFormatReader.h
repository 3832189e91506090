#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

/** Reads a multi-mono set (one mono WAV file per channel) as one stream: channel i comes from
    file i. Rate, length and metadata are those of the first file, the bit depth the deepest
    member's; a shorter member reads as silence past its end. Each member's own depth and metadata
    stay readable through getMember(). */
class MultiMonoWavAudioFormatReader : public juce::AudioFormatReader
{
public:
    explicit MultiMonoWavAudioFormatReader (const juce::Array<juce::File>& files);

    /** Reads the members through streams already open, one per file in the same order (a null
        stream counts as a member that cannot be read). */
    MultiMonoWavAudioFormatReader (const juce::Array<juce::File>& files,
                                   std::vector<std::unique_ptr<juce::InputStream>> streams);
    ~MultiMonoWavAudioFormatReader() override;

    /** False when a member is missing, unreadable, not mono, at another sample rate than the
        first, or mixes floating-point and integer samples with the first. */
    bool isValid() const noexcept { return valid; }

    /** A valid reader for the files, or nullptr. */
    static std::unique_ptr<MultiMonoWavAudioFormatReader> create (const juce::Array<juce::File>& files);

    int getNumMembers() const noexcept { return readers.size(); }

    /** The reader of file i: its own bitsPerSample and metadataValues. */
    const juce::AudioFormatReader& getMember (int index) const { return *readers[index]; }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    juce::Array<juce::File> files;
    juce::OwnedArray<juce::AudioFormatReader> readers;
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiMonoWavAudioFormatReader)
};
