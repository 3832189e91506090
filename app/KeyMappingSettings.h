#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The default key presses of the registered commands, then the differences saved under "KeyMappingSet".
    Leaves no change message pending, so restoring is not mistaken for a change by the user. */
void restoreKeyMappings (juce::KeyPressMappingSet& mappings, juce::PropertiesFile& settings);

/** Saves only the differences from the default key presses under "KeyMappingSet". */
void storeKeyMappings (const juce::KeyPressMappingSet& mappings, juce::PropertiesFile& settings);
