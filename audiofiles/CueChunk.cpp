/*
 * Converts the WAV "cue " chunk between its bytes and the NumCuePoints and Cue<i> keys: a 4-byte
 * count followed by 24-byte records of six 32-bit fields. The stream overload reads only as many
 * bytes as maxCuePoints records need and hands them to the byte overload. createFrom rebuilds a
 * block from the keys, and gives records without keys default values whose Order carries on from
 * the records before them.
 */
#include "audiofiles/CueChunk.h"

#include "audiofiles/WavChunkData.h"

#include <cstring>
#include <limits>

namespace juce::mod
{
namespace
{
    constexpr size_t countSize = 4;
    constexpr size_t recordSize = 24;
    constexpr juce::int64 dataChunkId = WavChunkData::makeId ("data");

    constexpr const char* recordFields[] = { "Identifier", "Order", "ChunkID", "ChunkStart", "BlockStart", "Offset" };
    constexpr size_t orderField = 1;
    constexpr size_t chunkIdField = 2;
}

void CueChunk::copyTo (WavChunkData::ParseMap& values, const void* data, size_t numBytes)
{
    // The buffer is zero-filled and holds at least one count and one record, so reading the count
    // stays in bounds even for 0 or 2 bytes; e.g. numBytes 2 gives a 28-byte buffer whose count
    // has two zero top bytes.
    juce::HeapBlock<juce::uint8> buffer (juce::jmax (numBytes + 1, countSize + recordSize), true);

    if (numBytes > 0)
        std::memcpy (buffer.get(), data, numBytes);

    const auto* b = buffer.get();
    const auto countField = WavChunkData::readU32 (b);
    values.set ("NumCuePoints", juce::String (countField));

    const auto count = (int) countField;

    // Only records whose bytes are present: the count may claim anything.
    for (int i = 0; i < count && i < maxCuePoints && countSize + recordSize * (size_t) (i + 1) <= numBytes; ++i)
    {
        // A record is decoded only when all 24 of its bytes are present: with numBytes 52, records
        // 0 (needs 28) and 1 (needs 52) are read, and record 2 (needs 76) stops the loop.
        const auto* record = b + countSize + recordSize * (size_t) i;

        for (size_t f = 0; f < std::size (recordFields); ++f)
            values.set (WavChunkData::recordKey ("Cue", i, recordFields[f]), juce::String (WavChunkData::readU32 (record + 4 * f)));
    }
}

void CueChunk::copyTo (WavChunkData::ParseMap& values, juce::InputStream& input, juce::int64 chunkSize)
{
    // 4 + 24 * 65536 = 1572868 bytes; a larger chunk is read only that far, and the caller's seek
    // skips the rest.
    const auto maxUseful = (juce::int64) (countSize + recordSize * (size_t) maxCuePoints);
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, maxUseful));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock CueChunk::createFrom (const WavChunkData::Lookup& keys)
{

    // The count may come from a file that declared up to 4294967295 points; records beyond the cap
    // would only repeat the defaults.
    const auto count = juce::jmin (maxCuePoints, WavChunkData::parseCount (keys.get ("NumCuePoints")));

    // A count below 1 means no chunk is written.
    if (count < 1)
        return {};

    // Zero-filled, so every field that is not written below stays 0.
    juce::MemoryBlock block (countSize + recordSize * (size_t) count, true);
    auto* b = static_cast<juce::uint8*> (block.getData());
    WavChunkData::writeU32 (b, (juce::uint32) count);

    const WavChunkData::RecordKeys records (keys, "Cue", recordFields, count);
    // Only rows that RecordKeys reports keys for are read from the map; the rows after them all
    // take the defaults in the second loop.
    const auto numWithKeys = juce::jmin (count, records.getNumRowsWithKeys());
    constexpr auto maxOrder = std::numeric_limits<juce::int64>::max();
    juce::int64 runningOrder = 0;

    for (int i = 0; i < numWithKeys; ++i)
    {
        auto* record = b + countSize + recordSize * (size_t) i;
        // A missing Order takes the running order, a missing ChunkID takes the "data" id, and the
        // other fields default to 0.
        const auto order = records.getInteger (i, orderField, runningOrder);

        for (size_t f = 0; f < std::size (recordFields); ++f)
            WavChunkData::writeU32 (record + 4 * f, (juce::uint32) (f == orderField ? order
                                                                     : records.getInteger (i, f, f == chunkIdField ? dataChunkId : 0)));

        // The next default is one past the largest order seen so far, held at the int64 maximum;
        // e.g. orders 5 then 3 make the next default 6.
        const auto next = juce::jmax (runningOrder, order);
        runningOrder = next == maxOrder ? next : next + 1;
    }

    // The rest take the defaults: the running order and the data chunk, zeros elsewhere (a count
    // from a file may ask for tens of thousands of them).
    juce::uint8 defaults[recordSize] = {};
    // The template is built once; only its Order field changes from record to record.
    WavChunkData::writeU32 (defaults + 4 * chunkIdField, (juce::uint32) dataChunkId);

    for (int i = numWithKeys; i < count; ++i)
    {
        WavChunkData::writeU32 (defaults + 4 * orderField, (juce::uint32) runningOrder);
        std::memcpy (b + countSize + recordSize * (size_t) i, defaults, recordSize);
        runningOrder = runningOrder == maxOrder ? runningOrder : runningOrder + 1;
    }

    return block;
}
} // namespace juce::mod
