/*
 * Converts the Broadcast WAV "bext" chunk to and from "bwav ..." keys. The fields sit at fixed
 * offsets: fixed-width text, a 64-bit time reference split into two 32-bit halves, a version and a
 * 64-byte UMID. Five loudness values are handled only from version 2, and coding history of any
 * length starts at offset 602. Reading works on a zeroed copy at least 603 bytes long, and writing
 * fills a zeroed block.
 */
#include "audiofiles/BextChunk.h"

#include "audiofiles/WavChunkData.h"

#include <algorithm>
#include <iterator>

namespace juce::mod
{
namespace
{
    constexpr size_t descriptionOffset = 0, descriptionSize = 256;
    constexpr size_t originatorOffset = 256, originatorSize = 32;
    constexpr size_t originatorRefOffset = 288, originatorRefSize = 32;
    constexpr size_t dateOffset = 320, dateSize = 10;
    constexpr size_t timeOffset = 330, timeSize = 8;
    constexpr size_t timeRefLowOffset = 338, timeRefHighOffset = 342;
    constexpr size_t versionOffset = 346;
    constexpr size_t umidOffset = 348, umidSize = 64;
    constexpr size_t codingHistoryOffset = 602;
    constexpr size_t minimumSize = 603;

    // Version 2 loudness fields (signed, in hundredths), in file order from offset 412.
    constexpr size_t loudnessOffset = 412;
    constexpr const auto& loudnessKeys = BextChunk::loudnessKeys;
    constexpr juce::uint16 firstVersionWithLoudness = 2;

    bool isAllZero (const juce::uint8* bytes, size_t size) noexcept
    {
        return std::all_of (bytes, bytes + size, [] (juce::uint8 b) { return b == 0; });
    }

    /** The UMID's bytes from exactly 128 hex digits (either case); false for anything else. */
    bool parseUmid (const juce::String& text, juce::uint8* umid) noexcept
    {
        if (text.length() != (int) umidSize * 2)
            return false;

        auto p = text.getCharPointer();

        for (size_t i = 0; i < umidSize; ++i)
        {
            const auto high = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());
            const auto low = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

            if (high < 0 || low < 0)
                return false;

            // Two digits make one byte, high digit first: "1f" gives 0x1f.
            umid[i] = (juce::uint8) ((high << 4) | low);
        }

        return true;
    }
}

void BextChunk::copyTo (juce::StringPairArray& values, const void* data, size_t numBytes)
{
    // A zeroed copy: the fields of a short chunk read as empty text and a zero time reference.
    juce::HeapBlock<juce::uint8> buffer (juce::jmax (numBytes + 1, minimumSize), true);

    // With numBytes of 0 the buffer stays all zero, so every text key is empty and the time
    // reference is "0".
    if (numBytes > 0)
        std::memcpy (buffer.get(), data, numBytes);

    const auto* b = buffer.get();
    values.set ("bwav description", WavChunkData::readText (b + descriptionOffset, descriptionSize));
    values.set ("bwav originator", WavChunkData::readText (b + originatorOffset, originatorSize));
    values.set ("bwav originator ref", WavChunkData::readText (b + originatorRefOffset, originatorRefSize));
    values.set ("bwav origination date", WavChunkData::readText (b + dateOffset, dateSize));
    values.set ("bwav origination time", WavChunkData::readText (b + timeOffset, timeSize));

    // The low half sits at offset 338 and the high half at 342. A high half of 1 with a low half
    // of 0 gives 4294967296.
    const auto timeReference = (juce::int64) ((juce::uint64) WavChunkData::readU32 (b + timeRefLowOffset)
                                              | ((juce::uint64) WavChunkData::readU32 (b + timeRefHighOffset) << 32));
    values.set ("bwav time reference", juce::String (timeReference));

    const auto version = WavChunkData::readU16 (b + versionOffset);

    // Version 0 writes no "bwav version" key, and with it no loudness keys.
    if (version != 0)
        values.set ("bwav version", juce::String (version));

    // An all-zero UMID gives no key. Otherwise the UMID is written as 128 hex digits with no
    // separators, the form parseUmid reads back.
    if (! isAllZero (b + umidOffset, umidSize))
        values.set ("bwav umid", juce::String::toHexString (b + umidOffset, (int) umidSize, 0));

    // Each loudness field is two bytes read as signed 16-bit, so the bytes FF FF give "-1".
    if (version >= firstVersionWithLoudness)
        for (size_t i = 0; i < std::size (loudnessKeys); ++i)
            values.set (loudnessKeys[i], juce::String ((juce::int16) WavChunkData::readU16 (b + loudnessOffset + 2 * i)));

    // The coding history is whatever follows offset 602, up to the bytes actually present. A chunk
    // of 602 bytes or fewer gives empty text.
    values.set ("bwav coding history",
                numBytes > codingHistoryOffset ? WavChunkData::readText (b + codingHistoryOffset, numBytes - codingHistoryOffset)
                                               : juce::String());
}

