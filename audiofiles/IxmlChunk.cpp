#include "audiofiles/IxmlChunk.h"

namespace juce::mod
{
namespace
{
    constexpr const char* key = "iXML";
}

void IxmlChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, WavChunkData::maxTextBytes));
    values.set (key, WavChunkData::readText (block.getData(), block.getSize()));
}

juce::MemoryBlock IxmlChunk::createFrom (const WavChunkData::Lookup& keys)
{
    return WavChunkData::zeroEndedText (keys.get (key));
}
} // namespace juce::mod
