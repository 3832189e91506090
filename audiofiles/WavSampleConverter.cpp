/*
 * Turns interleaved little-endian WAV sample bytes into either left-aligned 32-bit integers per
 * destination channel or floats scaled by 2^-31. Every path builds a sample the way readSample
 * does, with its bytes at the top of a 32-bit word, so 8, 16, 24 and 32-bit data share one scale.
 * SSE2 and SSSE3 block loops cover 16, 24 and 32-bit data and hand their leftover samples to the
 * same scalar code, giving the same values. The class picks the template instance from the sample
 * width given at construction.
 */
#include "audiofiles/WavSampleConverter.h"

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

namespace juce::mod
{
namespace
{
// Each sample left-aligned in 32 bits; built through unsigned arithmetic so that no signed value is shifted.
template <int bytes>
inline int readSample (const uint8* p) noexcept
{
    // 8-bit WAV data is unsigned around 128, and flipping the top bit makes it two's complement:
    // 0x80 becomes 0, and 0xFF becomes 0x7F000000 after the shift. 16-bit samples land in bits 16
    // to 31 and 24-bit ones in bits 8 to 31, with the low bits zero.
    if constexpr (bytes == 1)
        return static_cast<int> (static_cast<uint32> (p[0] ^ 0x80u) << 24);
    else if constexpr (bytes == 2)
        return static_cast<int> ((static_cast<uint32> (p[0]) | (static_cast<uint32> (p[1]) << 8)) << 16);
    else if constexpr (bytes == 3)
        return static_cast<int> ((static_cast<uint32> (p[0]) << 8) | (static_cast<uint32> (p[1]) << 16)
                                 | (static_cast<uint32> (p[2]) << 24));
    else
        return static_cast<int> (static_cast<uint32> (p[0]) | (static_cast<uint32> (p[1]) << 8)
                                 | (static_cast<uint32> (p[2]) << 16) | (static_cast<uint32> (p[3]) << 24));
}

// fixedChannels > 0 makes the stride a constant, so mono and stereo loops vectorise (wider frames gain nothing).
template <int bytes, int fixedChannels>
void convertChannels (const uint8* frames, int numFileChannels, int* const* dest, int numDest,
                      int destOffset, int numFrames) noexcept
{
    // With fixedChannels of 1 or 2 the stride is a compile-time constant; 0 falls back to the
    // file's count.
    const auto channels = fixedChannels > 0 ? fixedChannels : numFileChannels;
    const auto stride = static_cast<size_t> (bytes * channels);

    for (int ch = 0; ch < numDest; ++ch)
    {
        auto* d = dest[ch];

        if (d == nullptr)
            continue;

        d += destOffset;

        // Destination channels beyond the file's channels are cleared over the same frame range
        // instead of keeping old data.
        if (ch >= channels)
        {
            zeromem (d, sizeof (int) * static_cast<size_t> (numFrames));
            continue;
        }

        // Each channel starts ch samples into the first frame and steps one whole frame per
        // sample: for 16-bit stereo, channel 1 reads bytes 2, 6, 10 and so on.
        const auto* s = frames + static_cast<size_t> (ch * bytes);

        for (int i = 0; i < numFrames; ++i)
            d[i] = readSample<bytes> (s + static_cast<size_t> (i) * stride);
    }
}

#if defined(__SSE2__)
// Four 3-byte samples moved into the top bytes of four 32-bit lanes by one byte shuffle. Each load
// reads 16 bytes for 12, so the last samples go through the plain loop.
__attribute__ ((target ("ssse3"))) int leftAlign24Ssse3 (const uint8* src, int* dest, int numSamples) noexcept
{
    // Index -1 writes a zero byte, so each lane gets a zero low byte with the three sample bytes
    // above it, the same word that readSample<3> gives.
    const auto spread = _mm_setr_epi8 (-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    int i = 0;

    // The 16-byte load at byte 3i stays inside the 3n-byte buffer only while 3i + 16 <= 3n, that
    // is i + 6 <= n. For n = 10, blocks run at i = 0 and 4, and the returned 8 leaves samples 8
    // and 9 to the caller.
    for (; i + 4 + 2 <= numSamples; i += 4)
    {
        const auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * i));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), _mm_shuffle_epi8 (x, spread));
    }

    return i;
}

