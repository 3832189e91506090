#include "audiofiles/CueChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void CueChunk::copyTo (juce::StringPairArray&, const void*, size_t) {}

void CueChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, chunkSize);
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock CueChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
