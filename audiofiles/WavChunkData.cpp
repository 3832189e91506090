#include "audiofiles/WavChunkData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <numeric>
#include <limits>

namespace juce::mod
{
juce::MemoryBlock WavChunkData::readBlock (juce::InputStream& input, juce::int64 numBytes)
{
    juce::MemoryBlock block;

    if (numBytes <= 0)
        return block;

    const auto remaining = input.getNumBytesRemaining();

    if (remaining >= 0)
        numBytes = juce::jmin (numBytes, juce::jmax ((juce::int64) 0, remaining));

    // Streams of unknown length are read piece by piece, so a lying size costs at most one piece.
    const juce::int64 pieceSize = remaining >= 0 ? (juce::int64) (1 << 30) : (juce::int64) 65536;
    juce::int64 done = 0;

    while (done < numBytes)
    {
        const auto want = (int) juce::jmin (pieceSize, numBytes - done);
        block.setSize ((size_t) (done + want), false);
        const auto got = input.read (static_cast<char*> (block.getData()) + done, want);

        if (got > 0)
            done += got;

        if (got < want)
            break;
    }

    block.setSize ((size_t) done, false);
    return block;
}

juce::int64 WavChunkData::parseInteger (const juce::String& text) noexcept
{
    auto p = text.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    bool negative = false;

    if (*p == '-' || *p == '+')
    {
        negative = (*p == '-');
        ++p;
    }

    // Accumulate as a negative number so that the 64-bit minimum is representable.
    constexpr auto minValue = std::numeric_limits<juce::int64>::min();
    juce::int64 value = 0;
    bool saturated = false;

    for (;; ++p)
    {
        const auto c = *p;

        if (c < '0' || c > '9')
            break;

        const auto digit = (juce::int64) (c - '0');

        if (saturated || value < (minValue + digit) / 10)
        {
            saturated = true;
            continue;
        }

        value = value * 10 - digit;
    }

    if (saturated)
        return negative ? minValue : std::numeric_limits<juce::int64>::max();

    if (negative)
        return value;

    return value == minValue ? std::numeric_limits<juce::int64>::max() : -value;
}

juce::String WavChunkData::readText (const void* data, size_t maxBytes)
{
    if (data == nullptr || maxBytes == 0)
        return {};

    const auto* bytes = static_cast<const char*> (data);
    size_t length = 0;

    while (length < maxBytes && bytes[length] != 0)
        ++length;

    if (length == 0)
        return {};

    if (length <= (size_t) std::numeric_limits<int>::max()
         && juce::CharPointer_UTF8::isValidString (bytes, (int) length))
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + length));

    // Older recorders store their own code page; keep every byte readable instead of dropping it.
    static const juce::juce_wchar cp1252[32] = {
        0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D, 0x017D, 0x8F,
        0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178
    };

    juce::String result;
    result.preallocateBytes (length * 3);

    for (size_t i = 0; i < length; ++i)
    {
        const auto b = (juce::uint8) bytes[i];
        result += juce::String::charToString (b >= 0x80 && b < 0xA0 ? cp1252[b - 0x80] : (juce::juce_wchar) b);
    }

    return result;
}

juce::MemoryBlock WavChunkData::zeroEndedText (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    const auto numBytes = text.getNumBytesAsUTF8() + 1;
    juce::MemoryBlock block (numBytes + (numBytes & 1), true);
    block.copyFrom (text.toRawUTF8(), 0, numBytes - 1);
    return block;
}

juce::String WavChunkData::recordKey (const char* prefix, int index, const char* field)
{
    // Built in one buffer: a cue list brings hundreds of thousands of these keys.
    char text[96];
    std::snprintf (text, sizeof (text), "%s%d%s", prefix, index, field);
    return juce::String (text);
}

void WavChunkData::writeU32 (juce::uint8* p, juce::uint32 v) noexcept
{
    p[0] = (juce::uint8) v;
    p[1] = (juce::uint8) (v >> 8);
    p[2] = (juce::uint8) (v >> 16);
    p[3] = (juce::uint8) (v >> 24);
}

void WavChunkData::writeU16 (juce::uint8* p, juce::uint16 v) noexcept
{
    p[0] = (juce::uint8) v;
    p[1] = (juce::uint8) (v >> 8);
}

