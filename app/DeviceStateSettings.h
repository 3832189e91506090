#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

/** Opens the device from "DeviceState" (no inputs, two outputs; the default device when the saved
    one cannot be opened), or the default device when nothing was saved. Errors are not reported. */
void openAudioDevice (juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings);

/** Stores the last explicitly chosen device set-up under "DeviceState"; nothing when none was chosen. */
void storeDeviceState (const juce::AudioDeviceManager& deviceManager, juce::PropertiesFile& settings);
