#include "audiofiles/IxmlChunk.h"

#include <cmath>

namespace juce::mod
{
namespace
{
    /** The digits between <name> and </name>, white space around them allowed. */
    struct NumberField
    {
        int start = -1, end = -1;
        juce::uint64 value = 0;

        bool isFound() const noexcept { return start >= 0; }
    };

    NumberField findNumber (const juce::String& xml, const juce::String& name)
    {
        NumberField field;
        const auto open = "<" + name + ">";
        const auto openAt = xml.indexOf (open);

        if (openAt < 0)
            return field;

        const auto textStart = openAt + open.length();
        const auto closeAt = xml.indexOf (textStart, "</" + name + ">");

        if (closeAt < 0)
            return field;

        auto start = textStart, end = closeAt;

        while (start < end && juce::CharacterFunctions::isWhitespace (xml[start]))
            ++start;

        while (end > start && juce::CharacterFunctions::isWhitespace (xml[end - 1]))
            --end;

        // A 32-bit half: at most ten digits, and nothing else.
        if (end == start || end - start > 10)
            return field;

        juce::uint64 value = 0;

        for (auto i = start; i < end; ++i)
        {
            if (! juce::CharacterFunctions::isDigit (xml[i]))
                return field;

            value = value * 10 + (juce::uint64) (xml[i] - '0');
        }

        if (value > 0xffffffffu)
            return field;

        field.start = start;
        field.end = end;
        field.value = value;
        return field;
    }

    /** Moves one low/high pair on by the frames (none below 0); only the numbers that change are rewritten. */
    void movePair (juce::String& xml, const char* lowName, const char* highName, juce::int64 frames)
    {
        const auto low = findNumber (xml, lowName);

        if (! low.isFound())
            return;

        const auto high = findNumber (xml, highName);
        const auto before = low.value | (high.isFound() ? high.value << 32 : 0);
        const auto shift = (juce::uint64) juce::jmax ((juce::int64) 0, frames);
        const auto after = before > ~(juce::uint64) 0 - shift ? ~(juce::uint64) 0 : before + shift;
        const auto newLow = after & 0xffffffffu, newHigh = after >> 32;

        // A time that needs the high half cannot be stated without it.
        if (! high.isFound() && newHigh != 0)
            return;

        // The later field first, so the earlier one's place stays valid.
        auto rewrite = [&xml] (const NumberField& f, juce::uint64 v)
        {
            if (f.isFound() && v != f.value)
                xml = xml.replaceSection (f.start, f.end - f.start, juce::String (v));
        };

        if (high.isFound() && high.start > low.start)
        {
            rewrite (high, newHigh);
            rewrite (low, newLow);
        }
        else
        {
            rewrite (low, newLow);
            rewrite (high, newHigh);
        }
    }
}

juce::String IxmlChunk::moveTimeReference (const juce::String& xml, juce::int64 frames, double sampleRate)
{
    auto moved = xml;
    movePair (moved, "BWF_TIME_REFERENCE_LOW", "BWF_TIME_REFERENCE_HIGH", frames);

    // The time stamp counts samples at its own rate, which may differ from the file's.
    auto stampFrames = frames;
    const auto stampRate = moved.fromFirstOccurrenceOf ("<TIMESTAMP_SAMPLE_RATE>", false, false)
                               .upToFirstOccurrenceOf ("</TIMESTAMP_SAMPLE_RATE>", false, false).trim().getDoubleValue();

    if (stampRate > 0.0 && sampleRate > 0.0 && stampRate != sampleRate)
        stampFrames = (juce::int64) std::llround ((double) frames * stampRate / sampleRate);

    movePair (moved, "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_LO", "TIMESTAMP_SAMPLES_SINCE_MIDNIGHT_HI", stampFrames);
    return moved;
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
