#pragma once

#include <juce_core/juce_core.h>

/** The name of the set a member file belongs to: the set's base (Take_TR for Take_TR01.wav) when the
    name follows the multi-mono rule, otherwise the name without its extension. */
juce::String getMultiMonoSetName (const juce::File& file);

/** The channel digits of each member's name, exactly as written ("01", "1"); "01", "02"... for
    every file when any name does not follow the multi-mono rule. */
juce::StringArray getMultiMonoChannelSuffixes (const juce::Array<juce::File>& files);
