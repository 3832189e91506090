/*
 * Dispatches each chunk of the reader's chunk walk to the decoder for its id, and adds the adtl
 * counters once the walk ends. Decoders that yield only a few keys fill a case-sensitive scratch
 * array, which is then copied into the parse map in its own order. The smpl and cue decoders and
 * the adtl list decoder write straight into the parse map. The counters are shared by every adtl
 * list of the file, so finishDecoding belongs after the last decodeChunk.
 */
#include "audiofiles/WavMetadataChunks.h"


namespace juce::mod
{
namespace
{
    // The decoders of chunks with a handful of keys fill a small array of their own.
    template <typename Decode>
    bool decodeFew (WavChunkData::ParseMap& values, Decode&& decode)
    {
        // false makes the scratch array case-sensitive, matching the exact-case parse map, so keys
        // that differ only by case stay apart.
        juce::StringPairArray few (false);
        decode (few);
        values.setAll (few);
        // Always true, so each case can return this as "chunk recognised".
        return true;
    }
}

bool WavMetadataChunks::decodeChunk (WavChunkData::ParseMap& values, juce::uint32 chunkId,
                                     juce::InputStream& input, juce::int64 chunkSize,
                                     AdtlListChunk::Counters& counters)
{
    using D = WavChunkData;
    using Few = juce::StringPairArray;

    switch (chunkId)
    {
        case D::makeId ("bext"):  return decodeFew (values, [&] (Few& few) { BextChunk::copyTo (few, input, chunkSize); });
        case D::makeId ("smpl"):  SmplChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("inst"):
        case D::makeId ("INST"):  return decodeFew (values, [&] (Few& few) { InstChunk::copyTo (few, input, chunkSize); });
        case D::makeId ("cue "):  CueChunk::copyTo (values, input, chunkSize); return true;
        case D::makeId ("axml"):  return decodeFew (values, [&] (Few& few) { AxmlChunk::addToMetadata (few, input, chunkSize); });
        case D::makeId ("acid"):  return decodeFew (values, [&] (Few& few) { AcidChunk::addToMetadata (few, input, chunkSize); });
        case D::makeId ("Trkn"):  return decodeFew (values, [&] (Few& few) { TrknChunk::copyTo (few, input, chunkSize); });
        case D::makeId ("iXML"):  return decodeFew (values, [&] (Few& few) { IxmlChunk::copyTo (few, input, chunkSize); });

        case D::makeId ("LIST"):
        {
            // Taken before the type is read, so the end includes the four type bytes: a LIST of
            // size 100 ends 100 bytes after the type's first byte, and the list decoders stop
            // there.
            const auto listEnd = input.getPosition() + chunkSize;
            char type[4] = {};

            // A LIST too short to hold its type, or a stream that ends early, still counts as
            // recognised: nothing is added and the caller seeks past it.
            if (chunkSize < 4 || input.read (type, 4) != 4)
                return true;

            const auto typeId = D::readU32 (reinterpret_cast<const juce::uint8*> (type));

            // Other list types are left unread but are still reported as handled.
            if (typeId == D::makeId ("INFO") || typeId == D::makeId ("info"))
                decodeFew (values, [&] (Few& few) { InfoListChunk::addToMetadata (few, input, listEnd); });
            else if (typeId == D::makeId ("adtl"))
                AdtlListChunk::addToMetadata (values, input, listEnd, counters);

            return true;
        }

        default:
            // An unknown id reads nothing, so the stream stays where the caller put it.
            return false;
    }
}

void WavMetadataChunks::finishDecoding (WavChunkData::ParseMap& values, const AdtlListChunk::Counters& counters)
{
    AdtlListChunk::addCounters (values, counters);
}
} // namespace juce::mod
