#include "audiofiles/WavChunkData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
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
namespace
{
    size_t hashBytes (const char* text) noexcept
    {
        juce::uint64 h = 0xcbf29ce484222325ull;

        for (; *text != 0; ++text)
            h = (h ^ (juce::uint8) *text) * 0x100000001b3ull;

        return (size_t) (h ^ (h >> 29));
    }

    /** A key's first 16 bytes as two big-endian numbers (zero past its end), so that most comparisons
        of the byte order read only a small array instead of strings all over the heap. */
    struct SortEntry
    {
        juce::uint64 head[2];
        const char* text;
        size_t length;
        size_t index;

        SortEntry (const juce::String& key, size_t i) noexcept : head {}, text (key.toRawUTF8()), length (0), index (i)
        {
            for (int w = 0; w < 2; ++w)
                for (int b = 0; b < 8; ++b)
                {
                    const auto c = (juce::uint8) (length == (size_t) (w * 8 + b) ? text[length] : 0);
                    head[w] = (head[w] << 8) | c;
                    length += (c != 0 ? 1 : 0);
                }

            if (length == 16)
                length += std::strlen (text + 16);
        }

        bool operator< (const SortEntry& other) const noexcept
        {
            if (head[0] != other.head[0])
                return head[0] < other.head[0];

            if (head[1] != other.head[1])
                return head[1] < other.head[1];

            // Equal heads of a key shorter than 16 bytes mean equal keys.
            return length >= 16 && other.length >= 16 && std::strcmp (text + 16, other.text + 16) < 0;
        }
    };

    /** Keys compared as juce::String::toLowerCase() of each would compare them, without making those
        strings: the same folding of every character, ASCII through a table made from it. */
    class CaseFolding
    {
    public:
        CaseFolding()
        {
            for (juce::juce_wchar c = 0; c < 128; ++c)
                ascii[c] = juce::CharacterFunctions::toLowerCase (c);
        }

        size_t hash (const char* text) const noexcept
        {
            juce::uint64 h = 0xcbf29ce484222325ull;
            juce::CharPointer_UTF8 p (text);

            for (auto c = next (p); c != 0; c = next (p))
                h = (h ^ (juce::uint32) c) * 0x100000001b3ull;

            return (size_t) (h ^ (h >> 29));
        }

        bool equal (const char* a, const char* b) const noexcept
        {
            juce::CharPointer_UTF8 p (a), q (b);

            for (;;)
            {
                const auto c = next (p);

                if (c != next (q))
                    return false;

                if (c == 0)
                    return true;
            }
        }

    private:
        juce::juce_wchar next (juce::CharPointer_UTF8& p) const noexcept
        {
            const auto byte = (juce::uint8) *p.getAddress();

            if (byte < 128)
            {
                if (byte != 0)
                    ++p;

                return ascii[byte];
            }

            return juce::CharacterFunctions::toLowerCase (p.getAndAdvance());
        }

        juce::juce_wchar ascii[128];
    };

    /** Open addressing: the slot array's size for n keys, a power of two at most half full. */
    size_t slotCountFor (size_t n) noexcept
    {
        return (size_t) juce::nextPowerOfTwo ((int) juce::jmax ((size_t) 8, n * 2));
    }
}

void WavChunkData::ParseMap::set (const juce::String& key, const juce::String& value)
{
    const auto hash = hashBytes (key.toRawUTF8());

    if (slots.size() < slotCountFor (keys.size() + 1))
    {
        slots.assign (slotCountFor (keys.size() + 1) * 2, -1);
        const auto mask = slots.size() - 1;

        for (size_t i = 0; i < keys.size(); ++i)
        {
            auto s = hashes[i] & mask;

            while (slots[s] >= 0)
                s = (s + 1) & mask;

            slots[s] = (int) i;
        }
    }

    const auto mask = slots.size() - 1;

    for (auto s = hash & mask;; s = (s + 1) & mask)
    {
        const auto i = slots[s];

        if (i < 0)
        {
            slots[s] = (int) keys.size();
            keys.push_back (key);
            values.push_back (value);
            hashes.push_back (hash);
            return;
        }

        if (hashes[(size_t) i] == hash && keys[(size_t) i] == key)
        {
            values[(size_t) i] = value;
            return;
        }
    }
}

void WavChunkData::ParseMap::setAll (const juce::StringPairArray& pairs)
{
    for (int i = 0; i < pairs.size(); ++i)
        set (pairs.getAllKeys().getReference (i), pairs.getAllValues().getReference (i));
}

const juce::String* WavChunkData::ParseMap::find (const juce::String& key) const
{
    if (slots.empty())
        return nullptr;

    const auto mask = slots.size() - 1;

    const auto hash = hashBytes (key.toRawUTF8());

    for (auto s = hash & mask; slots[s] >= 0; s = (s + 1) & mask)
        if (hashes[(size_t) slots[s]] == hash && keys[(size_t) slots[s]] == key)
            return &values[(size_t) slots[s]];

    return nullptr;
}

void WavChunkData::ParseMap::addTo (juce::StringPairArray& destination, bool destinationIgnoresCase) const
{
    // Byte order of UTF-8 text is the order of its code points, which is the framework's order of strings.
    std::vector<SortEntry> order;
    order.reserve (keys.size());

    for (size_t i = 0; i < keys.size(); ++i)
        order.emplace_back (keys[i], i);

    std::sort (order.begin(), order.end());

    if (destination.size() > 0)
    {
        // Merging into existing pairs: the framework's own way, through an ordered map built with one
        // step per pair.
        std::map<juce::String, juce::String> sorted;

        for (const auto& e : order)
            sorted.emplace_hint (sorted.end(), keys[e.index], values[e.index]);

        destination.addMap (sorted);
        return;
    }

    // An empty map gets the arrays that addMap would leave in it, made in one pass: its ordered map of
    // every key (and, for a map that ignores case, a lower-case copy of each) cost more than the parse.
    juce::StringArray outKeys, outValues;
    outKeys.ensureStorageAllocated ((int) order.size());
    outValues.ensureStorageAllocated ((int) order.size());

    if (! destinationIgnoresCase)
    {
        for (const auto& e : order)
        {
            outKeys.add (keys[e.index]);
            outValues.add (values[e.index]);
        }
    }
    else
    {
        const CaseFolding folding;
        std::vector<int> folded (slotCountFor (order.size()), -1);
        const auto mask = folded.size() - 1;

        for (const auto& e : order)
        {
            auto s = folding.hash (e.text) & mask;

            while (folded[s] >= 0 && ! folding.equal (outKeys.getReference (folded[s]).toRawUTF8(), e.text))
                s = (s + 1) & mask;

            if (folded[s] >= 0)
            {
                outValues.getReference (folded[s]) = values[e.index];   // the first key's place, the last value
                continue;
            }

            folded[s] = outKeys.size();
            outKeys.add (keys[e.index]);
            outValues.add (values[e.index]);
        }
    }

    // The framework offers no way to hand over whole arrays; these are the map's own, and the map is
    // no const object.
    const_cast<juce::StringArray&> (destination.getAllKeys()) = std::move (outKeys);
    const_cast<juce::StringArray&> (destination.getAllValues()) = std::move (outValues);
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
