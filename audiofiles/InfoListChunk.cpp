/*
 * Reads and writes the sub-chunks of a RIFF LIST chunk of type INFO, keyed by the 4-character ids
 * in the ids table. Reading walks id, size and value sub-chunks up to the list's end and keeps
 * only ids the table knows, with lower-case letters matched as upper case. Each value is decoded
 * as UTF-16 when it starts with a byte-order mark, otherwise as text through
 * WavChunkData::readText after any UTF-8 mark. Writing emits each known key with a non-empty value
 * as zero-terminated UTF-8 padded to an even size, in table order.
 */
#include "audiofiles/InfoListChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
const char* const InfoListChunk::ids[numIds] = {
    "IARL", "IART", "IBSU", "ICNM", "CMNT", "COMM", "ICMT", "ICMS", "ICOP", "ICDS", "ICNT", "ICRP",
    "ICRD", "IDIT", "ICAS", "IDIM", "DIRC", "IDST", "IDPI", "IEDT", "IAS8", "CODE", "TCDO", "IENG",
    "IAS5", "IAS1", "IAS4", "GENR", "IKEY", "LANG", "TLEN", "ILGT", "LOCA", "ILIU", "ILGU", "IMED",
    "IMBI", "IMBU", "IMIT", "IMIU", "IMUS", "IAS9", "PRT2", "TORG", "PRT1", "IPRO", "IPRD", "IPDS",
    "ISDT", "RATE", "AGES", "IRTD", "IRIP", "ISGN", "IAS2", "IAS7", "ISHP", "IAS6", "ISFT", "DISP",
    "ISRC", "ISRF", "ISTR", "STAR", "TCOD", "STAT", "ISBJ", "TAPE", "ITCH", "IAS3", "ISMP", "INAM",
    "IPRT", "TRCK", "TURL", "VMAJ", "VMIN", "TVER", "IWMU", "IWRI", "YEAR",
    // Genre and language as ffmpeg, libsndfile and most taggers write them; unknown ids are not
    // kept, so without these a save would drop them.
    "IGNR", "ILNG"
};

namespace
{
    // Returns the table's own string, so the stored key takes the table's spelling: "iart" is
    // stored as "IART". Only a to z are folded to upper case.
    const char* findId (const juce::uint8* idBytes)
    {
        for (const auto* id : InfoListChunk::ids)
        {
            bool matches = true;

            for (int i = 0; i < 4 && matches; ++i)
            {
                const auto c = (char) idBytes[i];
                matches = ((c >= 'a' && c <= 'z') ? (char) (c - 'a' + 'A') : c) == id[i];
            }

            if (matches)
                return id;
        }

        return nullptr;
    }

    juce::String readUtf16 (const juce::uint8* data, size_t numBytes, bool bigEndian)
    {
        juce::Array<juce::juce_wchar> chars;
        // An odd trailing byte is dropped.
        const auto numUnits = numBytes / 2;
        // One extra slot for the terminating zero added after the loop.
        chars.ensureStorageAllocated ((int) numUnits + 1);

        const auto unitAt = [&] (size_t i) -> juce::uint32
        {
            const auto* p = data + 2 * i;
            return bigEndian ? (juce::uint32) ((p[0] << 8) | p[1]) : (juce::uint32) ((p[1] << 8) | p[0]);
        };

        for (size_t i = 1; i < numUnits; ++i)   // unit 0 is the byte-order mark
        {
            auto c = unitAt (i);

            // Text ends at the first zero unit.
            if (c == 0)
                break;

            // A valid pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD.
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < numUnits && unitAt (i + 1) >= 0xDC00 && unitAt (i + 1) <= 0xDFFF)
                c = 0x10000 + ((c - 0xD800) << 10) + (unitAt (++i) - 0xDC00);
            else if (c >= 0xD800 && c <= 0xDFFF)
                c = 0xFFFD;

            chars.add ((juce::juce_wchar) c);
        }

