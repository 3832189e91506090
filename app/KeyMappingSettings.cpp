/*
 * Loads and saves the command key mappings as XML under one settings key.
 */
#include "app/KeyMappingSettings.h"

void restoreKeyMappings (juce::KeyPressMappingSet& mappings, juce::PropertiesFile& settings)
{
    // Reset first so the saved differences apply on top of the defaults, not on top of whatever
    // was mapped before.
    mappings.resetToDefaultMappings();

    if (auto saved = settings.getXmlValue ("KeyMappingSet"))
        mappings.restoreFromXml (*saved);

    // Deliver the reset's change message now, before anyone listens.
    mappings.dispatchPendingMessages();
}

void storeKeyMappings (const juce::KeyPressMappingSet& mappings, juce::PropertiesFile& settings)
{
    if (auto xml = mappings.createXml (true))
        settings.setValue ("KeyMappingSet", xml.get());
}
