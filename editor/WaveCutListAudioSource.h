#pragma once

#include "editor/WaveCutList.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Plays a cut list on the audio thread, looping by default. Position and length are in frames of
    the list. The cut list, the position and the looping flag are changed under the audio device's
    callback lock; the position may be read without it.
*/
class WaveCutListAudioSource : public juce::AudioSource
{
public:
    ~WaveCutListAudioSource() override = default;

    /** A new source over an empty list, looping. */
    static std::unique_ptr<WaveCutListAudioSource> create();

    /** Gives the list to the reader (which keeps the position, clamped) and sizes the read buffer:
        call it on the message thread, never on the audio thread. */
    virtual void setCutList (const WaveCutList& list) = 0;

    /** Exchanges the reader's list with the given one, keeping the position (clamped). Allocates
        nothing when the list has no more channels than one given before since the last
        prepareToPlay, so it may run under the callback lock; the given list comes back with the
        old segments, to be released outside the lock. */
    virtual void swapCutList (WaveCutList& list) = 0;
    virtual juce::int64 getTotalLength() const = 0;
    virtual juce::int64 getPosition() const = 0;
    virtual void setPosition (juce::int64 position) = 0;
    virtual bool isLooping() const = 0;
    virtual void setLooping (bool shouldLoop) = 0;

protected:
    WaveCutListAudioSource() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListAudioSource)
};
