#include "audiofiles/AxmlChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void AxmlChunk::addToMetadata (juce::StringPairArray&, const juce::String&) {}

void AxmlChunk::addToMetadata (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    addToMetadata (values, WavChunkData::readText (data, numBytes));
}

void AxmlChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, chunkSize);
    addToMetadata (values, block.getData(), block.getSize());
}

juce::MemoryBlock AxmlChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
