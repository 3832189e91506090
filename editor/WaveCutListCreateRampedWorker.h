#pragma once

#include "app/AsyncProgressDialog.h"
#include "editor/WaveCutList.h"

/** Renders a range of a cut list, multiplied by a gain that moves linearly from a start value to an
    end value, into a new temporary source (mute, fades, normalize). */
class WaveCutListCreateRampedWorker : public AsyncProgressWorker
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveCutListCreateRampedWorker>;
    using Callback = std::function<void (Ptr)>;

    WaveCutListCreateRampedWorker (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                   juce::Range<juce::int64> range, float startGain, float endGain);
    ~WaveCutListCreateRampedWorker() override;

    /** Message thread: starts the job behind the progress dialog; the callback receives the
        finished job. */
    static juce::Component::SafePointer<AsyncProgressDialog> launch (juce::AudioFormatManager& formatManager,
                                                                     const WaveCutList& cutList,
                                                                     juce::Range<juce::int64> range,
                                                                     float startGain, float endGain,
                                                                     const juce::String& message,
                                                                     Callback onFinished);

    /** Empty until the job succeeded, then one segment over the whole new temporary source, exactly
        as long as the range. Read after completion. */
    const WaveCutList& getResultList() const noexcept { return resultList; }
    juce::Range<juce::int64> getRange() const noexcept { return range; }

    /** Multiplies one block of n frames, starting at frame p of the range [s, e), by the ramp from
        startGain to endGain: from t (at p) towards u (at p + n) per sample, accumulated in float, or
        by t alone when t equals u. */
    static void applyRamp (float* const* channels, int numChannels, int numFrames, juce::int64 p,
                           juce::Range<juce::int64> range, float startGain, float endGain) noexcept;

protected:
    juce::String process() override;

private:
    juce::AudioFormatManager* formatManager;
    WaveCutList cutList;
    juce::Range<juce::int64> range;
    float startGain;
    float endGain;
    WaveCutList resultList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListCreateRampedWorker)
};
