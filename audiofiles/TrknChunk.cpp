/*
 * Moves one text value between the chunk and the metadata map, under the key "tracktion loop
 * info", in both directions.
 */
#include "audiofiles/TrknChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void TrknChunk::copyTo (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    values.set ("tracktion loop info", WavChunkData::readText (data, numBytes));
}

void TrknChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    // The read is capped at maxTextBytes, so a chunk that declares a huge size cannot grow the
    // block past it.
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, WavChunkData::maxTextBytes));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock TrknChunk::createFrom (const WavChunkData::Lookup& keys)
{
    return WavChunkData::zeroEndedText (keys.get ("tracktion loop info"));
}
} // namespace juce::mod
