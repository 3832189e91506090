#pragma once

#include "app/AppContext.h"
#include "app/ErrorBox.h"
#include "editor/ChannelMixerAudioSourceImpl.h"
#include "editor/WaveCutListAudioSourceImpl.h"
#include "editor/WaveCutListDocument.h"
#include "editor/WaveCutListPlayer.h"

#include <atomic>
#include <memory>

/**
    The player: device -> resampler (document rate / device rate, two channels) -> channel mixer ->
    cut-list audio source.

    The audio thread reads only atomics and what is swapped in under the device manager's audio
    callback lock. While that lock is held nothing here allocates or lets a source go (its last
    reference may delete a temporary file): the player's copy of the cut list is built before the
    lock is taken, and the old copy is released after it is given back. The end of a play that does
    not loop reaches the message thread through the asynchronous update.
*/
class WaveCutListPlayerImpl : public WaveCutListPlayer,
                              private juce::AsyncUpdater,
                              private juce::ChangeListener,
                              private WaveCutListDocument::Listener,
                              private juce::AudioIODeviceCallback
{
public:
    /** Registers with the document, the device manager and the mixer's master channel; both must
        outlive the player. */
    WaveCutListPlayerImpl (AppContext* context, WaveCutListDocument* document);
    ~WaveCutListPlayerImpl() override;

    int getSelectMode() const override { return selectMode; }
    void setSelectMode (int mode) override;
    void loadFiles (const juce::Array<juce::File>& files, bool play) override;
    double getLengthInSeconds() const override;
    bool isLooping() const override;
    void setLooping (bool shouldLoop) override;
    double getPositionInSeconds() const override;
    void setPositionInSeconds (double seconds) override;
    bool isPlaying() const override { return playing.load(); }
    void setPlaying (bool shouldPlay) override;
    ChannelMixerAudioSource* getChannelMixer() override { return &mixer; }

    /** Puts another box in place of the program's error box (for tests). */
    void setErrorBox (ErrorBox box);

    /** The resampler's current ratio (document rate / device rate), 0 while no device runs. */
    double getResamplingRatio() const;

    /** The device callback, as the framework calls it on the audio thread under its lock. */
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;

private:
    void handleAsyncUpdate() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void documentReset (WaveCutListDocument* document) override;
    void sourceReplaced (WaveCutListDocument* document, WaveSourceFile::Ptr oldSource,
                         WaveSourceFile::Ptr newSource) override;
    void cutListChanged (WaveCutListDocument* document, WaveCutListChangeKind kind,
                         const juce::Range<juce::int64>& range) override;

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;

    /** Starts playing where an output device is open; otherwise stays stopped and tells the user. */
    void play (bool reportEveryTime);
    bool hasOutputDevice() const;
    void updateFromDocument (bool fullReset);
    /** Under the lock; returns whether the playing flag changed. */
    bool setPlayingLocked (bool shouldPlay);
    void setPositionLocked (double seconds);
    /** Document rate / device rate, 1 when either is unknown. */
    double computeRatio() const;
    /** Under the lock: sets the ratio and how many frames one pull may ask of the resampler so that
        its buffer, sized at device start, never has to grow on the audio thread. */
    void applyRatio (double ratio);

    const juce::CriticalSection& getLock() const { return context->deviceManager.getAudioCallbackLock(); }

    AppContext* const context;
    WaveCutListDocument* const document;
    WaveCutListAudioSourceImpl audioSource;
    ChannelMixerAudioSourceImpl mixer;
    std::unique_ptr<juce::ResamplingAudioSource> resampler;
    double sampleRate = 0.0;
    int numChannels = 0;
    int selectMode = selectModeInactive;
    std::atomic<bool> playing { false };

    double deviceSampleRate = 0.0;
    int resamplerCapacity = 0;   // frames in the resampler's buffer since device start
    int maxFramesPerPull = 1;    // frames one pull may ask for at the current ratio
    ChannelMixerAudioSource::Channel::Ptr master;
    ErrorBox errorBox;
    std::atomic<bool> missingDeviceReported { false };   // since the last device start

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveCutListPlayerImpl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListPlayerImpl)
};
