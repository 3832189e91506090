#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

/**
    Mixes the N channels of its input down to a stereo pair with a pan, a gain, a mute and a solo
    per channel and one master gain.

    The audio thread pulls getNextAudioBlock(); every channel value is changed on the message thread
    without a lock. setSource() changes the channel set and must be called under the lock the audio
    callback holds.
*/
class ChannelMixerAudioSource : public juce::AudioSource,
                                public juce::ChangeBroadcaster
{
public:
    /** One channel of the mixer; index -1 is the master. Broadcasts whenever a value it reports changes. */
    class Channel : public juce::ReferenceCountedObject,
                    public juce::ChangeBroadcaster
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Channel>;

        ~Channel() override = default;

        virtual int getIndex() const = 0;
        virtual bool getDefaultMute() const = 0;
        virtual bool getDefaultSolo() const = 0;
        virtual float getDefaultPan() const = 0;
        virtual float getDefaultGain() const = 0;
        /** For the master: whether any channel is muted. */
        virtual bool isMuted() const = 0;
        /** For the master: whether any channel is soloed. */
        virtual bool isSoloed() const = 0;
        virtual float getPan() const = 0;
        virtual float getGain() const = 0;
        /** For the master: sets every channel's flag. */
        virtual void setMuted (bool shouldBeMuted) = 0;
        virtual void setSoloed (bool shouldBeSoloed) = 0;
        /** Clamped to [-1, 1]; a NaN becomes 1. */
        virtual void setPan (float newPan) = 0;
        /** Linear, clamped to [0, 10]; a NaN becomes 10. */
        virtual void setGain (float newGain) = 0;
    };

    ~ChannelMixerAudioSource() override = default;

    /** Installs the input (not owned) and makes the channel set match; resets every channel but
        keeps the master gain. Call under the audio callback lock. */
    virtual void setSource (juce::AudioSource* newInput, int numChannels) = 0;

    /** Returns every channel, and with includeMaster the master's flags and gain, to the defaults. */
    virtual void resetChannels (bool includeMaster) = 0;

    virtual const juce::ReferenceCountedArray<Channel>& getChannels() const = 0;
    virtual Channel::Ptr getMasterChannel() const = 0;
};
