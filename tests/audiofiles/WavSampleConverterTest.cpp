// Sample conversion of every encoding against a plain computation from the bytes: every frame count
// around the sizes of the vector loops, destination offsets, missing and extra destination channels.
#include "audiofiles/WavSampleConverter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using juce::mod::WavSampleConverter;

namespace
{
/** The sample left-aligned in 32 bits, computed from its little-endian bytes. */
juce::uint32 leftAligned (const juce::uint8* p, int bytes)
{
    juce::uint32 v = 0;

    for (int b = 0; b < bytes; ++b)
        v |= (juce::uint32) p[b] << (8 * (4 - bytes + b));

    return bytes == 1 ? v ^ 0x80000000u : v;
}
/** Channels as integers at an offset: one more destination than the file has (zeroed), and with a
    gap the second one absent (left alone). */
void expectChannels (const WavSampleConverter& converter, const std::vector<juce::uint8>& data, int channels,
                     int bytes, int frames, bool gap)
{
    constexpr int offset = 3;
    const auto numDest = channels + 1;
    std::vector<std::vector<int>> dest ((size_t) numDest, std::vector<int> ((size_t) (frames + offset), -7));
    std::vector<int*> pointers;

    for (auto& d : dest)
        pointers.push_back (d.data());

    if (gap)
        pointers[1] = nullptr;

    converter.convert (data.data(), pointers.data(), numDest, offset, frames);

    for (int c = 0; c < numDest; ++c)
        for (int i = 0; i < frames + offset; ++i)
        {
            const auto got = (juce::uint32) dest[(size_t) c][(size_t) i];

            if (i < offset || (c == 1 && gap))
                ASSERT_EQ (got, (juce::uint32) -7) << "channel " << c << " frame " << i << (gap ? " (gap)" : "");
            else if (c >= channels)
                ASSERT_EQ (got, 0u) << "channel " << c << " frame " << i << (gap ? " (gap)" : "");
            else
                ASSERT_EQ (got, leftAligned (data.data() + ((i - offset) * channels + c) * bytes, bytes))
                    << "channel " << c << " frame " << i << (gap ? " (gap)" : "");
        }
}
} // namespace

TEST (WavSampleConverter, EveryEncodingFrameCountOffsetAndDestination)
{
    juce::Random random (33);

    for (const int bits : { 8, 16, 24, 32 })
        for (const int channels : { 1, 2, 3, 8 })
            for (int frames = 0; frames <= 21; ++frames)
            {
                SCOPED_TRACE (juce::String (bits) + " bits, " + juce::String (channels) + " ch, " + juce::String (frames) + " frames");
                const auto bytes = bits / 8;
                std::vector<juce::uint8> data ((size_t) (frames * channels * bytes));

                for (auto& b : data)
                    b = (juce::uint8) random.nextInt (256);

                const WavSampleConverter converter (bits, channels);

                for (const bool gap : { false, true })
                    expectChannels (converter, data, channels, bytes, frames, gap);

                // Interleaved floats: integers scaled by 2^-31, floats as they are.
                for (const bool isFloat : { false, true })
                {
                    if (isFloat && bits != 32)
                        continue;

                    std::vector<float> floats ((size_t) (frames * channels) + 1, -7.0f);
                    converter.toFloats (data.data(), floats.data(), frames * channels, isFloat);

                    for (size_t i = 0; i < (size_t) (frames * channels); ++i)
                    {
                        float expected;

                        if (isFloat)
                            std::memcpy (&expected, data.data() + 4 * i, 4);
                        else
                            expected = (float) ((double) (juce::int32) leftAligned (data.data() + i * (size_t) bytes, bytes) / 2147483648.0);

                        ASSERT_EQ (std::memcmp (&floats[i], &expected, 4), 0) << "sample " << i;
                    }

                    ASSERT_EQ (floats.back(), -7.0f);
                }
            }
}
