/*
 * Test helpers that build, split and decode RIFF WAVE metadata chunks. decode runs one chunk
 * through decodeChunk and then finishDecoding with its own Counters. decodeFile shares one
 * ParseMap and one Counters across every top-level chunk from readChunks, then finishes once.
 * encodeAll and writeWavWithChunks go the other way: they turn a key array into chunk blocks and
 * wrap them in a minimal 16-bit mono file for round-trip tests.
 */
#pragma once

#include "audiofiles/WavMetadataChunks.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

namespace chunk_test
{
inline juce::uint32 idOf (const char* fourChars)
{
    // Reads the four characters as a little-endian integer, so the result matches the id as its
    // bytes sit in the file; the argument must point to at least four bytes.
    return juce::ByteOrder::littleEndianInt (fourChars);
}

/** The parse map's pairs as an exact-case array. */
inline juce::StringPairArray toArray (const juce::mod::WavChunkData::ParseMap& parsed)
{
    // Passing false makes key lookups case-sensitive.
    juce::StringPairArray values (false);
    parsed.addTo (values, false);
    return values;
}

/** Decodes one chunk's data through the chunk walk's entry point, as the reader does. */
inline juce::StringPairArray decode (const char* id, const void* data, size_t numBytes,
                                     juce::int64 declaredSize = -1)
{
    juce::mod::WavChunkData::ParseMap values;
    juce::MemoryInputStream input (data, numBytes, false);
    juce::mod::AdtlListChunk::Counters counters;
    // A negative declaredSize falls back to the real byte count, while a larger value lets a test
    // mimic a header that claims more bytes than the stream holds. EXPECT_TRUE records a failure
    // but still lets the test go on to decode.
    EXPECT_TRUE (juce::mod::WavMetadataChunks::decodeChunk (values, idOf (id), input,
                                                             declaredSize < 0 ? (juce::int64) numBytes : declaredSize,
                                                             counters));
    // Must follow decodeChunk so that whatever the counters gathered is folded into the values.
    juce::mod::WavMetadataChunks::finishDecoding (values, counters);
    return toArray (values);
}

inline juce::StringPairArray decode (const char* id, const juce::MemoryBlock& block, juce::int64 declaredSize = -1)
{
    return decode (id, block.getData(), block.getSize(), declaredSize);
}

inline std::map<juce::String, juce::String> toMap (const juce::StringPairArray& values)
{
    std::map<juce::String, juce::String> m;

    for (int i = 0; i < values.size(); ++i)
        m[values.getAllKeys()[i]] = values.getAllValues()[i];

    return m;
}

/** Little-endian byte builder for hand-made chunks. */
struct Bytes
{
    juce::MemoryOutputStream out;

    // Writes exactly four bytes with no terminator, as a chunk id needs.
    Bytes& id (const char* fourChars)          { out.write (fourChars, 4); return *this; }
    // JUCE's writeInt and writeShort write little-endian, matching RIFF.
    Bytes& u32 (juce::uint32 v)                { out.writeInt ((int) v); return *this; }
    Bytes& u16 (juce::uint16 v)                { out.writeShort ((short) v); return *this; }
    Bytes& u8 (juce::uint8 v)                  { out.writeByte ((char) v); return *this; }
    // The terminating zero is not written.
    Bytes& text (const char* t)                { out.write (t, std::strlen (t)); return *this; }
    Bytes& raw (const void* d, size_t n)       { out.write (d, n); return *this; }
    Bytes& zeros (size_t n)                    { for (size_t i = 0; i < n; ++i) out.writeByte (0); return *this; }
    juce::MemoryBlock block() const            { return out.getMemoryBlock(); }
};

struct Chunk
{
    juce::String id;
    juce::MemoryBlock data;
};

/** The chunks of a RIFF WAVE file's top level (the reader's walk is tested with the reader). */
inline std::vector<Chunk> readChunks (const juce::File& file)
{
    std::vector<Chunk> chunks;
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return chunks;

    const auto* b = static_cast<const juce::uint8*> (bytes.getData());
    // Skips the 12-byte "RIFF", size, "WAVE" header.
    size_t pos = 12;

    while (pos + 8 <= bytes.getSize())
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (b + pos + 4);
        // Clamps a truncated last chunk: a declared size of 100 with only 40 bytes left yields a
        // 40-byte block.
        const auto available = juce::jmin (size, bytes.getSize() - (pos + 8));
        chunks.push_back ({ juce::String (reinterpret_cast<const char*> (b + pos), 4),
                            juce::MemoryBlock (b + pos + 8, available) });
        // Advances by the declared size plus a pad byte when that size is odd, so a chunk of 5
        // bytes moves pos by 14. A truncated chunk pushes pos past the end, which stops the loop.
        pos += 8 + size + (size & 1);
    }