// Stereo: two frames per load, each channel's samples gathered from two loads.
__attribute__ ((target ("ssse3"))) int leftAlign24StereoSsse3 (const uint8* src, int* left, int* right, int numFrames) noexcept
{
    // Bytes 0 to 2 and 6 to 8 are the left samples of the two frames in a load's low 12 bytes, and
    // 3 to 5 and 9 to 11 are the right ones; the upper two lanes come out zero and are dropped.
    const auto leftSpread = _mm_setr_epi8 (-1, 0, 1, 2, -1, 6, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1);
    const auto rightSpread = _mm_setr_epi8 (-1, 3, 4, 5, -1, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1);
    int i = 0;

    // The second load ends at byte 6i + 28, which stays within the 6n-byte buffer only while i + 5
    // <= n.
    for (; i + 4 + 1 <= numFrames; i += 4)
    {
        const auto x0 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 6 * i));
        const auto x1 = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 6 * i + 12));
        // unpacklo_epi64 joins the two-sample low halves of both shuffles into four consecutive
        // samples of one channel.
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (left + i),
                          _mm_unpacklo_epi64 (_mm_shuffle_epi8 (x0, leftSpread), _mm_shuffle_epi8 (x1, leftSpread)));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (right + i),
                          _mm_unpacklo_epi64 (_mm_shuffle_epi8 (x0, rightSpread), _mm_shuffle_epi8 (x1, rightSpread)));
    }

    return i;
}

bool hasSsse3() noexcept
{
    // Queried once and kept in a function-local static, since the converters ask on every call.
    static const bool has = __builtin_cpu_supports ("ssse3");
    return has;
}
#endif

