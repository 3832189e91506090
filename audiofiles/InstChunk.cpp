#include "audiofiles/InstChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void InstChunk::copyTo (juce::StringPairArray&, const void*, size_t) {}

void InstChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, chunkSize);
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock InstChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
