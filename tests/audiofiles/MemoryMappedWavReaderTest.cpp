/*
 * Builds WAV files in memory with the wav_test_files helpers and checks the program's
 * memory-mapped reader against its stream reader, sample for sample, at five depths and formats.
 * The same cases also cover level scanning, single-frame reads, reads outside the mapped window
 * and reads past the end. A file with an empty data chunk, a missing file and a null stream must
 * each give no mapped reader. A sparse RF64 file of 5 GiB, whose only written frames are its last
 * four, checks 64-bit lengths and offsets through both readers.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavTestFiles.h"

#include <filesystem>

using namespace wav_test_files;
using testing_support::TempFolder;

namespace
{
/** Frames whose samples are a known function of frame and channel, at the given bits. */
juce::MemoryBlock patternData (int frames, int channels, int bits, bool isFloat)
{
    // Bits are 8, 16, 24 or 32, so this is a whole number of bytes, and p moves by it after every
    // sample.
    const auto bytesPerSample = (size_t) bits / 8;
    std::vector<juce::uint8> data ((size_t) frames * (size_t) channels * bytesPerSample);
    auto* p = data.data();

    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch, p += bytesPerSample)
        {
            // Values stay within ±0.9, and each channel is shifted by one radian, so channels
            // differ at every frame.
            const double v = std::sin (0.01 * f + ch) * 0.9;

            if (isFloat)
            {
                const auto x = (float) v;
                // Only reached with 32 bits, so four bytes fill the sample exactly.
                std::memcpy (p, &x, 4);
            }
            else if (bits == 8)
            {
                *p = (juce::uint8) (128 + (int) std::lround (v * 127));
            }
            else
            {
                // Scales to the depth's largest positive value, for 24 bits (1 << 23) - 1 =
                // 8388607, then copies the first bytesPerSample bytes of x in memory as the
                // sample.
                const auto x = (juce::int32) std::llround (v * (double) ((1LL << (bits - 1)) - 1));
                std::memcpy (p, &x, bytesPerSample);
            }
        }

    // The vector is copied into the returned block.
    return { data.data(), data.size() };
}
} // namespace

