#pragma once

#include "editor/WaveDocumentJobRunner.h"

/** The program's job runner: each job runs on its worker behind the modal progress dialog, and the
    outcome is read from the finished worker on the message thread. */
class WaveDocumentJobRunnerImpl : public WaveDocumentJobRunner
{
public:
    WaveDocumentJobRunnerImpl() = default;

    void createTempCopy (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source,
                         const juce::String& message, Completion<TempCopyOutcome> onFinished) override;

    void detectPeak (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                     juce::Range<juce::int64> range, const juce::String& message,
                     Completion<PeakOutcome> onFinished) override;

    void createRamped (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                       juce::Range<juce::int64> range, float startGain, float endGain,
                       const juce::String& message, Completion<RampOutcome> onFinished) override;

    void render (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                 const juce::Array<juce::File>& targets,
                 const std::vector<WaveTargetFormat>& targetFormats, const juce::String& message,
                 Completion<RenderOutcome> onFinished, const juce::File& originalFile = {}) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveDocumentJobRunnerImpl)
};
