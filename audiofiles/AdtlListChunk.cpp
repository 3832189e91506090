#include "audiofiles/AdtlListChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
void AdtlListChunk::addToMetadata (juce::StringPairArray&, juce::InputStream&, juce::int64, Counters&) {}

void AdtlListChunk::addCounters (juce::StringPairArray&, const Counters&) {}

juce::MemoryBlock AdtlListChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
