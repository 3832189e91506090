/*
 * Converts the seven signed bytes of the instrument chunk to and from keys, in the order of the
 * fields table. Reading treats missing bytes as zero; writing needs LowNote and HighNote and fills
 * the other absent keys from the table's defaults.
 */
#include "audiofiles/InstChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
namespace
{
    struct Field
    {
        const char* key;
        juce::int64 defaultValue;
    };

    constexpr Field fields[] = {
        { "MidiUnityNote", 60 }, { "Detune", 0 }, { "Gain", 0 }, { "LowNote", 0 },
        { "HighNote", 127 }, { "LowVelocity", 1 }, { "HighVelocity", 127 }
    };

    constexpr size_t numFields = std::size (fields);
}

void InstChunk::copyTo (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    // Signed, so a byte 0xF4 is stored as "-12".
    juce::int8 b[numFields] = {};

    if (numBytes > 0)
        std::memcpy (b, data, juce::jmin (numBytes, numFields));

    for (size_t f = 0; f < numFields; ++f)
        values.set (fields[f].key, juce::String ((int) b[f]));
}

void InstChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, (juce::int64) numFields));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock InstChunk::createFrom (const WavChunkData::Lookup& keys)
{

    if (! keys.contains ("LowNote") || ! keys.contains ("HighNote"))
        return {};

    // numFields + 1 = 8 bytes; the eighth stays zero as the pad byte.
    juce::MemoryBlock block (numFields + 1, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    for (size_t f = 0; f < numFields; ++f)
        b[f] = (juce::uint8) keys.getInteger (fields[f].key, fields[f].defaultValue);

    return block;
}
} // namespace juce::mod
