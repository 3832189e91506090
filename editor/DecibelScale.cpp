/*
 * Converts between decibels and linear gain, where -60 dB and a gain of 0 both mean silence.
 */
#include "editor/DecibelScale.h"

#include <algorithm>
#include <cmath>

float decibelsToGain (double decibels)
{
    // Exactly -60 gives 0 rather than 0.001, so silence survives a round trip.
    return decibels > silenceDecibels ? (float) std::pow (10.0, decibels / 20.0) : 0.0f;
}

double gainToDecibels (float gain)
{
    return gain > 0.0f ? std::max (silenceDecibels, 20.0 * std::log10 ((double) gain)) : silenceDecibels;
}
