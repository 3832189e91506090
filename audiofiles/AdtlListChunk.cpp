#include "audiofiles/AdtlListChunk.h"

#include "audiofiles/WavChunkData.h"

#include <map>

namespace juce::mod
{
namespace
{
    constexpr auto lablId = WavChunkData::makeId ("labl");
    constexpr auto noteId = WavChunkData::makeId ("note");
    constexpr auto ltxtId = WavChunkData::makeId ("ltxt");
    constexpr juce::int64 ltxtFixedSize = 20;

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

    void padToEven (juce::MemoryOutputStream& out)
    {
        if ((out.getDataSize() & 1) != 0)
            out.writeByte (0);
    }
}

void AdtlListChunk::addToMetadata (juce::StringPairArray& values, juce::InputStream& input,
                                   juce::int64 listEnd, Counters& counters)
{
    std::map<juce::String, juce::String> found;

    while (input.getPosition() < listEnd)
    {
        juce::uint8 header[8];

        // A list that claims to run past the end of the file stops where the bytes stop.
        if (input.read (header, 8) != 8)
            break;

        const auto id = WavChunkData::readU32 (header);
        const auto size = (juce::int64) WavChunkData::readU32 (header + 4);
        const auto dataStart = input.getPosition();
        const auto subChunkEnd = dataStart + size + (size & 1);

        if (id == lablId || id == noteId)
        {
            juce::uint8 fixed[4] = {};
            input.read (fixed, 4);

            const auto prefix = id == lablId ? "CueLabel" + juce::String (counters.labels++)
                                             : "CueNote" + juce::String (counters.notes++);
            found[prefix + "Identifier"] = juce::String (WavChunkData::readU32 (fixed));
            found[prefix + "Text"] = readSubChunkText (input, size - 4);
        }
        else if (id == ltxtId)
        {
            juce::uint8 fixed[ltxtFixedSize] = {};
            input.read (fixed, (int) ltxtFixedSize);

            const auto prefix = "CueRegion" + juce::String (counters.regions++);
            found[prefix + "Identifier"] = juce::String (WavChunkData::readU32 (fixed));
            found[prefix + "SampleLength"] = juce::String (WavChunkData::readU32 (fixed + 4));
            found[prefix + "Purpose"] = juce::String (WavChunkData::readU32 (fixed + 8));
            found[prefix + "Country"] = juce::String (WavChunkData::readU16 (fixed + 12));
            found[prefix + "Language"] = juce::String (WavChunkData::readU16 (fixed + 14));
            found[prefix + "Dialect"] = juce::String (WavChunkData::readU16 (fixed + 16));
            found[prefix + "CodePage"] = juce::String (WavChunkData::readU16 (fixed + 18));
            found[prefix + "Text"] = readSubChunkText (input, size - ltxtFixedSize);
        }

        if (! input.setPosition (subChunkEnd))
            break;
    }

    values.addMap (found);
}

void AdtlListChunk::addCounters (juce::StringPairArray& values, const Counters& counters)
{
    if (counters.labels > 0)
        values.set ("NumCueLabels", juce::String (counters.labels));

    if (counters.notes > 0)
        values.set ("NumCueNotes", juce::String (counters.notes));

    if (counters.regions > 0)
        values.set ("NumCueRegions", juce::String (counters.regions));
}

juce::MemoryBlock AdtlListChunk::createFrom (const juce::StringPairArray& values)
{
    const WavChunkData::Lookup keys (values);
    const auto numLabels = clampedCount (keys, "NumCueLabels");
    const auto numNotes = clampedCount (keys, "NumCueNotes");
    const auto numRegions = clampedCount (keys, "NumCueRegions");

    if (numLabels + numNotes + numRegions == 0)
        return {};

    juce::MemoryOutputStream out;
    out.write ("adtl", 4);

    const auto writeText = [&out] (const juce::String& text)
    {
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
    };

    const auto textFor = [&keys] (const juce::String& prefix)
    {
        if (const auto* text = keys.find (prefix + "Text"))
            return *text;

        return prefix;
    };

    const auto writeLabelOrNote = [&] (const char* id, const juce::String& prefix)
    {
        const auto text = textFor (prefix);
        const auto length = (juce::int64) text.getNumBytesAsUTF8() + 1;

        out.write (id, 4);
        out.writeInt ((int) (juce::uint32) (4 + length + (length & 1)));
        out.writeInt ((int) (juce::uint32) keys.getInteger (prefix + "Identifier", 0));
        writeText (text);
        padToEven (out);
    };

    for (int i = 0; i < numLabels; ++i)
        writeLabelOrNote ("labl", "CueLabel" + juce::String (i));

    for (int i = 0; i < numNotes; ++i)
        writeLabelOrNote ("note", "CueNote" + juce::String (i));

    for (int i = 0; i < numRegions; ++i)
    {
        const auto prefix = "CueRegion" + juce::String (i);
        const auto text = textFor (prefix);
        const auto length = (juce::int64) text.getNumBytesAsUTF8() + 1;

        out.write ("ltxt", 4);
        out.writeInt ((int) (juce::uint32) (length + ltxtFixedSize + (length & 1)));
        out.writeInt ((int) (juce::uint32) keys.getInteger (prefix + "Identifier", 0));
        out.writeInt ((int) (juce::uint32) keys.getInteger (prefix + "SampleLength", 0));
        out.writeInt ((int) (juce::uint32) keys.getInteger (prefix + "Purpose", 0));
        out.writeShort ((short) (juce::uint16) keys.getInteger (prefix + "Country", 0));
        out.writeShort ((short) (juce::uint16) keys.getInteger (prefix + "Language", 0));
        out.writeShort ((short) (juce::uint16) keys.getInteger (prefix + "Dialect", 0));
        out.writeShort ((short) (juce::uint16) keys.getInteger (prefix + "CodePage", 0));
        writeText (text);
        padToEven (out);
    }

    return out.getMemoryBlock();
}
} // namespace juce::mod
