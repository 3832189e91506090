#include "editor/WaveCutListPlayerImpl.h"

#include "editor/DecibelScale.h"
#include "editor/SecondsToFrames.h"

#include <cmath>

WaveCutListPlayerImpl::WaveCutListPlayerImpl (AppContext* ctx, WaveCutListDocument* doc)
    : context (ctx), document (doc), master (mixer.getMasterChannel()), errorBox (showErrorBox)
{
    jassert (context != nullptr && document != nullptr);
    auto& settings = context->settings;

    audioSource.setLooping (settings.getBoolValue ("PlayerLoop", true));
    settings.setValue ("PlayerLoop", audioSource.isLooping());
    sendChangeMessage();

    selectMode = settings.getIntValue ("PlayerSelectMode", selectModeInactive);
    settings.setValue ("PlayerSelectMode", selectMode);
    sendChangeMessage();

    if (settings.containsKey ("PlayerGain"))
        master->setGain (decibelsToGain (settings.getDoubleValue ("PlayerGain")));

    updateFromDocument (true);

    document->addListener (this);
    context->deviceManager.addAudioCallback (this);
    master->addChangeListener (this);
}

WaveCutListPlayerImpl::~WaveCutListPlayerImpl()
{
    master->removeChangeListener (this);
    context->deviceManager.removeAudioCallback (this);
    document->removeListener (this);

    // removeAudioCallback() has stopped the chain; releasing it here too covers a device that
    // never reported its stop.
    resampler.reset();
    cancelPendingUpdate();
}

//==============================================================================
void WaveCutListPlayerImpl::setSelectMode (int mode)
{
    selectMode = mode;
    context->settings.setValue ("PlayerSelectMode", mode);
    sendChangeMessage();
}

void WaveCutListPlayerImpl::loadFiles (const juce::Array<juce::File>& files, bool play)
{
    bool playWhenLoaded = true;

    switch (selectMode)
    {
        case selectModeClickToLoad:  playWhenLoaded = play || isPlaying(); break;
        case selectModeClickToPlay:  playWhenLoaded = true; break;
        default:
            if (! play)
                return;
            break;
    }

    // The document may first ask whether to save, so the answer can come after the player is gone.
    juce::WeakReference<WaveCutListPlayerImpl> weakThis (this);

    document->loadFilesAsync (files, [weakThis, playWhenLoaded] (bool loaded)
    {
        if (loaded && playWhenLoaded && weakThis != nullptr)
            weakThis->play (false);
    });
}

double WaveCutListPlayerImpl::getLengthInSeconds() const
{
    return sampleRate > 0.0 ? (double) audioSource.getTotalLength() / sampleRate : 0.0;
}

bool WaveCutListPlayerImpl::isLooping() const
{
    return audioSource.isLooping();
}

void WaveCutListPlayerImpl::setLooping (bool shouldLoop)
{
    audioSource.setLooping (shouldLoop);
    context->settings.setValue ("PlayerLoop", audioSource.isLooping());
    sendChangeMessage();
}

double WaveCutListPlayerImpl::getPositionInSeconds() const
{
    return sampleRate > 0.0 ? (double) audioSource.getPosition() / sampleRate : 0.0;
}

void WaveCutListPlayerImpl::setPositionInSeconds (double seconds)
{
    {
        const juce::ScopedLock sl (getLock());
        setPositionLocked (seconds);
    }

    sendChangeMessage();
}

void WaveCutListPlayerImpl::setPositionLocked (double seconds)
{
    // Exact for a time made from a frame count: "Go to end" lands on the end, not one frame before.
    audioSource.setPosition (secondsToFrames (seconds, sampleRate));

    // What the resampler holds belongs to the old position.
    if (resampler != nullptr)
        resampler->flushBuffers();
}

void WaveCutListPlayerImpl::setPlaying (bool shouldPlay)
{
    if (shouldPlay)
        return play (true);

    {
        const juce::ScopedLock sl (getLock());
        setPlayingLocked (shouldPlay);
    }

    sendChangeMessage();
}

void WaveCutListPlayerImpl::play (bool reportEveryTime)
{
    if (! hasOutputDevice())
    {
        // Nothing would pull the audio: the play stays off and the user learns why, once per
        // absence for plays that loading starts (arrowing through rows), every time when asked.
        if (reportEveryTime || ! missingDeviceReported)
            errorBox ("No audio output device is open: choose one on the \"Device\" page of \"Setup...\".");

        missingDeviceReported = true;

        if (playing.load())
        {
            const juce::ScopedLock sl (getLock());
            setPlayingLocked (false);
        }

        sendChangeMessage();
        return;
    }

    {
        const juce::ScopedLock sl (getLock());
        setPlayingLocked (true);
    }

    sendChangeMessage();
}

bool WaveCutListPlayerImpl::hasOutputDevice() const
{
    auto* device = context->deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->getActiveOutputChannels().countNumberOfSetBits() > 0;
}

void WaveCutListPlayerImpl::setErrorBox (ErrorBox box)
{
    errorBox = errorBoxOrDefault (std::move (box));
}

bool WaveCutListPlayerImpl::setPlayingLocked (bool shouldPlay)
{
    const auto wasPlaying = playing.load();
    // An empty list has nothing to play: the update from the document would stop it at once.
    const auto canPlay = document->isLoaded() && audioSource.getTotalLength() > 0;

    playing = shouldPlay && canPlay;

    if (shouldPlay && canPlay)
    {
        if (audioSource.getPosition() >= audioSource.getTotalLength())
            setPositionLocked (0.0);
    }
    else if (resampler != nullptr)
    {
        resampler->flushBuffers();
    }

    return wasPlaying != playing.load();
}

