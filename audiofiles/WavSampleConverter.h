#pragma once

#include <juce_core/juce_core.h>

namespace juce::mod
{
/** Converts interleaved little-endian WAV frames (8-bit unsigned, 16, 24 or 32-bit integer,
    32-bit float) into the framework's 32-bit destination channels: integers left-aligned,
    floats as their bit pattern. Shared by the stream reader and the memory-mapped reader. */
class WavSampleConverter
{
public:
    WavSampleConverter (int bitsPerSample, int numFileChannels) noexcept;

    /** Converts numFrames frames into the destination channels at destOffset; destination
        channels at or beyond the file's channel count are zeroed; null ones are skipped. */
    void convert (const void* frames, int* const* destChannels, int numDestChannels,
                  int destOffset, int numFrames) const noexcept;

    /** Converts numSamples samples (whole frames, in the file's order) into floats in the same order:
        integers left-aligned and scaled by 2^-31 (as the framework's fixed-to-float conversion by
        1 / 0x7fffffff does in float), floats as their bit pattern. */
    void toFloats (const void* frames, float* dest, int numSamples, bool isFloatingPoint) const noexcept;

    /** One sample of one channel of a frame as a float: integers divided by their full scale. */
    float toFloat (const void* frame, int channel, bool isFloatingPoint) const noexcept;

    /** Lowest and highest value of one channel over numFrames frames, as floats. */
    Range<float> findMinMax (const void* frames, int channel, int64 numFrames, bool isFloatingPoint) const noexcept;

    int getBytesPerFrame() const noexcept { return bytesPerSample * numChannels; }

private:
    int bytesPerSample;
    int numChannels;
};
} // namespace juce::mod