// The mapped reader reads what the stream reader reads, sample for sample, and scans levels from the same data.
TEST (MemoryMappedWavReader, AgreesWithTheStreamReader)
{
    TempFolder temp;
    struct Case { int bits; bool isFloat; int channels; };

    // Integer depths 8 to 32 and 32-bit float, with one to three channels; three is the most that
    // the levels and sample arrays below can hold.
    for (auto c : { Case { 8, false, 1 }, Case { 16, false, 2 }, Case { 24, false, 3 }, Case { 32, false, 2 }, Case { 32, true, 2 } })
    {
        SCOPED_TRACE (juce::String (c.bits) + (c.isFloat ? " float" : " int"));
        // At 8-bit mono, one byte a frame, 40000 frames still span many 4096-byte pages.
        constexpr int frames = 40000;   // several pages even at one byte a frame
        const auto file = temp["mm.wav"];
        // Format tag 3 marks IEEE float and 1 marks PCM; the junk chunk after the samples means
        // the length must come from the data chunk's size, not from the file's end.
        const auto bytesOfFile = riff ({ chunk ("fmt ", fmtBody (c.isFloat ? 3 : 1, c.channels, 44100, c.bits)),
                                         chunk ("data", patternData (frames, c.channels, c.bits, c.isFloat)),
                                         chunk ("junk", zeros (6)) });
        ASSERT_TRUE (file.replaceWithData (bytesOfFile.getData(), bytesOfFile.getSize()));

        // Every case reuses the same file name; replaceWithData above overwrote the previous
        // case's file.
        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> streamReader (format.createReaderFor (file.createInputStream().release(), true));
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
        ASSERT_NE (streamReader, nullptr);
        ASSERT_NE (mapped, nullptr);
        EXPECT_EQ (mapped->lengthInSamples, frames);
        EXPECT_EQ (mapped->usesFloatingPointData, c.isFloat);

        std::vector<int> probe (10);
        int* probeDest[] = { probe.data() };
        // A mapped reader reads nothing until part of the file has been mapped.
        EXPECT_FALSE (mapped->readSamples (probeDest, 1, 0, 0, 10)) << "nothing mapped yet";

        ASSERT_TRUE (mapped->mapEntireFile());
        juce::AudioBuffer<float> a (c.channels, frames), b (c.channels, frames);
        ASSERT_TRUE (streamReader->read (&a, 0, frames, 0, true, true));
        // Both readers fill float buffers, so the comparison below covers each reader's conversion
        // as well as its decoding.
        ASSERT_TRUE (mapped->read (&b, 0, frames, 0, true, true));

        for (int ch = 0; ch < c.channels; ++ch)
        {
            float lo = 0, hi = 0;
            juce::Range<float> levels[3];
            // Scans frames 100 to 599 of every channel into levels, one range per channel.
            mapped->readMaxLevels (100, 500, levels, c.channels);

            // Exact equality, not a tolerance: both readers must convert identically.
            for (int i = 0; i < frames; ++i)
                ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;

            // Reference minimum and maximum from the stream reader over the same 500 frames.
            auto range = juce::FloatVectorOperations::findMinAndMax (a.getReadPointer (ch, 100), 500);
            lo = range.getStart();
            hi = range.getEnd();
            EXPECT_NEAR (levels[ch].getStart(), lo, 1.0e-6f);
            EXPECT_NEAR (levels[ch].getEnd(), hi, 1.0e-6f);
        }

        float sample[3] = { 9, 9, 9 };
        // Fills one float per channel for frame 1234; the 9s would remain if nothing were written.
        mapped->getSample (1234, sample);

        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_NEAR (sample[ch], a.getSample (ch, 1234), 1.0e-6f);

        // A frame past the end gives 0.
        mapped->getSample (frames + 5, sample);
        EXPECT_EQ (sample[0], 0.0f);

        // A window that does not hold the range: the read fails, the levels are empty.
        ASSERT_TRUE (mapped->mapSectionOfFile ({ 30000, 31000 }));
        // Only frames 30000 to 31000 are mapped, so a read starting at frame 0 fails while one
        // starting at 30000 succeeds.
        EXPECT_FALSE (mapped->readSamples (probeDest, 1, 0, 0, 10));
        EXPECT_TRUE (mapped->readSamples (probeDest, 1, 0, 30000, 10));
        juce::Range<float> levels[3] = { { -1, 1 }, { -1, 1 }, { -1, 1 } };
        // 0 to 1500 lies outside the window, so the preset {-1, 1} ranges must be replaced by
        // empty ranges at zero.
        mapped->readMaxLevels (0, 1500, levels, c.channels);
        EXPECT_TRUE (levels[0].isEmpty() && levels[0].getStart() == 0.0f);
        // Frame 10 is outside the window and reads as 0.
        mapped->getSample (10, sample);
        EXPECT_EQ (sample[0], 0.0f);

        // Past the end: zeros and success.
        std::fill (probe.begin(), probe.end(), 7);
        // Starting exactly at the end, the read succeeds and overwrites every 7 with 0.
        EXPECT_TRUE (mapped->readSamples (probeDest, 1, 0, frames, 10));
        EXPECT_EQ (std::count (probe.begin(), probe.end(), 0), 10);
    }
}

TEST (MemoryMappedWavReader, NoReaderWithoutFrames)
{
    TempFolder temp;
    juce::mod::WavAudioFormat format;
    // A data chunk of zero bytes describes zero frames.
    const auto empty = riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)), chunk ("data", {}) });
    ASSERT_TRUE (temp["empty.wav"].replaceWithData (empty.getData(), empty.getSize()));
    EXPECT_EQ (format.createMemoryMappedReader (temp["empty.wav"]), nullptr);
    EXPECT_EQ (format.createMemoryMappedReader (temp["missing.wav"]), nullptr);
    // A missing file and a null stream give no reader either.
    EXPECT_EQ (format.createMemoryMappedReader ((juce::FileInputStream*) nullptr), nullptr);
}

