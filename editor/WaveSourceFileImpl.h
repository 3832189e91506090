#pragma once

#include "editor/WaveSourceFile.h"

/** The source over one file or one multi-mono set. Usable only when it got a reader. */
class WaveSourceFileImpl : public WaveSourceFile
{
public:
    WaveSourceFileImpl (juce::AudioFormatManager& formatManager, const juce::Array<juce::File>& files,
                        bool deleteFilesOnRelease);
    ~WaveSourceFileImpl() override;

    bool read (float* const* destChannels, int numChannels, juce::int64 startFrame, int numFrames) override;
    Ptr reopen (juce::AudioFormatManager& formatManager) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSourceFileImpl)
};