template <int bytes>
void convertChannels (const uint8* frames, int numFileChannels, int* const* dest, int numDest,
                      int destOffset, int numFrames) noexcept
{
   #if defined(__SSE2__)
    // 24-bit mono and stereo into every channel's buffer: byte shuffles, the rest of the frames plainly.
    if (bytes == 3 && (numFileChannels == 1 || numFileChannels == 2) && numDest >= numFileChannels
        && dest[0] != nullptr && dest[numFileChannels - 1] != nullptr && hasSsse3())
    {
        // This path needs at least as many destinations as file channels, with the first and last
        // of them present. Anything else takes the plain per-channel loops, which skip null
        // buffers.
        const auto done = numFileChannels == 1
                            ? leftAlign24Ssse3 (frames, dest[0] + destOffset, numFrames)
                            : leftAlign24StereoSsse3 (frames, dest[0] + destOffset, dest[1] + destOffset, numFrames);

        // Frames from done on go through readSample<3> into each file channel: for ten mono
        // frames, frames 8 and 9.
        for (int ch = 0; ch < numFileChannels; ++ch)
            for (int i = done; i < numFrames; ++i)
                dest[ch][destOffset + i] = readSample<3> (frames + 3 * (static_cast<size_t> (i) * static_cast<size_t> (numFileChannels) + static_cast<size_t> (ch)));

        // Extra destination channels are cleared as in the plain path, so both paths leave the
        // same buffers.
        for (int ch = numFileChannels; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                zeromem (dest[ch] + destOffset, sizeof (int) * static_cast<size_t> (numFrames));

        return;
    }
   #endif

    // Mono and stereo get fixed-stride instances, and wider files use the runtime channel count.
    switch (numFileChannels)
    {
        case 1:  convertChannels<bytes, 1> (frames, 1, dest, numDest, destOffset, numFrames); break;
        case 2:  convertChannels<bytes, 2> (frames, 2, dest, numDest, destOffset, numFrames); break;
        default: convertChannels<bytes, 0> (frames, numFileChannels, dest, numDest, destOffset, numFrames); break;
    }
}

inline float leftAlignedToFloat (int value) noexcept
{
    // 2^-31 maps the left-aligned range onto -1 up to just below 1: 0x40000000 gives 0.5, and the
    // lowest integer gives -1.0.
    return static_cast<float> (value) * (1.0f / 2147483648.0f);
}

inline float bitsToFloat (int value) noexcept
{
    float f;
    // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
    std::memcpy (&f, &value, sizeof (f));
    return f;
}

template <int bytes>
Range<float> minMaxOf (const uint8* frames, int numFileChannels, int channel, int64 numFrames, bool isFloat) noexcept
{
    const auto stride = static_cast<size_t> (bytes * numFileChannels);
    const auto* s = frames + static_cast<size_t> (channel * bytes);

    // Float data is compared as floats. Integer data is compared in its left-aligned form and
    // converted only at the end, which keeps the order because the scaling is monotonic.
    if (bytes == 4 && isFloat)
    {
        // Seeded from the first frame, so numFrames must be at least 1, which findMinMax ensures.
        auto lo = bitsToFloat (readSample<bytes> (s)), hi = lo;

        for (int64 i = 1; i < numFrames; ++i)
        {
            s += stride;
            const auto v = bitsToFloat (readSample<bytes> (s));
            lo = jmin (lo, v);
            hi = jmax (hi, v);
        }

        return { lo, hi };
    }

    auto lo = readSample<bytes> (s), hi = lo;

    for (int64 i = 1; i < numFrames; ++i)
    {
        s += stride;
        const auto v = readSample<bytes> (s);
        lo = jmin (lo, v);
        hi = jmax (hi, v);
    }

    return { leftAlignedToFloat (lo), leftAlignedToFloat (hi) };
}

constexpr float leftAlignedScale = 1.0f / 2147483648.0f;

template <int bytes>
void toFloatsScalar (const uint8* src, float* dest, int numSamples) noexcept
{
    // Samples are read as one contiguous run regardless of channel, so the output keeps the
    // interleaved order.
    for (int i = 0; i < numSamples; ++i)
        dest[i] = static_cast<float> (readSample<bytes> (src + static_cast<size_t> (i) * bytes)) * leftAlignedScale;
}

#if defined(__SSE2__)
// Integer to float conversion rounds to nearest like the scalar cast; scaling by a power of two is exact.
void toFloats16 (const uint8* src, float* dest, int numSamples) noexcept
{
    const auto scale = _mm_set1_ps (leftAlignedScale);
    const auto zero = _mm_setzero_si128();
    int i = 0;

    // Each load reads exactly the 16 bytes of eight samples, so blocks run while i + 8 <= n.
    for (; i + 8 <= numSamples; i += 8)
    {
        const auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 2 * i));
        // Unpacking with zero as the low half puts each 16-bit sample at the top of a 32-bit lane,
        // the same value readSample<2> gives, before conversion and scaling.
        _mm_storeu_ps (dest + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpacklo_epi16 (zero, x)), scale));
        _mm_storeu_ps (dest + i + 4, _mm_mul_ps (_mm_cvtepi32_ps (_mm_unpackhi_epi16 (zero, x)), scale));
    }

    // The fewer than eight samples left over, possibly none.
    toFloatsScalar<2> (src + 2 * i, dest + i, numSamples - i);
}

void toFloats32 (const uint8* src, float* dest, int numSamples) noexcept
{
    const auto scale = _mm_set1_ps (leftAlignedScale);
    int i = 0;

    for (; i + 4 <= numSamples; i += 4)
    {
        const auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 4 * i));
        _mm_storeu_ps (dest + i, _mm_mul_ps (_mm_cvtepi32_ps (x), scale));
    }

    toFloatsScalar<4> (src + 4 * i, dest + i, numSamples - i);
}

// As leftAlign24Ssse3, converted to float on the way.
__attribute__ ((target ("ssse3"))) void toFloats24Ssse3 (const uint8* src, float* dest, int numSamples) noexcept
{
    const auto scale = _mm_set1_ps (leftAlignedScale);
    const auto spread = _mm_setr_epi8 (-1, 0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11);
    int i = 0;

    // Same bound as leftAlign24Ssse3: the 16-byte load must not pass the end of the 3n-byte
    // buffer.
    for (; i + 4 + 2 <= numSamples; i += 4)
    {
        const auto x = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (src + 3 * i));
        _mm_storeu_ps (dest + i, _mm_mul_ps (_mm_cvtepi32_ps (_mm_shuffle_epi8 (x, spread)), scale));
    }

    toFloatsScalar<3> (src + 3 * i, dest + i, numSamples - i);
}