    return chunks;
}

/** Every metadata key of a file, decoded chunk by chunk in file order. */
inline juce::StringPairArray decodeFile (const juce::File& file)
{
    juce::mod::WavChunkData::ParseMap values;
    juce::mod::AdtlListChunk::Counters counters;

    // The counters persist across chunks, so entries spread over several chunks are combined
    // before finishDecoding runs.
    for (const auto& chunk : readChunks (file))
    {
        juce::MemoryInputStream input (chunk.data, false);
        juce::mod::WavMetadataChunks::decodeChunk (values, idOf (chunk.id.toRawUTF8()), input,
                                                   (juce::int64) chunk.data.getSize(), counters);
    }

    juce::mod::WavMetadataChunks::finishDecoding (values, counters);
    return toArray (values);
}

/** The encoders in the writer's order, with their chunk ids; empty blocks are left out. */
inline std::vector<Chunk> encodeAll (const juce::StringPairArray& values)
{
    using namespace juce::mod;
    // Both "LIST" entries are kept in order, with the adtl list ahead of the INFO list.
    std::vector<Chunk> all {
        { "bext", BextChunk::createFrom (values) },
        { "axml", AxmlChunk::createFrom (values) },
        { "smpl", SmplChunk::createFrom (values) },
        { "inst", InstChunk::createFrom (values) },
        { "cue ", CueChunk::createFrom (values) },
        { "LIST", AdtlListChunk::createFrom (values) },
        { "LIST", InfoListChunk::createFrom (values) },
        { "acid", AcidChunk::createFrom (values) },
        { "Trkn", TrknChunk::createFrom (values) },
        { "iXML", IxmlChunk::createFrom (values) },
    };

    std::vector<Chunk> nonEmpty;

    for (auto& c : all)
        if (! c.data.isEmpty())
            nonEmpty.push_back (std::move (c));

    return nonEmpty;
}

/** A 16-bit mono 48 kHz WAV file holding the given chunks before "data" (as the writer places them). */
inline bool writeWavWithChunks (const juce::File& file, const std::vector<Chunk>& chunks, int numFrames = 480)
{
    Bytes body;
    // Gives a 16-byte fmt body for PCM (format 1) with one channel at 48000 Hz. Its byte rate is
    // 96000 = 48000 × 2 and its block align is 2, at 16 bits.
    body.id ("WAVE").id ("fmt ").u32 (16).u16 (1).u16 (1).u32 (48000).u32 (96000).u16 (2).u16 (16);

    for (const auto& c : chunks)
    {
        const auto isInst = c.id == "inst";
        // "inst" always declares size 7 and gets no pad byte, even though all of its data is
        // written; with 8 data bytes, the eighth then sits where a reader expects the pad.
        body.id (c.id.toRawUTF8()).u32 (isInst ? 7u : (juce::uint32) c.data.getSize()).raw (c.data.getData(), c.data.getSize());

        if (! isInst && (c.data.getSize() & 1) != 0)
            body.u8 (0);
    }

    // Two bytes per mono 16-bit frame, so the default 480 frames give 960 bytes.
    body.id ("data").u32 ((juce::uint32) numFrames * 2);

    for (int i = 0; i < numFrames; ++i)
        body.u16 ((juce::uint16) (juce::int16) (std::sin (i * 0.1) * 8000));

    const auto content = body.block();
    Bytes file_;
    // The RIFF size covers everything after the size field, including "WAVE".
    file_.id ("RIFF").u32 ((juce::uint32) content.getSize()).raw (content.getData(), content.getSize());
    return file.replaceWithData (file_.out.getData(), file_.out.getDataSize());
}
} // namespace chunk_test
