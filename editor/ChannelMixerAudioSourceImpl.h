#pragma once

#include "editor/ChannelMixerAudioSource.h"
#include "editor/MuteSoloController.h"

/**
    The channel mixer: channel i of the input is panned with constant power (-3 dB in the centre)
    onto the left and right outputs, times its gain and the master gain. A channel sounds when it is
    not muted and either nothing or it is soloed; the master's own flags never silence anything.

    Only the output channels the destination has are written (a one-channel destination gets the
    left mix). getNextAudioBlock() allocates nothing: the read buffer is sized in prepareToPlay()
    and setSource(), and longer requests are mixed in blocks of the prepared size.
*/
class ChannelMixerAudioSourceImpl : public ChannelMixerAudioSource
{
public:
    ChannelMixerAudioSourceImpl();
    ~ChannelMixerAudioSourceImpl() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    void setSource (juce::AudioSource* newInput, int numChannels) override;
    void resetChannels (bool includeMaster) override;
    const juce::ReferenceCountedArray<Channel>& getChannels() const override { return channels; }
    Channel::Ptr getMasterChannel() const override { return master; }

private:
    MuteSoloController controller;
    juce::ReferenceCountedArray<Channel> channels;
    Channel::Ptr master;
    juce::AudioSource* input = nullptr;
    juce::AudioBuffer<float> buffer;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelMixerAudioSourceImpl)
};
