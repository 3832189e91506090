#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/** The device manager offering this platform's shared-mode device types only. */
class AppAudioDeviceManager : public juce::AudioDeviceManager
{
public:
    AppAudioDeviceManager() = default;
    ~AppAudioDeviceManager() override = default;

    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppAudioDeviceManager)
};
