#pragma once

#include <juce_core/juce_core.h>

/** What one file written by a save receives: its bit depth and its metadata. Each member of a
    multi-mono set has its own. */
struct WaveTargetFormat
{
    int bitsPerSample = 0;
    juce::StringPairArray metadata;
};