//==============================================================================
namespace
{
    // The framework's string hash keeps neighbouring key texts close in its low bits; a multiplicative
    // mix spreads them over the whole table.
    size_t slotOf (const juce::String& key, int shift) noexcept
    {
        return (size_t) (((juce::uint64) key.hash() * 0x9e3779b97f4a7c15ull) >> shift);
    }

    /** Splits a numbered key: letters, the index as the decoders write it (decimal digits, no leading
        zero, no sign), then a field shorter than the record's field buffer. */
    bool splitNumbered (const char* text, size_t& prefixLength, WavChunkData::Lookup::NumberedKey& k) noexcept
    {
        const auto* p = text;

        while (*p != 0 && ! juce::CharacterFunctions::isDigit (*p))
            ++p;

        if (p == text || *p == 0 || (*p == '0' && juce::CharacterFunctions::isDigit (p[1])))
            return false;

        prefixLength = (size_t) (p - text);
        juce::int64 index = 0;

        while (juce::CharacterFunctions::isDigit (*p) && index <= std::numeric_limits<int>::max())
            index = index * 10 + (*p++ - '0');

        const auto fieldLength = std::strlen (p);

        if (index > std::numeric_limits<int>::max() || fieldLength >= sizeof (k.field))
            return false;

        std::memcpy (k.field, p, fieldLength + 1);
        k.index = (int) index;
        return true;
    }
}

WavChunkData::Lookup::Lookup (const juce::StringPairArray& values) : source (values)
{
    const auto& keys = values.getAllKeys();
    std::vector<int> plain;
    std::vector<NumberedKey>* group = nullptr;
    std::string groupPrefix;

    // One pass: numbered keys go to their prefix's group (keys of one prefix mostly follow each other),
    // the rest to the hash table below.
    for (int i = 0; i < keys.size(); ++i)
    {
        const auto* text = keys.getReference (i).toRawUTF8();
        size_t prefixLength = 0;
        NumberedKey k {};

        if (! splitNumbered (text, prefixLength, k))
        {
            plain.push_back (i);
            continue;
        }

        if (group == nullptr || groupPrefix.compare (0, std::string::npos, text, prefixLength) != 0)
        {
            groupPrefix.assign (text, prefixLength);
            group = &numbered[groupPrefix];
        }

        k.key = i;
        group->push_back (k);
    }

    // Open addressing in one array: building it allocates once.
    const auto numSlots = juce::nextPowerOfTwo ((int) plain.size() * 2 + 2);
    shift = 64 - juce::findHighestSetBit ((juce::uint32) numSlots);
    slots.assign ((size_t) numSlots, -1);
    const auto mask = slots.size() - 1;

    for (const auto i : plain)
    {
        const auto& key = keys.getReference (i);

        for (auto s = slotOf (key, shift);; s = (s + 1) & mask)
        {
            if (slots[s] < 0)
            {
                slots[s] = i;
                break;
            }

            if (keys.getReference (slots[s]) == key)
                break; // the first of equal keys stays
        }
    }
}

const std::vector<WavChunkData::Lookup::NumberedKey>& WavChunkData::Lookup::getNumberedKeys (const char* prefix) const
{
    static const std::vector<NumberedKey> none;
    const auto it = numbered.find (prefix);
    return it == numbered.end() ? none : it->second;
}

bool WavChunkData::Lookup::contains (const juce::String& key) const
{
    return find (key) != nullptr;
}

const juce::String* WavChunkData::Lookup::find (const juce::String& key) const
{
    const auto* text = key.toRawUTF8();
    size_t prefixLength = 0;
    NumberedKey wanted {};

    if (splitNumbered (text, prefixLength, wanted))
    {
        for (const auto& k : getNumberedKeys (std::string (text, prefixLength).c_str()))
            if (k.index == wanted.index && std::strcmp (k.field, wanted.field) == 0)
                return &source.getAllValues().getReference (k.key);

        return nullptr;
    }

    const auto& keys = source.getAllKeys();
    const auto mask = slots.size() - 1;

    for (auto s = slotOf (key, shift); slots[s] >= 0; s = (s + 1) & mask)
        if (keys.getReference (slots[s]) == key)
            return &source.getAllValues().getReference (slots[s]);

    return nullptr;
}

