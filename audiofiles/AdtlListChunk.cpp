/*
 * Reads and writes the "adtl" list of cue labels, notes and regions as numbered "CueLabel",
 * "CueNote" and "CueRegion" record keys. Reading walks sub-chunk headers up to the list's end. It
 * numbers records through a Counters object that the caller keeps across every list in the file
 * and then passes to addCounters for the totals. Writing clamps each count, then emits all labels,
 * all notes and all regions in that order, each padded to an even length.
 */
#include "audiofiles/AdtlListChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
namespace
{
    constexpr auto lablId = WavChunkData::makeId ("labl");
    constexpr auto noteId = WavChunkData::makeId ("note");
    constexpr auto ltxtId = WavChunkData::makeId ("ltxt");
    constexpr juce::int64 ltxtFixedSize = 20;

    // Returns empty text for a sub-chunk too short to hold any, such as a "labl" of size 4 or
    // less. It reads no more than maxTextBytes.
    juce::String readSubChunkText (juce::InputStream& input, juce::int64 numBytes)
    {
        if (numBytes <= 0)
            return {};

        const auto block = WavChunkData::readBlock (input, juce::jmin (numBytes, WavChunkData::maxTextBytes));
        return WavChunkData::readText (block.getData(), block.getSize());
    }

    int clampedCount (const WavChunkData::Lookup& keys, const char* key)
    {
        return juce::jlimit (0, AdtlListChunk::maxItemsWritten, WavChunkData::parseCount (keys.get (key)));
    }

    // Every write before this is of even length except the text. An odd total size therefore means
    // the current sub-chunk still needs its pad byte.
    void padToEven (juce::MemoryOutputStream& out)
    {
        if ((out.getDataSize() & 1) != 0)
            out.writeByte (0);
    }
}

void AdtlListChunk::addToMetadata (WavChunkData::ParseMap& values, juce::InputStream& input,
                                   juce::int64 listEnd, Counters& counters)
{
    while (input.getPosition() < listEnd)
    {
        juce::uint8 header[8];

        // A list that claims to run past the end of the file stops where the bytes stop.
        if (input.read (header, 8) != 8)
            break;

        const auto id = WavChunkData::readU32 (header);
        const auto size = (juce::int64) WavChunkData::readU32 (header + 4);
        const auto dataStart = input.getPosition();
        // An odd size is followed by a pad byte, which the end skips too: size 5 with data at 100
        // ends at 106.
        const auto subChunkEnd = dataStart + size + (size & 1);

        if (id == lablId || id == noteId)
        {
            // Zero-filled so that a truncated read leaves the identifier as 0.
            juce::uint8 fixed[4] = {};
            input.read (fixed, 4);

            const auto* prefix = id == lablId ? "CueLabel" : "CueNote";
            // Post-increment gives the first label index 0, then 1 and so on. Numbering continues
            // from earlier calls made with the same counters.
            const auto index = id == lablId ? counters.labels++ : counters.notes++;
            values.set (WavChunkData::recordKey (prefix, index, "Identifier"), juce::String (WavChunkData::readU32 (fixed)));
            values.set (WavChunkData::recordKey (prefix, index, "Text"), readSubChunkText (input, size - 4));
        }
        else if (id == ltxtId)
        {
            juce::uint8 fixed[ltxtFixedSize] = {};
            input.read (fixed, (int) ltxtFixedSize);

            const auto index = counters.regions++;
            const auto set = [&] (const char* field, const juce::String& value)
            {
                values.set (WavChunkData::recordKey ("CueRegion", index, field), value);
            };

            set ("Identifier", juce::String (WavChunkData::readU32 (fixed)));
            set ("SampleLength", juce::String (WavChunkData::readU32 (fixed + 4)));
            set ("Purpose", juce::String (WavChunkData::readU32 (fixed + 8)));
            set ("Country", juce::String (WavChunkData::readU16 (fixed + 12)));
            set ("Language", juce::String (WavChunkData::readU16 (fixed + 14)));
            set ("Dialect", juce::String (WavChunkData::readU16 (fixed + 16)));
            set ("CodePage", juce::String (WavChunkData::readU16 (fixed + 18)));
            set ("Text", readSubChunkText (input, size - ltxtFixedSize));
        }

        // Seeking to the padded end skips any text that was capped or not read. A failed seek ends
        // the walk.
        if (! input.setPosition (subChunkEnd))
            break;
    }
}

