#pragma once

#include "editor/ChannelMixerAudioSource.h"

#include <juce_events/juce_events.h>

/**
    Plays the editor document through the audio device and keeps the transport (playing, position,
    looping) and the select mode that decides what opening a file in the file list does.

    Every operation runs on the message thread. A change message follows every change of the
    transport state or of a setting.
*/
class WaveCutListPlayer : public juce::ChangeBroadcaster
{
public:
    /** What loadFiles() does; any other value behaves as inactive. */
    enum SelectMode
    {
        selectModeInactive = 0,     ///< load and play only on an explicit play request
        selectModeClickToLoad = 1,  ///< load; keep playing when it was playing
        selectModeClickToPlay = 2   ///< load and play
    };

    ~WaveCutListPlayer() override = default;

    virtual int getSelectMode() const = 0;
    /** Stores the mode and writes "PlayerSelectMode". */
    virtual void setSelectMode (int mode) = 0;

    /** Opens the files through the document (which first offers to save a changed one) as the
        select mode decides; play is true for an explicit play request. */
    virtual void loadFiles (const juce::Array<juce::File>& files, bool play) = 0;

    /** 0 when nothing is loaded. */
    virtual double getLengthInSeconds() const = 0;
    virtual bool isLooping() const = 0;
    /** Writes "PlayerLoop". */
    virtual void setLooping (bool shouldLoop) = 0;
    /** 0 when nothing is loaded; follows the audio thread as it plays. */
    virtual double getPositionInSeconds() const = 0;
    virtual void setPositionInSeconds (double seconds) = 0;
    virtual bool isPlaying() const = 0;
    /** Starting needs a loaded document; a play at the end starts again from the beginning. */
    virtual void setPlaying (bool shouldPlay) = 0;
    /** The mixer of the playback chain; its master gain is the player's volume ("PlayerGain"). */
    virtual ChannelMixerAudioSource* getChannelMixer() = 0;
};
