#pragma once

#include "audiofiles/AcidChunk.h"
#include "audiofiles/AdtlListChunk.h"
#include "audiofiles/AxmlChunk.h"
#include "audiofiles/BextChunk.h"
#include "audiofiles/CueChunk.h"
#include "audiofiles/InfoListChunk.h"
#include "audiofiles/InstChunk.h"
#include "audiofiles/IxmlChunk.h"
#include "audiofiles/SmplChunk.h"
#include "audiofiles/TrknChunk.h"
#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
/** Entry points for the reader's chunk walk: one call per chunk, one call after the walk. */
struct WavMetadataChunks
{
    /** Decodes one chunk when its id is a metadata chunk ("bext", "smpl", "inst", "INST", "cue ",
        "axml", "LIST" of type "INFO"/"info"/"adtl", "acid", "Trkn", "iXML") into the exact-case parse map.
        The stream is positioned at the chunk's data (after the id and the 32-bit size);
        chunkSize is the declared size. Never allocates more than the stream still holds.
        Returns false for any other id (the stream is then untouched). Afterwards the stream's
        position is unspecified: the caller seeks to the chunk's end. */
    static bool decodeChunk (WavChunkData::ParseMap& values, juce::uint32 chunkId,
                             juce::InputStream& input, juce::int64 chunkSize,
                             AdtlListChunk::Counters& counters);

    /** After the chunk walk: adds the adtl counters. */
    static void finishDecoding (WavChunkData::ParseMap& values, const AdtlListChunk::Counters& counters);
};
} // namespace juce::mod
