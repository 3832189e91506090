#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace juce::mod
{
/** The channel layout that WAV files of this many channels are read and written with:
    mono, stereo, LCR, quadraphonic, 5.0, 5.1, 7.0 SDDS, 7.1 SDDS, else discrete channels. */
AudioChannelSet canonicalWavChannelSet (int numChannels);

/** Builds a layout from a WAVE channel mask: bit i stands for the framework's channel type i + 1.
    When the mask names a different number of channels than the file has, a zero mask with one or
    two channels gives mono or stereo, and a short set is filled up with discrete channels; a set
    that names more channels than the file has is returned as it is. */
AudioChannelSet wavChannelSetFromMask (uint32 mask, int numChannels);

/** The layout to save a recording with: the one its "ChannelMask" key (as the reader stores it)
    describes when that fits the channel count, so a save keeps the mask; else the canonical one. */
AudioChannelSet wavChannelSetForMetadata (const StringPairArray& metadata, int numChannels);
} // namespace juce::mod
