#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The read-only "Windows Media" format. There is no Windows Media runtime on this platform,
    so it opens nothing; it is registered so that its extensions are known to the program. */
class WindowsMediaAudioFormat : public juce::AudioFormat
{
public:
    WindowsMediaAudioFormat();
    ~WindowsMediaAudioFormat() override = default;

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WindowsMediaAudioFormat)
};
