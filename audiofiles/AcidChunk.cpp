/*
 * Converts the 24-byte ACID chunk to and from "acid ..." metadata keys. Reading copies the chunk
 * into a zeroed fixed-size buffer and decodes flag bits, root note, beats, meter and tempo at
 * fixed offsets. The stream overload reads at most 24 bytes and hands them to the buffer overload.
 * Writing builds the same layout from a lookup and leaves bytes 6 to 11 zero.
 */
#include "audiofiles/AcidChunk.h"

#include "audiofiles/WavChunkData.h"

#include <locale>
#include <sstream>

namespace juce::mod
{
namespace
{
    constexpr size_t chunkSize = 24;

    struct Flag
    {
        juce::uint32 bit;
        const char* key;
    };

    constexpr Flag flags[] = {
        { 0x01, "acid one shot" }, { 0x02, "acid root set" }, { 0x04, "acid stretch" },
        { 0x08, "acid disk based" }, { 0x10, "acidizer flag" }
    };

    constexpr juce::uint32 rootSetBit = 0x02;

    juce::String formatTempo (float tempo)
    {
        // Six significant digits, shortest form, independent of the user's locale.
        std::ostringstream stream;
        stream.imbue (std::locale::classic());
        stream << tempo;
        return juce::String (stream.str());
    }
}

void AcidChunk::addToMetadata (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    // Zero-filled so that a chunk shorter than 24 bytes reads its missing fields as zero. With
    // numBytes of 0, every flag is "0" and the tempo is "0".
    juce::uint8 b[chunkSize] = {};

    if (numBytes > 0)
        std::memcpy (b, data, juce::jmin (numBytes, chunkSize));

    const auto flagBits = WavChunkData::readU32 (b);

    // Every flag key is written, as "1" or "0", so the map shows each bit of the chunk.
    for (const auto& flag : flags)
        values.set (flag.key, (flagBits & flag.bit) != 0 ? "1" : "0");

    if ((flagBits & rootSetBit) != 0)
        values.set ("acid root note", juce::String (WavChunkData::readU16 (b + 4)));

    values.set ("acid beats", juce::String (WavChunkData::readU32 (b + 12)));
    values.set ("acid denominator", juce::String (WavChunkData::readU16 (b + 16)));
    values.set ("acid numerator", juce::String (WavChunkData::readU16 (b + 18)));

    // The four bytes at offset 20 hold a float's bit pattern. They are copied rather than
    // converted, so the value keeps its exact bits.
    float tempo;
    const auto tempoBits = WavChunkData::readU32 (b + 20);
    std::memcpy (&tempo, &tempoBits, sizeof (tempo));
    values.set ("acid tempo", formatTempo (tempo));
}

void AcidChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 size)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (size, (juce::int64) chunkSize));
    addToMetadata (values, block.getData(), block.getSize());
}

juce::MemoryBlock AcidChunk::createFrom (const WavChunkData::Lookup& keys)
{
    juce::uint32 flagBits = 0;

    for (const auto& flag : flags)
        if (keys.getInteger (flag.key, 0) != 0)
            flagBits |= flag.bit;

    // The root note is kept only when "acid root set" is non-zero. That is the same key that sets
    // bit 0x02 above, so a root note without the flag is written as 0.
    const auto rootNote = keys.getInteger ("acid root set", 0) != 0 ? (juce::uint16) keys.getInteger ("acid root note", 0)
                                                                    : (juce::uint16) 0;
    const auto beats = (juce::uint32) keys.getInteger ("acid beats", 0);
    const auto denominator = (juce::uint16) keys.getInteger ("acid denominator", 0);
    const auto numerator = (juce::uint16) keys.getInteger ("acid numerator", 0);
    const auto* tempoText = keys.find ("acid tempo");
    const auto tempo = tempoText != nullptr ? (float) tempoText->getDoubleValue() : 0.0f;

    // Tempo alone does not make a chunk: a map with only "acid tempo" returns an empty block.
    if (flagBits == 0 && rootNote == 0 && beats == 0 && denominator == 0 && numerator == 0)
        return {};

    juce::MemoryBlock block (chunkSize, true);
    auto* b = static_cast<juce::uint8*> (block.getData());
    WavChunkData::writeU32 (b, flagBits);
    WavChunkData::writeU16 (b + 4, rootNote);
    WavChunkData::writeU32 (b + 12, beats);
    WavChunkData::writeU16 (b + 16, denominator);
    WavChunkData::writeU16 (b + 18, numerator);

    juce::uint32 tempoBits;
    std::memcpy (&tempoBits, &tempo, sizeof (tempo));
    WavChunkData::writeU32 (b + 20, tempoBits);
    return block;
}
} // namespace juce::mod
