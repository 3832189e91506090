#pragma once

#include "editor/WaveCutList.h"
#include "editor/WaveTargetFormat.h"

#include <functional>
#include <memory>
#include <vector>

/** Runs the editor document's background jobs (temporary copy, peak detection, ramp, render) and
    hands their outcome back on the message thread. The program's runner shows each job behind the
    modal progress dialog; tests put one of their own in its place. */
class WaveDocumentJobRunner
{
public:
    /** How a job ended: an empty result on success; cancelled when the user stopped it. */
    struct Outcome
    {
        juce::String result;
        bool cancelled = false;

        bool succeeded() const noexcept { return result.isEmpty(); }
    };

    struct TempCopyOutcome : Outcome
    {
        WaveSourceFile::Ptr tempSource;
    };

    struct PeakOutcome : Outcome
    {
        float peak = 0.0f;
    };

    struct RampOutcome : Outcome
    {
        WaveCutList resultList;
    };

    using RenderOutcome = Outcome;

    template <typename OutcomeType>
    using Completion = std::function<void (const OutcomeType&)>;

    virtual ~WaveDocumentJobRunner() = default;

    virtual void createTempCopy (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source,
                                 const juce::String& message, Completion<TempCopyOutcome> onFinished) = 0;

    virtual void detectPeak (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                             juce::Range<juce::int64> range, const juce::String& message,
                             Completion<PeakOutcome> onFinished) = 0;

    virtual void createRamped (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                               juce::Range<juce::int64> range, float startGain, float endGain,
                               const juce::String& message, Completion<RampOutcome> onFinished) = 0;

    /** Writes the cut list to the targets; target i gets the depth and metadata of targetFormats[i]. */
    virtual void render (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                         const juce::Array<juce::File>& targets,
                         const std::vector<WaveTargetFormat>& targetFormats, const juce::String& message,
                         Completion<RenderOutcome> onFinished, const juce::File& originalFile = {}) = 0;

    /** The program's runner: the editor's workers behind the progress dialog. */
    static std::unique_ptr<WaveDocumentJobRunner> createDefault();
};
