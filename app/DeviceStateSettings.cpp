/*
 * Restores the audio device set-up from the settings and writes it back as XML under the same
 * "DeviceState" key, so openAudioDevice at start-up reads what storeDeviceState last saved.
 */
#include "app/DeviceStateSettings.h"

void openAudioDevice (juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings)
{
    if (auto deviceState = settings.getXmlValue ("DeviceState"))
        deviceManager.initialise (0, 2, deviceState.get(), true, {}, nullptr);
    else
        deviceManager.initialiseWithDefaultDevices (0, 2);
}

void storeDeviceState (const juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings)
{
    if (auto state = deviceManager.createStateXml())
        settings.setValue ("DeviceState", state.get());
}