void BextChunk::copyTo (juce::StringPairArray& values, juce::InputStream& input, juce::int64 chunkSize)
{
    const auto block = WavChunkData::readBlock (input, juce::jmin (chunkSize, WavChunkData::maxTextBytes));
    copyTo (values, block.getData(), block.getSize());
}

juce::MemoryBlock BextChunk::createFrom (const WavChunkData::Lookup& keys)
{
    const auto description = keys.get ("bwav description");
    const auto originator = keys.get ("bwav originator");
    const auto originatorRef = keys.get ("bwav originator ref");
    const auto date = keys.get ("bwav origination date");
    const auto time = keys.get ("bwav origination time");
    const auto history = keys.get ("bwav coding history");
    const auto timeReference = keys.getInteger ("bwav time reference", 0);
    const auto version = (juce::uint16) keys.getInteger ("bwav version", 0);

    juce::uint8 umid[umidSize] = {};

    // parseUmid may have written some bytes before it met a bad digit, so a failed parse zeroes
    // all of them.
    if (! parseUmid (keys.get ("bwav umid"), umid))
        std::fill (std::begin (umid), std::end (umid), (juce::uint8) 0);

    // Loudness keys are not checked here. When every listed field is empty or zero, no chunk is
    // written, whatever the loudness values.
    if (description.isEmpty() && originator.isEmpty() && originatorRef.isEmpty() && date.isEmpty() && time.isEmpty()
         && history.isEmpty() && timeReference == 0 && version == 0 && isAllZero (umid, umidSize))
        return {};

    const auto historyBytes = history.getNumBytesAsUTF8();
    // The size is rounded up to a multiple of 4, which always leaves at least one zero after the
    // history. Ten history bytes give 613, rounded to 616; no history gives 604.
    const auto size = (minimumSize + historyBytes + 3) & ~(size_t) 3;
    juce::MemoryBlock block (size, true);
    auto* b = static_cast<juce::uint8*> (block.getData());

    WavChunkData::writeTextField (b + descriptionOffset, descriptionSize, description);
    WavChunkData::writeTextField (b + originatorOffset, originatorSize, originator);
    WavChunkData::writeTextField (b + originatorRefOffset, originatorRefSize, originatorRef);
    WavChunkData::writeTextField (b + dateOffset, dateSize, date);
    WavChunkData::writeTextField (b + timeOffset, timeSize, time);
    // The signed value is split through uint64, so -1 writes both halves as 0xFFFFFFFF.
    WavChunkData::writeU32 (b + timeRefLowOffset, (juce::uint32) (juce::uint64) timeReference);
    WavChunkData::writeU32 (b + timeRefHighOffset, (juce::uint32) ((juce::uint64) timeReference >> 32));
    WavChunkData::writeU16 (b + versionOffset, version);
    std::memcpy (b + umidOffset, umid, umidSize);

    // Loudness only where the version says it is there; the reserved bytes after it stay zero.
    if (version >= firstVersionWithLoudness)
        for (size_t i = 0; i < std::size (loudnessKeys); ++i)
            WavChunkData::writeU16 (b + loudnessOffset + 2 * i, (juce::uint16) keys.getInteger (loudnessKeys[i], 0));

    if (historyBytes > 0)
        std::memcpy (b + codingHistoryOffset, history.toRawUTF8(), historyBytes);

    return block;
}
} // namespace juce::mod
