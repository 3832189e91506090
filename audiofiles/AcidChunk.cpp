#include "audiofiles/AcidChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void AcidChunk::addToMetadata (juce::StringPairArray&, const void*, size_t) {}

void AcidChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, chunkSize);
    addToMetadata (values, block.getData(), block.getSize());
}

juce::MemoryBlock AcidChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
