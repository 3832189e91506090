#pragma once

#include "editor/WaveCutList.h"

/** Reads a cut list as one continuous stream of float frames from an edit position, crossing
    segment boundaries. Works on its own copy of the list. One thread reads at a time; the position
    alone may be read from any thread.
*/
class WaveCutListReader : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveCutListReader>;

    ~WaveCutListReader() override = default;

    /** A new reader with an empty list at position 0. */
    static Ptr create();

    virtual const WaveCutList& getCutList() const = 0;

    /** Copies the list (unless it is the reader's own) and keeps the position, clamped to the new
        length. */
    virtual void setCutList (const WaveCutList& list) = 0;

    /** Exchanges the reader's list with the given one and keeps the position, clamped. Allocates
        nothing unless the list has more channels than any list before, so that it can run under the
        audio callback lock; the given list comes back holding the old segments, to be released
        outside it. */
    virtual void swapCutList (WaveCutList& list) = 0;

    virtual juce::int64 getTotalLength() const = 0;
    virtual juce::int64 getPosition() const = 0;

    /** Clamps the position to [0, total length]. */
    virtual void setPosition (juce::int64 position) = 0;

    /** Reads up to numFrames frames at the position and advances it by the frames produced; a read
        that runs into the end of the list produces fewer and leaves the rest of the destination
        alone. Returns false when nothing can be read (at the end, or numChannels is not the list's
        channel count) or when a source read failed: its frames are then silence and the position
        still moves past them. */
    virtual bool read (float* const* destChannels, int numChannels, int numFrames) = 0;

protected:
    WaveCutListReader() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListReader)
};
