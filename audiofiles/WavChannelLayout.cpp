/*
 * Turns a WAV file's channel count, or a WAVE channel mask, into a framework channel layout.
 * wavChannelSetForMetadata tries the stored mask through wavChannelSetFromMask and falls back to
 * the fixed per-count layouts of canonicalWavChannelSet.
 */
#include "audiofiles/WavChannelLayout.h"

namespace juce::mod
{
AudioChannelSet canonicalWavChannelSet (int numChannels)
{
    switch (numChannels)
    {
        case 1:  return AudioChannelSet::mono();
        case 2:  return AudioChannelSet::stereo();
        case 3:  return AudioChannelSet::createLCR();
        case 4:  return AudioChannelSet::quadraphonic();
        case 5:  return AudioChannelSet::create5point0();
        case 6:  return AudioChannelSet::create5point1();
        case 7:  return AudioChannelSet::create7point0SDDS();
        case 8:  return AudioChannelSet::create7point1SDDS();
        // A negative count gives an empty discrete set.
        default: return AudioChannelSet::discreteChannels (jmax (0, numChannels));
    }
}

AudioChannelSet wavChannelSetFromMask (uint32 mask, int numChannels)
{
    Array<AudioChannelSet::ChannelType> named;

    // Mask 0x3 yields types 1 and 2.
    for (int bit = 0; bit < 32; ++bit)
        if ((mask & (1u << bit)) != 0)
            named.add (static_cast<AudioChannelSet::ChannelType> (bit + 1));

    // A zero mask names no channels, so mono or stereo files still get a named layout.
    if (named.size() != numChannels && numChannels <= 2 && mask == 0)
        return AudioChannelSet::canonicalChannelSet (numChannels);

    // Built from the discrete run, which may hold more channels than one by one additions allow.
    auto set = AudioChannelSet::discreteChannels (jmax (0, numChannels - named.size()));

    // Named channels follow the discrete ones: mask 0x3 with four channels gives two discrete
    // channels, then types 1 and 2.
    for (auto type : named)
        set.addChannel (type);

    return set;
}

AudioChannelSet wavChannelSetForMetadata (const StringPairArray& metadata, int numChannels)
{
    const auto maskText = metadata.getValue ("ChannelMask", {});

    if (maskText.isNotEmpty())
    {
        const auto kept = wavChannelSetFromMask ((uint32) maskText.getLargeIntValue(), numChannels);

        // A mask naming more channels than the file has gives an oversized set, which is rejected
        // here.
        if (kept.size() == numChannels)
            return kept;
    }

    return canonicalWavChannelSet (numChannels);
}

} // namespace juce::mod
