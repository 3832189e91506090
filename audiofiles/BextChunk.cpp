#include "audiofiles/BextChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void BextChunk::copyTo (juce::StringPairArray&, const void*, size_t) {}

void BextChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, chunkSize);
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock BextChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