        chars.add (0);
        return juce::String (juce::CharPointer_UTF32 (chars.getRawDataPointer()));
    }

    juce::String decodeValue (const juce::uint8* data, size_t numBytes)
    {
        if (numBytes == 0)
            return {};

        // A single byte is taken directly as a character code, and a lone zero as empty.
        if (numBytes == 1)
            return data[0] == 0 ? juce::String() : juce::String::charToString ((juce::juce_wchar) data[0]);

        if (data[0] == 0xFE && data[1] == 0xFF)
            return readUtf16 (data, numBytes, true);

        if (data[0] == 0xFF && data[1] == 0xFE)
            return readUtf16 (data, numBytes, false);

        // A UTF-8 byte-order mark is skipped before the text is read.
        if (numBytes >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)
            return WavChunkData::readText (data + 3, numBytes - 3);

        return WavChunkData::readText (data, numBytes);
    }
}

void InfoListChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input, juce::int64 listEnd)
{
    while (input.getPosition() < listEnd)
    {
        juce::uint8 idBytes[4];

        // A list that claims to run past the end of the file stops where the bytes stop.
        if (input.read (idBytes, 4) != 4)
            break;

        // The space the list has left after the id; a value's size is clamped to it.
        const auto remaining = listEnd - input.getPosition();

        if (remaining <= 0)
            break;

        juce::uint8 sizeBytes[4];

        if (input.read (sizeBytes, 4) != 4)
            break;

        // The size is read as signed 32 bits, so a size with the top bit set, such as 0x80000000,
        // turns negative and ends the walk below.
        const auto size = juce::jmin ((juce::int64) (juce::int32) WavChunkData::readU32 (sizeBytes), remaining);

        if (size <= 0)
            break;

        const auto valueStart = input.getPosition();

        if (const auto* id = findId (idBytes))
        {
            // A value longer than maxTextBytes is cut to that length, but the seek below still
            // skips its whole size.
            const auto block = WavChunkData::readBlock (input, juce::jmin (size, WavChunkData::maxTextBytes));
            values.set (id, decodeValue (static_cast<const juce::uint8*> (block.getData()), block.getSize()));
        }

        // RIFF sub-chunks are padded to an even length: a size of 5 moves on by 6 bytes.
        if (! input.setPosition (valueStart + size + (size & 1)))
            break;
    }
}

namespace
{
    bool writeFound (juce::MemoryOutputStream& out, const char* id, const juce::String* value)
    {
        if (value == nullptr || value->isEmpty())
            return false;

        const auto numBytes = value->getNumBytesAsUTF8();
        // UTF-8 bytes plus the terminating zero, rounded up to even: "abc" gives 4 and "abcd"
        // gives 6, so the pad byte counts in the size.
        const auto size = (juce::uint32) ((numBytes + 1 + 1) & ~(size_t) 1);

        out.write (id, 4);
        out.writeInt ((int) size);
        out.write (value->toRawUTF8(), numBytes);
        out.writeByte (0);

        // Each sub-chunk keeps the output even, since "INFO" is 4 bytes: "abcd" writes 4 + 4 + 4 +
        // 1 = 13 bytes up to here, so one pad byte makes 14.
        if ((out.getDataSize() & 1) != 0)
            out.writeByte (0);

        return true;
    }
}

bool InfoListChunk::writeValue (const juce::StringPairArray& values, juce::MemoryOutputStream& out, const char* id)
{
    // Exact key text, whatever the map's own case rule.
    const auto index = values.getAllKeys().indexOf (id, false);
    // The keys' own case is compared, with ignoreCase false.
    return writeFound (out, id, index < 0 ? nullptr : &values.getAllValues().getReference (index));
}

juce::MemoryBlock InfoListChunk::createFrom (const WavChunkData::Lookup& keys)
{
    juce::MemoryOutputStream out;
    out.write ("INFO", 4);
    bool wroteAny = false;

    // One index for the known ids rather than a search of the whole map for each.

    for (const auto* id : ids)
        wroteAny = writeFound (out, id, keys.find (id)) || wroteAny;

    // Only the "INFO" type was written, so no list chunk is made.
    if (! wroteAny)
        return {};

    return out.getMemoryBlock();
}
} // namespace juce::mod
