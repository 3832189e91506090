#include "audiofiles/WavMetadataChunks.h"

#include <map>

namespace juce::mod
{
bool WavMetadataChunks::decodeChunk (juce::StringPairArray& values, juce::uint32 chunkId,
                                     juce::InputStream& input, juce::int64 chunkSize,
                                     AdtlListChunk::Counters& counters)
{
    using D = WavChunkData;

    switch (chunkId)
    {
        case D::makeId ("bext"):  BextChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("smpl"):  SmplChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("inst"):
        case D::makeId ("INST"):  InstChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("cue "):  CueChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("axml"):  AxmlChunk::addToMetadata (values, input, chunkSize); return true;
        case D::makeId ("acid"):  AcidChunk::addToMetadata (values, input, chunkSize); return true;
        case D::makeId ("Trkn"):  TrknChunk::copyTo (values, input, chunkSize); return true;

        case D::makeId ("LIST"):
        {
            const auto listEnd = input.getPosition() + chunkSize;
            char type[4] = {};

            if (chunkSize < 4 || input.read (type, 4) != 4)
                return true;

            const auto typeId = D::readU32 (reinterpret_cast<const juce::uint8*> (type));

            if (typeId == D::makeId ("INFO") || typeId == D::makeId ("info"))
                InfoListChunk::addToMetadata (values, input, listEnd);
            else if (typeId == D::makeId ("adtl"))
                AdtlListChunk::addToMetadata (values, input, listEnd, counters);

            return true;
        }

        default:
            return false;
    }
}

void WavMetadataChunks::finishDecoding (juce::StringPairArray& values, const AdtlListChunk::Counters& counters)
{
    AdtlListChunk::addCounters (values, counters);
}

void WavMetadataChunks::mergeInto (juce::StringPairArray& destination, const juce::StringPairArray& parsed)
{
    std::map<juce::String, juce::String> pairs;

    for (int i = 0; i < parsed.size(); ++i)
        pairs[parsed.getAllKeys()[i]] = parsed.getAllValues()[i];

    destination.addMap (pairs);
}
} // namespace juce::mod
