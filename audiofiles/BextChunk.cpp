#include "audiofiles/BextChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
namespace
{
    constexpr size_t descriptionOffset = 0, descriptionSize = 256;
    constexpr size_t originatorOffset = 256, originatorSize = 32;
    constexpr size_t originatorRefOffset = 288, originatorRefSize = 32;
    constexpr size_t dateOffset = 320, dateSize = 10;
    constexpr size_t timeOffset = 330, timeSize = 8;
    constexpr size_t timeRefLowOffset = 338, timeRefHighOffset = 342;
    constexpr size_t codingHistoryOffset = 602;
    constexpr size_t minimumSize = 603;
}

void BextChunk::copyTo (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    // A zeroed copy: the fields of a short chunk read as empty text and a zero time reference.
    juce::HeapBlock<juce::uint8> buffer (juce::jmax (numBytes + 1, minimumSize), true);

    if (numBytes > 0)
        std::memcpy (buffer.get(), data, numBytes);

    const auto* b = buffer.get();
    values.set ("bwav description", WavChunkData::readText (b + descriptionOffset, descriptionSize));
    values.set ("bwav originator", WavChunkData::readText (b + originatorOffset, originatorSize));
    values.set ("bwav originator ref", WavChunkData::readText (b + originatorRefOffset, originatorRefSize));
    values.set ("bwav origination date", WavChunkData::readText (b + dateOffset, dateSize));
    values.set ("bwav origination time", WavChunkData::readText (b + timeOffset, timeSize));

    const auto timeReference = (juce::int64) ((juce::uint64) WavChunkData::readU32 (b + timeRefLowOffset)
                                              | ((juce::uint64) WavChunkData::readU32 (b + timeRefHighOffset) << 32));
    values.set ("bwav time reference", juce::String (timeReference));

    values.set ("bwav coding history",
                numBytes > codingHistoryOffset ? WavChunkData::readText (b + codingHistoryOffset, numBytes - codingHistoryOffset)
                                               : juce::String());
}

void BextChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, WavChunkData::maxTextBytes));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock BextChunk::createFrom (const juce::StringPairArray& values)
{
    const WavChunkData::Lookup keys (values);
    const auto description = keys.get ("bwav description");
    const auto originator = keys.get ("bwav originator");
    const auto originatorRef = keys.get ("bwav originator ref");
    const auto date = keys.get ("bwav origination date");
    const auto time = keys.get ("bwav origination time");
    const auto history = keys.get ("bwav coding history");
    const auto timeReference = keys.getInteger ("bwav time reference", 0);

    if (description.isEmpty() && originator.isEmpty() && date.isEmpty() && time.isEmpty()
         && history.isEmpty() && timeReference == 0)
        return {};

    const auto historyBytes = history.getNumBytesAsUTF8();
    const auto size = (minimumSize + historyBytes + 3) & ~(size_t) 3;
    juce::MemoryBlock block (size, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    WavChunkData::writeTextField (b + descriptionOffset, descriptionSize, description);
    WavChunkData::writeTextField (b + originatorOffset, originatorSize, originator);
    WavChunkData::writeTextField (b + originatorRefOffset, originatorRefSize, originatorRef);
    WavChunkData::writeTextField (b + dateOffset, dateSize, date);
    WavChunkData::writeTextField (b + timeOffset, timeSize, time);
    WavChunkData::writeU32 (b + timeRefLowOffset, (juce::uint32) (juce::uint64) timeReference);
    WavChunkData::writeU32 (b + timeRefHighOffset, (juce::uint32) ((juce::uint64) timeReference >> 32));

    if (historyBytes > 0)
        std::memcpy (b + codingHistoryOffset, history.toRawUTF8(), historyBytes);

    return block;
}
} // namespace juce::mod