void AdtlListChunk::addCounters (WavChunkData::ParseMap& values, const Counters& counters)
{
    if (counters.labels > 0)
        values.set ("NumCueLabels", juce::String (counters.labels));

    if (counters.notes > 0)
        values.set ("NumCueNotes", juce::String (counters.notes));

    if (counters.regions > 0)
        values.set ("NumCueRegions", juce::String (counters.regions));
}

juce::MemoryBlock AdtlListChunk::createFrom (const WavChunkData::Lookup& keys)
{
    const auto numLabels = clampedCount (keys, "NumCueLabels");
    const auto numNotes = clampedCount (keys, "NumCueNotes");
    const auto numRegions = clampedCount (keys, "NumCueRegions");

    // When every clamped count is 0, no list is written and the block is empty.
    if (numLabels + numNotes + numRegions == 0)
        return {};

    juce::MemoryOutputStream out;
    out.write ("adtl", 4);

    const auto writeText = [&out] (const juce::String& text)
    {
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
    };

    constexpr const char* itemFields[] = { "Identifier", "Text" };
    constexpr const char* regionFields[] = { "Identifier", "SampleLength", "Purpose", "Country", "Language",
                                             "Dialect", "CodePage", "Text" };
    constexpr size_t itemText = 1;
    constexpr size_t regionText = 7;

    // An item without its text key is written with its prefix (CueLabel0) as the text.
    const auto textFor = [] (const juce::String* text, const char* prefix, int index)
    {
        return text != nullptr ? *text : prefix + juce::String (index);
    };

    const auto writeLabelsOrNotes = [&] (const char* id, const char* prefix, int count)
    {
        const WavChunkData::RecordKeys items (keys, prefix, itemFields, count);

        for (int i = 0; i < count; ++i)
        {
            const auto text = textFor (items.find (i, itemText), prefix, i);
            // The length is the text's bytes plus its terminating zero. For "ab" that is 3, so the
            // size field is 4 + 3 + 1 = 8, which counts the pad byte that padToEven adds.
            const auto length = (juce::int64) text.getNumBytesAsUTF8() + 1;

            out.write (id, 4);
            out.writeInt ((int) (juce::uint32) (4 + length + (length & 1)));
            // Field 0 of itemFields, the Identifier.
            out.writeInt ((int) (juce::uint32) items.getInteger (i, 0, 0));
            writeText (text);
            padToEven (out);
        }
    };

    writeLabelsOrNotes ("labl", "CueLabel", numLabels);
    writeLabelsOrNotes ("note", "CueNote", numNotes);

    const WavChunkData::RecordKeys regions (keys, "CueRegion", regionFields, numRegions);

    for (int i = 0; i < numRegions; ++i)
    {
        const auto text = textFor (regions.find (i, regionText), "CueRegion", i);
        const auto length = (juce::int64) text.getNumBytesAsUTF8() + 1;

        out.write ("ltxt", 4);
        // The size field counts the 20 fixed bytes, the text with its zero and any pad byte. Text
        // "CueRegion0" gives 11 + 20 + 1 = 32.
        out.writeInt ((int) (juce::uint32) (length + ltxtFixedSize + (length & 1)));

        // Fields 0 to 2 (Identifier, SampleLength, Purpose) are 32-bit and fields 3 to 6 (Country
        // to CodePage) are 16-bit. That makes 12 + 8 = 20 bytes, matching ltxtFixedSize and the
        // offsets read back above.
        for (size_t f = 0; f < 3; ++f)
            out.writeInt ((int) (juce::uint32) regions.getInteger (i, f, 0));

        for (size_t f = 3; f < regionText; ++f)
            out.writeShort ((short) (juce::uint16) regions.getInteger (i, f, 0));

        writeText (text);
        padToEven (out);
    }

    return out.getMemoryBlock();
}
} // namespace juce::mod