// Past 4 GiB without using disk: a sparse RF64 file whose last frames hold a pattern.
TEST (WavReader, SparseRf64OfFiveGigabytes)
{
    TempFolder temp;
    const auto file = temp["big.wav"];
    constexpr int bytesPerFrame = 6;
    // 5 × 1073741824 bytes / 6 bytes a frame = 894784853 frames, so dataSize = 5368709118, beyond
    // any 32-bit size.
    constexpr juce::int64 frames = 5LL * 1024 * 1024 * 1024 / bytesPerFrame;
    constexpr juce::int64 dataSize = frames * bytesPerFrame;
    const auto header = rf64 (dataSize, { chunk ("fmt ", fmtBody (1, 2, 48000, 24)) },
                              4 + 36 + 24 + 8 + dataSize);
    juce::MemoryBlock dataHeader;
    appendId (dataHeader, "data");
    // 0xffffffff in the 32-bit size field tells an RF64 reader to take the real size from the ds64
    // chunk.
    appendU32 (dataHeader, 0xffffffffu);

    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        out.write (header.getData(), header.getSize());
        out.write (dataHeader.getData(), dataHeader.getSize());
    }

    const auto dataStart = (juce::int64) (header.getSize() + dataHeader.getSize());
    // Grows the file to its full length without writing the samples; the gap reads back as zeros.
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) (dataStart + dataSize));

    constexpr int tailFrames = 4;
    {
        juce::FileOutputStream out (file);
        // FileOutputStream opens at the end of an existing file, so it is moved to the start of
        // the last four frames.
        ASSERT_TRUE (out.setPosition (dataStart + (frames - tailFrames) * bytesPerFrame));

        for (int f = 0; f < tailFrames; ++f)
            for (int ch = 0; ch < 2; ++ch)
            {
                // Each 24-bit sample is 0x10000 × (f + 1) + ch, stored little-endian in three
                // bytes; f = 0, ch = 1 gives 0x010001.
                const auto v = (juce::uint32) (0x10000 * (f + 1) + ch);
                const juce::uint8 b[] = { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16) };
                out.write (b, 3);
            }
    }

    // The tail writes must land inside the file rather than extend it.
    ASSERT_EQ (file.getSize(), dataStart + dataSize);

    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::mod::WavAudioFormatReader> reader (
        dynamic_cast<juce::mod::WavAudioFormatReader*> (format.createReaderFor (file.createInputStream().release(), true)));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->isRF64);
    EXPECT_EQ (reader->lengthInSamples, frames);
    // The samples start right after the header and the 8-byte data chunk header.
    EXPECT_EQ (reader->dataChunkStart, dataStart);

    std::vector<int> left (tailFrames + 2, -1), right (tailFrames + 2, -1);
    int* dest[] = { left.data(), right.data() };
    // Six frames, from one before the written tail to one past the end.
    ASSERT_TRUE (reader->readSamples (dest, 2, 0, frames - tailFrames - 1, tailFrames + 2));
    // The frame before the tail lies in the unwritten part and reads as 0.
    EXPECT_EQ (left[0], 0);

    for (int f = 0; f < tailFrames; ++f)
    {
        // 24-bit samples come back left-aligned in 32 bits, multiplied by 256; f = 0 on the left
        // gives 0x10000 × 256 = 0x1000000.
        EXPECT_EQ (left[(size_t) f + 1], (0x10000 * (f + 1)) * 256);
        EXPECT_EQ (right[(size_t) f + 1], (0x10000 * (f + 1) + 1) * 256);
    }

    EXPECT_EQ (left[tailFrames + 1], 0) << "beyond the end";

    std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
    ASSERT_NE (mapped, nullptr);
    // Maps only the last 100 frames, whose offsets lie past 4 GiB.
    ASSERT_TRUE (mapped->mapSectionOfFile ({ frames - 100, frames }));
    float sample[2] = {};
    mapped->getSample (frames - 1, sample);
    // The last frame's left sample is 0x10000 × 4 = 262144, and 262144 / 8388608 = 0.03125.
    EXPECT_FLOAT_EQ (sample[0], (float) (0x10000 * tailFrames) / 8388608.0f);
}
