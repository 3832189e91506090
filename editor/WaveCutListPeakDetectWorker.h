#pragma once

#include "app/AsyncProgressDialog.h"
#include "editor/WaveCutList.h"

/** Measures the largest absolute sample value of a range of a cut list, over all channels. */
class WaveCutListPeakDetectWorker : public AsyncProgressWorker
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveCutListPeakDetectWorker>;
    using Callback = std::function<void (Ptr)>;

    WaveCutListPeakDetectWorker (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                                 juce::Range<juce::int64> range);
    ~WaveCutListPeakDetectWorker() override;

    /** Message thread: starts the job behind the progress dialog; the callback receives the
        finished job. */
    static juce::Component::SafePointer<AsyncProgressDialog> launch (juce::AudioFormatManager& formatManager,
                                                                     const WaveCutList& cutList,
                                                                     juce::Range<juce::int64> range,
                                                                     const juce::String& message,
                                                                     Callback onFinished);

    /** The peak measured (0 for an empty range; what was measured so far after a failure). Read
        after completion. */
    float getPeak() const noexcept { return peak; }
    juce::Range<juce::int64> getRange() const noexcept { return range; }

protected:
    juce::String process() override;

private:
    juce::AudioFormatManager* formatManager;
    WaveCutList cutList;
    juce::Range<juce::int64> range;
    float peak = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListPeakDetectWorker)
};
