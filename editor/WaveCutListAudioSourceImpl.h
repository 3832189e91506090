/*
 * Declares the audio source that plays a cut list through a reference-counted reader. Total
 * length, position and seeking are passed straight to that reader. The looping flag is kept here
 * in an atomic, read and written with relaxed ordering, so it needs no lock.
 */
#pragma once

#include "editor/WaveCutListAudioSource.h"
#include "editor/WaveCutListReaderImpl.h"

#include <atomic>

class WaveCutListAudioSourceImpl : public WaveCutListAudioSource
{
public:
    WaveCutListAudioSourceImpl();
    ~WaveCutListAudioSourceImpl() override = default;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setCutList (const WaveCutList& list) override;
    void swapCutList (WaveCutList& list) override;
    juce::int64 getTotalLength() const override { return reader->getTotalLength(); }
    juce::int64 getPosition() const override { return reader->getPosition(); }
    void setPosition (juce::int64 position) override { reader->setPosition (position); }
    bool isLooping() const override { return looping.load (std::memory_order_relaxed); }
    void setLooping (bool shouldLoop) override { looping.store (shouldLoop, std::memory_order_relaxed); }

    const WaveCutListReaderImpl& getReader() const noexcept { return *reader; }

private:
    void sizeReadBuffer();

    /* Set once at construction and never reseated; getReader hands out a const view of it. */
    const juce::ReferenceCountedObjectPtr<WaveCutListReaderImpl> reader;
    juce::AudioBuffer<float> readBuffer;
    int blockSize = 0;
    std::atomic<bool> looping { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListAudioSourceImpl)
};
