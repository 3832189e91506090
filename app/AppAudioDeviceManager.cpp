#include "app/AppAudioDeviceManager.h"

void AppAudioDeviceManager::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    // The Windows types (WASAPI shared, WASAPI low-latency, DirectSound, ASIO) have no factory here;
    // ALSA and JACK take their place, each only when the framework builds one.
    auto addIfPresent = [&types] (juce::AudioIODeviceType* type)
    {
        if (type != nullptr)
            types.add (type);
    };

    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_WASAPI (juce::WASAPIDeviceMode::shared));
    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_WASAPI (juce::WASAPIDeviceMode::sharedLowLatency));
    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_DirectSound());
    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_ASIO());
    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_ALSA());
    addIfPresent (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
}
