#pragma once

#include "editor/WaveCutListReader.h"

#include <atomic>
#include <vector>

class WaveCutListReaderImpl : public WaveCutListReader
{
public:
    WaveCutListReaderImpl() = default;
    ~WaveCutListReaderImpl() override = default;

    const WaveCutList& getCutList() const override { return cutList; }
    void setCutList (const WaveCutList& list) override;
    void swapCutList (WaveCutList& list) override;
    juce::int64 getTotalLength() const override { return totalLength; }
    juce::int64 getPosition() const override { return position.load (std::memory_order_relaxed); }
    void setPosition (juce::int64 newPosition) override;
    bool read (float* const* destChannels, int numChannels, int numFrames) override;

    /** The channel count of the first segment's source, 0 for an empty list. */
    int getNumChannels() const noexcept { return numChannels; }

private:
    WaveCutList cutList;
    int numChannels = 0;
    WaveCutList::iterator currentSegment { cutList.end() };
    juce::int64 currentSegmentPosition = 0;
    juce::int64 totalLength = 0;
    // The player shows the play position while the audio thread moves it.
    std::atomic<juce::int64> position { 0 };
    std::vector<float*> writePointers;

    void listChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListReaderImpl)
};