//==============================================================================
void WaveCutListPlayerImpl::updateFromDocument (bool fullReset)
{
    const auto [rate, channels] = document->getSampleRateAndChannels();

    // Built before the lock is taken; after the swap it holds the old segments, whose last
    // references (maybe temporary files) go when it is destroyed, after the lock is released.
    WaveCutList list (document->getCutList());
    bool stopped = false;

    {
        const juce::ScopedLock sl (getLock());

        sampleRate = rate;
        numChannels = channels;
        audioSource.swapCutList (list);

        if (fullReset)
        {
            mixer.setSource (&audioSource, numChannels);

            if (resampler != nullptr)
            {
                applyRatio (computeRatio());
                resampler->flushBuffers();
            }
        }

        if (playing && audioSource.getTotalLength() < 1)
            stopped = setPlayingLocked (false);
    }

    list.clear();

    if (stopped)
        sendChangeMessage();
}

void WaveCutListPlayerImpl::documentReset (WaveCutListDocument*)
{
    updateFromDocument (true);
    setPositionInSeconds (0.0);
}

void WaveCutListPlayerImpl::sourceReplaced (WaveCutListDocument*, WaveSourceFile::Ptr, WaveSourceFile::Ptr)
{
    updateFromDocument (false);
}

void WaveCutListPlayerImpl::cutListChanged (WaveCutListDocument*, WaveCutListChangeKind,
                                            const juce::Range<juce::int64>&)
{
    updateFromDocument (false);
}

//==============================================================================
double WaveCutListPlayerImpl::computeRatio() const
{
    return sampleRate > 0.0 && deviceSampleRate > 0.0 ? sampleRate / deviceSampleRate : 1.0;
}

void WaveCutListPlayerImpl::applyRatio (double ratio)
{
    jassert (resampler != nullptr && ratio > 0.0);
    resampler->setResamplingRatio (ratio);

    // The resampler grows its buffer (on the audio thread) when one pull needs more input than it
    // holds: round (frames x ratio) + 11 must stay within its capacity.
    maxFramesPerPull = juce::jmax (1, (int) std::floor ((resamplerCapacity - 12) / ratio));
}

double WaveCutListPlayerImpl::getResamplingRatio() const
{
    const juce::ScopedLock sl (getLock());
    return resampler != nullptr ? resampler->getResamplingRatio() : 0.0;
}

void WaveCutListPlayerImpl::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    missingDeviceReported = false;
    deviceSampleRate = device->getCurrentSampleRate();
    const auto blockSize = juce::jmax (1, device->getCurrentBufferSizeSamples());
    const auto ratio = computeRatio();

    // Two channels whatever the device has: the mixer makes a stereo pair, and the callback hands
    // on only the outputs the device has.
    auto newResampler = std::make_unique<juce::ResamplingAudioSource> (&mixer, false, 2);

    // Sized for at least one input frame per output frame, so that a later document at a higher
    // rate than the device only splits the device's blocks into smaller pulls.
    const auto preparedRatio = juce::jmax (1.0, ratio);
    newResampler->setResamplingRatio (preparedRatio);
    newResampler->prepareToPlay (blockSize, deviceSampleRate);
    resamplerCapacity = juce::roundToInt (blockSize * preparedRatio) + 32;

    resampler = std::move (newResampler);
    applyRatio (ratio);
}

void WaveCutListPlayerImpl::audioDeviceStopped()
{
    if (resampler != nullptr)
        resampler->releaseResources();

    resampler.reset();
    resamplerCapacity = 0;
    maxFramesPerPull = 1;
}

void WaveCutListPlayerImpl::audioDeviceIOCallbackWithContext (const float* const*, int,
                                                              float* const* outputChannelData,
                                                              int numOutputChannels, int numSamples,
                                                              const juce::AudioIODeviceCallbackContext&)
{
    if (numSamples <= 0)
        return;

    if (outputChannelData == nullptr)
        numOutputChannels = 0;

    for (int i = 0; i < numOutputChannels; ++i)
        if (outputChannelData[i] != nullptr)
            juce::FloatVectorOperations::clear (outputChannelData[i], numSamples);

    if (! playing.load() || resampler == nullptr)
        return;

    // The mixer's left and right go to the first two outputs; the others stay silent. Without an
    // output the chain still runs, so the position and the end of play behave as with one.
    float* stereo[2] = { nullptr, nullptr };
    int numStereo = 0;

    while (numStereo < juce::jmin (2, numOutputChannels) && outputChannelData[numStereo] != nullptr)
    {
        stereo[numStereo] = outputChannelData[numStereo];
        ++numStereo;
    }

    juce::AudioBuffer<float> buffer (stereo, numStereo, numSamples);

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (maxFramesPerPull, numSamples - done);
        resampler->getNextAudioBlock (juce::AudioSourceChannelInfo (&buffer, done, n));
        done += n;
    }

    if (! audioSource.isLooping() && audioSource.getPosition() >= audioSource.getTotalLength())
        triggerAsyncUpdate();
}

void WaveCutListPlayerImpl::handleAsyncUpdate()
{
    // A play started again (or looping switched on) since the end was seen goes on.
    if (playing && ! audioSource.isLooping() && audioSource.getPosition() >= audioSource.getTotalLength())
        setPlaying (false);
}

//==============================================================================
void WaveCutListPlayerImpl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != master.get())
        return;

    auto& settings = context->settings;
    const auto gain = master->getGain();

    // A stored value that still gives this gain stays as the user's settings file has it.
    if (settings.containsKey ("PlayerGain") && decibelsToGain (settings.getDoubleValue ("PlayerGain")) == gain)
        return;

    settings.setValue ("PlayerGain", gainToDecibels (gain));
}