void toFloats24 (const uint8* src, float* dest, int numSamples) noexcept
{
    // Without SSSE3 at run time, the scalar loop converts every sample.
    if (hasSsse3())
        toFloats24Ssse3 (src, dest, numSamples);
    else
        toFloatsScalar<3> (src, dest, numSamples);
}
#else
void toFloats16 (const uint8* src, float* dest, int n) noexcept { toFloatsScalar<2> (src, dest, n); }
void toFloats24 (const uint8* src, float* dest, int n) noexcept { toFloatsScalar<3> (src, dest, n); }
void toFloats32 (const uint8* src, float* dest, int n) noexcept { toFloatsScalar<4> (src, dest, n); }
#endif
} // namespace

// bitsPerSample is reduced to whole bytes, so 24 gives 3; a byte count outside 1 to 4 reaches the
// default cases below.
WavSampleConverter::WavSampleConverter (int bitsPerSample, int numFileChannels) noexcept
    : bytesPerSample (bitsPerSample / 8), numChannels (numFileChannels)
{
}

void WavSampleConverter::convert (const void* frames, int* const* dest, int numDest, int destOffset, int numFrames) const noexcept
{
    const auto* src = static_cast<const uint8*> (frames);

    switch (bytesPerSample)
    {
        case 1: convertChannels<1> (src, numChannels, dest, numDest, destOffset, numFrames); break;
        case 2: convertChannels<2> (src, numChannels, dest, numDest, destOffset, numFrames); break;
        case 3: convertChannels<3> (src, numChannels, dest, numDest, destOffset, numFrames); break;
        case 4: convertChannels<4> (src, numChannels, dest, numDest, destOffset, numFrames); break;
        // An unsupported width leaves the destination untouched.
        default: jassertfalse; break;
    }
}

void WavSampleConverter::toFloats (const void* frames, float* dest, int numSamples, bool isFloat) const noexcept
{
    const auto* src = static_cast<const uint8*> (frames);

    // The memcpy below takes the count as size_t, where a negative count would wrap to a huge
    // size; returning here also skips empty calls.
    if (numSamples <= 0)
        return;

    switch (bytesPerSample)
    {
        // 8-bit data has no vector path.
        case 1: toFloatsScalar<1> (src, dest, numSamples); break;
        case 2: toFloats16 (src, dest, numSamples); break;
        case 3: toFloats24 (src, dest, numSamples); break;
        case 4:
            // On a little-endian host the file's float bytes already are native floats. A
            // big-endian host first assembles each value through readSample<4>.
            if (isFloat && ! ByteOrder::isBigEndian())
                std::memcpy (dest, src, sizeof (float) * static_cast<size_t> (numSamples));
            else if (isFloat)
                for (int i = 0; i < numSamples; ++i)
                    dest[i] = bitsToFloat (readSample<4> (src + 4 * i));
            else
                toFloats32 (src, dest, numSamples);
            break;
        default: jassertfalse; break;
    }
}

float WavSampleConverter::toFloat (const void* frame, int channel, bool isFloat) const noexcept
{
    // The frame's address plus channel times sample width: for 24-bit data, channel 1 starts at
    // byte 3.
    const auto* p = static_cast<const uint8*> (frame) + channel * bytesPerSample;

    switch (bytesPerSample)
    {
        case 1: return leftAlignedToFloat (readSample<1> (p));
        case 2: return leftAlignedToFloat (readSample<2> (p));
        case 3: return leftAlignedToFloat (readSample<3> (p));
        case 4: return isFloat ? bitsToFloat (readSample<4> (p)) : leftAlignedToFloat (readSample<4> (p));
        // Unsupported widths give 0.
        default: return 0.0f;
    }
}

Range<float> WavSampleConverter::findMinMax (const void* frames, int channel, int64 numFrames, bool isFloat) const noexcept
{
    // An empty range for no frames, since minMaxOf seeds its result from the first sample.
    if (numFrames <= 0)
        return {};

    const auto* src = static_cast<const uint8*> (frames);

    switch (bytesPerSample)
    {
        case 1: return minMaxOf<1> (src, numChannels, channel, numFrames, isFloat);
        case 2: return minMaxOf<2> (src, numChannels, channel, numFrames, isFloat);
        case 3: return minMaxOf<3> (src, numChannels, channel, numFrames, isFloat);
        case 4: return minMaxOf<4> (src, numChannels, channel, numFrames, isFloat);
        default: return {};
    }
}
} // namespace juce::mod
