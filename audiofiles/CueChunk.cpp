#include "audiofiles/CueChunk.h"

#include "audiofiles/WavChunkData.h"

#include <map>

namespace juce::mod
{
namespace
{
    constexpr size_t countSize = 4;
    constexpr size_t recordSize = 24;
    constexpr juce::int64 dataChunkId = WavChunkData::makeId ("data");

    constexpr const char* recordFields[] = { "Identifier", "Order", "ChunkID", "ChunkStart", "BlockStart", "Offset" };

    juce::String cueKey (int index, const char* field)
    {
        return "Cue" + juce::String (index) + field;
    }
}

void CueChunk::copyTo (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    juce::HeapBlock<juce::uint8> buffer (juce::jmax (numBytes + 1, countSize + recordSize), true);

    if (numBytes > 0)
        std::memcpy (buffer.get(), data, numBytes);

    const auto* b = buffer.get();
    std::map<juce::String, juce::String> found;

    const auto countField = WavChunkData::readU32 (b);
    found["NumCuePoints"] = juce::String (countField);

    const auto count = (int) countField;

    // Only records whose bytes are present: the count may claim anything.
    for (int i = 0; i < count && i < maxCuePoints && countSize + recordSize * (size_t) (i + 1) <= numBytes; ++i)
    {
        const auto* record = b + countSize + recordSize * (size_t) i;

        for (size_t f = 0; f < std::size (recordFields); ++f)
            found[cueKey (i, recordFields[f])] = juce::String (WavChunkData::readU32 (record + 4 * f));
    }

    values.addMap (found);
}

void CueChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto maxUseful = (juce::int64) (countSize + recordSize * (size_t) maxCuePoints);
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, maxUseful));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock CueChunk::createFrom (const juce::StringPairArray& values)
{
    const WavChunkData::Lookup keys (values);

    // The count may come from a file that declared up to 4294967295 points; records beyond the cap
    // would only repeat the defaults.
    const auto count = juce::jmin (maxCuePoints, WavChunkData::parseCount (keys.get ("NumCuePoints")));

    if (count < 1)
        return {};

    juce::MemoryBlock block (countSize + recordSize * (size_t) count, true);
    auto* b = static_cast<juce::uint8*> (block.getData());
    WavChunkData::writeU32 (b, (juce::uint32) count);

    juce::int64 runningOrder = 0;

    for (int i = 0; i < count; ++i)
    {
        auto* record = b + countSize + recordSize * (size_t) i;
        const auto order = keys.getInteger (cueKey (i, "Order"), runningOrder);

        WavChunkData::writeU32 (record + 0, (juce::uint32) keys.getInteger (cueKey (i, "Identifier"), 0));
        WavChunkData::writeU32 (record + 4, (juce::uint32) order);
        WavChunkData::writeU32 (record + 8, (juce::uint32) keys.getInteger (cueKey (i, "ChunkID"), dataChunkId));
        WavChunkData::writeU32 (record + 12, (juce::uint32) keys.getInteger (cueKey (i, "ChunkStart"), 0));
        WavChunkData::writeU32 (record + 16, (juce::uint32) keys.getInteger (cueKey (i, "BlockStart"), 0));
        WavChunkData::writeU32 (record + 20, (juce::uint32) keys.getInteger (cueKey (i, "Offset"), 0));

        const auto next = juce::jmax (runningOrder, order);
        runningOrder = next == std::numeric_limits<juce::int64>::max() ? next : next + 1;
    }

    return block;
}
} // namespace juce::mod