juce::String WavChunkData::Lookup::get (const juce::String& key, const juce::String& defaultValue) const
{
    if (const auto* value = find (key))
        return *value;

    return defaultValue;
}

juce::int64 WavChunkData::Lookup::getInteger (const juce::String& key, juce::int64 defaultValue) const
{
    if (const auto* value = find (key))
        return parseInteger (*value);

    return defaultValue;
}

//==============================================================================
void WavChunkData::ParseMap::set (const juce::String& key, const juce::String& value)
{
    const auto [it, added] = index.emplace (key, keys.size());

    if (added)
    {
        keys.push_back (key);
        values.push_back (value);
    }
    else
    {
        values[it->second] = value;
    }
}

void WavChunkData::ParseMap::setAll (const juce::StringPairArray& pairs)
{
    for (int i = 0; i < pairs.size(); ++i)
        set (pairs.getAllKeys().getReference (i), pairs.getAllValues().getReference (i));
}

const juce::String* WavChunkData::ParseMap::find (const juce::String& key) const
{
    const auto it = index.find (key);
    return it == index.end() ? nullptr : &values[it->second];
}

void WavChunkData::ParseMap::addTo (juce::StringPairArray& destination) const
{
    // The framework adds a batch through an ordered map; with the pairs sorted first, that map is built
    // with one step per pair.
    std::vector<size_t> order (keys.size());
    std::iota (order.begin(), order.end(), (size_t) 0);
    // Byte order of UTF-8 text is the order of its code points, which is the framework's order of strings.
    std::sort (order.begin(), order.end(), [this] (size_t a, size_t b)
    {
        return std::strcmp (keys[a].toRawUTF8(), keys[b].toRawUTF8()) < 0;
    });

    std::map<juce::String, juce::String> sorted;

    for (const auto i : order)
        sorted.emplace_hint (sorted.end(), keys[i], values[i]);

    destination.addMap (sorted);
}

//==============================================================================
WavChunkData::RecordKeys::RecordKeys (const Lookup& keys, const char* prefix,
                                      const char* const* fields, size_t fieldCount, int count)
    : numFields (fieldCount)
{
    if (count < 1)
        return;

    struct Found
    {
        size_t slot;
        const juce::String* value;
    };

    std::vector<Found> found;
    size_t numRows = 0;

    for (const auto& k : keys.getNumberedKeys (prefix))
    {
        if (k.index >= count)
            continue;

        for (size_t f = 0; f < numFields; ++f)
        {
            if (std::strcmp (k.field, fields[f]) == 0)
            {
                found.push_back ({ (size_t) k.index * numFields + f, &keys.getValues().getAllValues().getReference (k.key) });
                numRows = juce::jmax (numRows, (size_t) k.index + 1);
                break;
            }
        }
    }

    // Only as many rows as the highest index present: a count taken from a file may be huge while
    // its records are few.
    table.resize (numRows * numFields, nullptr);

    for (const auto& f : found)
        if (table[f.slot] == nullptr)
            table[f.slot] = f.value;
}

const juce::String* WavChunkData::RecordKeys::find (int index, size_t field) const
{
    const auto slot = (size_t) index * numFields + field;
    return slot < table.size() ? table[slot] : nullptr;
}

juce::int64 WavChunkData::RecordKeys::getInteger (int index, size_t field, juce::int64 defaultValue) const
{
    if (const auto* value = find (index, field))
        return parseInteger (*value);

    return defaultValue;
}
} // namespace juce::mod

namespace juce::mod
{
void WavChunkData::writeTextField (juce::uint8* field, size_t fieldSize, const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    const auto* start = p.getAddress();
    size_t used = 0;

    while (! p.isEmpty())
    {
        auto next = p;
        ++next;
        const auto charBytes = (size_t) (next.getAddress() - p.getAddress());

        if (used + charBytes > fieldSize)
            break;

        used += charBytes;
        p = next;
    }

    std::memcpy (field, start, used);

    if (used < fieldSize)
        field[used] = 0;
}
} // namespace juce::mod
