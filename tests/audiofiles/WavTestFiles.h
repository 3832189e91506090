#pragma once

#include "audiofiles/WavAudioFormat.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <initializer_list>
#include <vector>

/** Builds WAV files byte by byte, for inputs that no other program writes (lying sizes, odd formats). */
namespace wav_test_files
{
inline void appendU16 (juce::MemoryBlock& b, juce::uint32 v) { juce::uint16 x = juce::ByteOrder::swapIfBigEndian ((juce::uint16) v); b.append (&x, 2); }
inline void appendU32 (juce::MemoryBlock& b, juce::uint32 v) { juce::uint32 x = juce::ByteOrder::swapIfBigEndian (v); b.append (&x, 4); }
inline void appendU64 (juce::MemoryBlock& b, juce::uint64 v) { juce::uint64 x = juce::ByteOrder::swapIfBigEndian (v); b.append (&x, 8); }
inline void appendId (juce::MemoryBlock& b, const char* id) { b.append (id, 4); }

/** A chunk: id, size (the body's, or the given declared size), body and a pad byte for odd bodies. */
inline juce::MemoryBlock chunk (const char* id, const juce::MemoryBlock& body, juce::int64 declaredSize = -1)
{
    juce::MemoryBlock b;
    appendId (b, id);
    appendU32 (b, (juce::uint32) (declaredSize >= 0 ? declaredSize : (juce::int64) body.getSize()));
    b.append (body.getData(), body.getSize());

    if ((body.getSize() & 1) != 0)
        b.append ("\0", 1);

    return b;
}

inline juce::MemoryBlock fmtBody (int tag, int channels, juce::uint32 rate, int bits,
                                  juce::int64 bytesPerSecond = -1, int blockAlign = -1)
{
    juce::MemoryBlock b;
    const auto frame = channels * bits / 8;
    appendU16 (b, (juce::uint32) tag);
    appendU16 (b, (juce::uint32) channels);
    appendU32 (b, rate);
    appendU32 (b, (juce::uint32) (bytesPerSecond >= 0 ? bytesPerSecond : (juce::int64) rate * frame));
    appendU16 (b, (juce::uint32) (blockAlign >= 0 ? blockAlign : frame));
    appendU16 (b, (juce::uint32) bits);
    return b;
}

enum class SubFormat { pcm, ieeeFloat, ambisonicPcm, other };

inline juce::MemoryBlock extensibleFmtBody (int channels, juce::uint32 rate, int bits, juce::uint32 mask, SubFormat sub)
{
    auto b = fmtBody (0xfffe, channels, rate, bits);
    appendU16 (b, 22);
    appendU16 (b, (juce::uint32) bits);
    appendU32 (b, mask);
    const juce::uint8 waveTail[] = { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    const juce::uint8 ambiTail[] = { 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 };

    switch (sub)
    {
        case SubFormat::pcm:          appendU32 (b, 1); appendU16 (b, 0); appendU16 (b, 0x10); b.append (waveTail, 8); break;
        case SubFormat::ieeeFloat:    appendU32 (b, 3); appendU16 (b, 0); appendU16 (b, 0x10); b.append (waveTail, 8); break;
        case SubFormat::ambisonicPcm: appendU32 (b, 1); appendU16 (b, 0x0721); appendU16 (b, 0x11d3); b.append (ambiTail, 8); break;
        case SubFormat::other:        appendU32 (b, 2); appendU16 (b, 0); appendU16 (b, 0x10); b.append (waveTail, 8); break;
    }

    return b;
}

/** "RIFF", the size of everything after the size field (or the given one), "WAVE" and the chunks. */
inline juce::MemoryBlock riff (std::initializer_list<juce::MemoryBlock> chunks, juce::int64 declaredSize = -1)
{
    juce::MemoryBlock body;
    appendId (body, "WAVE");

    for (auto& c : chunks)
        body.append (c.getData(), c.getSize());

    juce::MemoryBlock b;
    appendId (b, "RIFF");
    appendU32 (b, (juce::uint32) (declaredSize >= 0 ? declaredSize : (juce::int64) body.getSize()));
    b.append (body.getData(), body.getSize());
    return b;
}

/** An RF64 file whose "ds64" gives the RIFF and data sizes (the RIFF size defaults to the real one). */
inline juce::MemoryBlock rf64 (juce::int64 dataSize, std::initializer_list<juce::MemoryBlock> chunks,
                               juce::int64 riffSize = -1 /* the real one */, juce::uint32 ds64Size = 28)
{
    juce::MemoryBlock rest;

    for (auto& c : chunks)
        rest.append (c.getData(), c.getSize());

    const auto realRiffSize = (juce::int64) (4 + 8 + ds64Size + rest.getSize());
    juce::MemoryBlock ds64;
    appendU64 (ds64, (juce::uint64) (riffSize != -1 ? riffSize : realRiffSize));
    appendU64 (ds64, (juce::uint64) dataSize);
    appendU64 (ds64, 0);
    appendU32 (ds64, 0);

    while (ds64.getSize() < ds64Size)
        ds64.append ("\0", 1);

    ds64.setSize (ds64Size);

    juce::MemoryBlock b;
    appendId (b, "RF64");
    appendU32 (b, 0xffffffffu);
    appendId (b, "WAVE");
    appendId (b, "ds64");
    appendU32 (b, ds64Size);
    b.append (ds64.getData(), ds64.getSize());
    b.append (rest.getData(), rest.getSize());
    return b;
}

inline juce::MemoryBlock bytes (std::initializer_list<int> values)
{
    juce::MemoryBlock b;

    for (auto v : values)
    {
        const auto c = (juce::uint8) v;
        b.append (&c, 1);
    }

    return b;
}

inline juce::MemoryBlock zeros (size_t n)
{
    juce::MemoryBlock b (n, true);
    return b;
}

/** Runs a reference program that must succeed (ffmpeg, sox, sndfile-*). */
inline ::testing::AssertionResult run (const juce::StringArray& args)
{
    const auto result = testing_support::runProgram (args);

    if (result.started && result.exitCode == 0)
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << args.joinIntoString (" ") << " failed: " << result.output;
}

/** Interleaved 32-bit floats written by a reference program to its standard output. */
inline std::vector<float> floatsFromProgram (const juce::StringArray& args)
{
    bool ok = false;
    const auto block = testing_support::runProgramForStdout (args, &ok);
    std::vector<float> values (block.getSize() / sizeof (float));

    if (ok)
        std::memcpy (values.data(), block.getData(), values.size() * sizeof (float));
    else
        values.clear();

    return values;
}

/** A reader over the file through the program's own WAV format, or null. */
inline std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::mod::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}
} // namespace wav_test_files
