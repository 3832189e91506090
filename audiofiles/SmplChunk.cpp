/*
 * Converts a WAV sampler chunk to and from string keys: the nine 32-bit header fields under fixed
 * keys, and each loop record's six fields under numbered Loop keys. Parsing reads into a
 * zero-padded copy, so a short chunk reads as zeros, and it decodes only loop records that are
 * fully present, up to a cap. Writing builds a chunk only when the keys show sampler data, taking
 * the loop count from NumSampleLoops and each field from its key or a default.
 */
#include "audiofiles/SmplChunk.h"

#include "audiofiles/CueChunk.h"
#include "audiofiles/WavChunkData.h"

#include <cstring>


namespace juce::mod
{
namespace
{
    // The header is nine fields of four bytes, and the loop count is the eighth field, at byte 28.
    constexpr size_t headerSize = 36;
    // Each loop record is six fields of four bytes.
    constexpr size_t loopSize = 24;
    constexpr size_t numLoopsOffset = 28;

    struct Field
    {
        const char* key;
        juce::int64 defaultValue;
    };

    // The order matches the byte layout, with field f at byte 4 * f; the defaults apply only when
    // writing, so a missing MidiUnityNote is written as 60.
    constexpr Field headerFields[] = {
        { "Manufacturer", 0 }, { "Product", 0 }, { "SamplePeriod", 0 }, { "MidiUnityNote", 60 },
        { "MidiPitchFraction", 0 }, { "SmpteFormat", 0 }, { "SmpteOffset", 0 }, { "NumSampleLoops", 0 },
        { "SamplerData", 0 }
    };

    constexpr const char* loopFields[] = { "Identifier", "Type", "Start", "End", "Fraction", "PlayCount" };

    // Far beyond what any sampler writes; bounds the keys a lying chunk can produce.
    constexpr int maxLoopsDecoded = CueChunk::maxCuePoints;
}

void SmplChunk::copyTo (WavChunkData::ParseMap& values, const void* data, size_t numBytes)
{
    // The buffer is at least one byte longer than the data and at least one header plus one loop
    // long, all zeroed, so every header field can be read; for example, a 10-byte chunk gives 60
    // zeroed bytes with the first 10 copied in.
    juce::HeapBlock<juce::uint8> buffer (juce::jmax (numBytes + 1, headerSize + loopSize), true);

    if (numBytes > 0)
        std::memcpy (buffer.get(), data, numBytes);

    const auto* b = buffer.get();
    for (size_t f = 0; f < std::size (headerFields); ++f)
        values.set (headerFields[f].key, juce::String (WavChunkData::readU32 (b + 4 * f)));

    const auto numLoops = (int) WavChunkData::readU32 (b + numLoopsOffset);

    // Only records whose bytes are present: the count may claim anything.
    for (int i = 0; i < numLoops && i < maxLoopsDecoded && headerSize + loopSize * (size_t) (i + 1) <= numBytes; ++i)
    {
        const auto* record = b + headerSize + loopSize * (size_t) i;

        for (size_t f = 0; f < std::size (loopFields); ++f)
            values.set (WavChunkData::recordKey ("Loop", i, loopFields[f]), juce::String (WavChunkData::readU32 (record + 4 * f)));
    }
}

void SmplChunk::copyTo (WavChunkData::ParseMap& values, juce::InputStream& input, juce::int64 chunkSize)
{
    // Only bytes that can be decoded are read, so a huge size field does not cause a huge
    // allocation.
    const auto maxUseful = (juce::int64) (headerSize + loopSize * (size_t) maxLoopsDecoded);
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, maxUseful));
    copyTo (values, block.getData(), block.getSize());
}

// Any header field other than the unity note, or any Loop key, means sampler data; a unity note
// alone counts only when a LowNote and HighNote pair is not also present.
bool SmplChunk::hasSamplerKeys (const WavChunkData::Lookup& keys)
{
    // The unity note alone may come from an "inst" chunk, which writes its own.
    for (const auto& field : headerFields)
        if (std::strcmp (field.key, "MidiUnityNote") != 0 && keys.contains (field.key))
            return true;

    if (! keys.getNumberedKeys ("Loop").empty())
        return true;

    return keys.contains ("MidiUnityNote") && ! (keys.contains ("LowNote") && keys.contains ("HighNote"));
}

juce::MemoryBlock SmplChunk::createFrom (const WavChunkData::Lookup& keys)
{
    // A recording without a sampler chunk gains none.
    if (! hasSamplerKeys (keys))
        return {};

    // A negative count (from edited keys or a count field of 2^31 and above) means no loops.
    const auto numLoops = juce::jlimit (0, maxLoopsWritten, WavChunkData::parseCount (keys.get ("NumSampleLoops")));

    // The block is zero-filled, so any space the writes below leave untouched stays 0.
    juce::MemoryBlock block (headerSize + loopSize * (size_t) numLoops, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    for (size_t f = 0; f < std::size (headerFields); ++f)
        WavChunkData::writeU32 (b + 4 * f, (juce::uint32) keys.getInteger (headerFields[f].key, headerFields[f].defaultValue));

    WavChunkData::writeU32 (b + numLoopsOffset, (juce::uint32) numLoops);

    // Looks up each loop's keys for the numLoops records being written; a field missing there is
    // written as 0.
    const WavChunkData::RecordKeys loops (keys, "Loop", loopFields, numLoops);

    for (int i = 0; i < numLoops; ++i)
    {
        auto* record = b + headerSize + loopSize * (size_t) i;

        for (size_t f = 0; f < std::size (loopFields); ++f)
            WavChunkData::writeU32 (record + 4 * f, (juce::uint32) loops.getInteger (i, f, 0));
    }

    return block;
}
} // namespace juce::mod
