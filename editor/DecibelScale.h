#pragma once

/** The editor's level sliders (mixer faders, volume, normalize level) run from -60 dB, which stands
    for silence, to 0 dB. */
constexpr double silenceDecibels = -60.0;

/** 10^(dB / 20), and 0 at -60 dB or below. */
float decibelsToGain (double decibels);

/** 20 log10 (gain), not below -60; -60 for a gain of 0 or less. */
double gainToDecibels (float gain);
