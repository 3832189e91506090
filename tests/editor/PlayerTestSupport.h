#pragma once

#include "app/AppContext.h"
#include "editor/PlayerTestDocument.h"
#include "editor/WaveCutListPlayerImpl.h"
#include "support/TestAudioDeviceType.h"
#include "support/TestSupport.h"

namespace player_test
{
/** Known, different noise on every channel, below full scale. */
inline juce::AudioBuffer<float> makeSignal (int numChannels, int numFrames)
{
    juce::AudioBuffer<float> data (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
    {
        juce::Random random (1000 + c);
        for (int i = 0; i < numFrames; ++i)
            data.setSample (c, i, random.nextFloat() * 1.6f - 0.8f);
    }

    return data;
}

/** A 32-bit float WAV file written by the framework's own writer, so the samples are exact. */
inline juce::File writeWav (const juce::File& file, double rate, const juce::AudioBuffer<float>& data)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, (unsigned int) data.getNumChannels(), 32, {}, 0));

    if (writer != nullptr)
    {
        stream.release();
        writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
    }

    return file;
}

/** The program's services with a test sound device open (as start-up opens the device before it
    creates the player), a document and, after makePlayer(), the player. */
class PlayerRig
{
public:
    PlayerRig (double deviceRate = 48000.0, int blockSize = 512, int numOutputs = 2)
        : context (folder["settings.xml"], AppContext::makeSettingsOptions(), 16),
          document (context.formatManager)
    {
        AppContext::registerAudioFormats (context.formatManager);

        if (deviceRate > 0.0)
            device = testing_support::openTestAudioDevice (context.deviceManager, deviceRate, blockSize, numOutputs);
    }

    ~PlayerRig()
    {
        player.reset();
        context.deviceManager.closeAudioDevice();
    }

    WaveCutListPlayerImpl& makePlayer()
    {
        player = std::make_unique<WaveCutListPlayerImpl> (&context, &document);
        return *player;
    }

    juce::File wav (const juce::String& name, double rate, const juce::AudioBuffer<float>& data)
    {
        return writeWav (folder[name], rate, data);
    }

    bool load (const juce::File& file) { return document.load ({ file }); }

    testing_support::TempFolder folder;
    AppContext context;
    PlayerTestDocument document;
    testing_support::TestAudioDevice* device = nullptr;
    std::unique_ptr<WaveCutListPlayerImpl> player;
};

/** Counts a broadcaster's change messages (delivered on the message loop). */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
} // namespace player_test
