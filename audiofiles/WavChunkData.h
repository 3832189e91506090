#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace juce::mod
{
/** Byte, number and text helpers shared by the metadata chunk decoders and encoders. */
struct WavChunkData
{
    /** The id of a four-character chunk, as the 32-bit little-endian number of its bytes. */
    static constexpr juce::uint32 makeId (const char (&text)[5]) noexcept
    {
        return (juce::uint32) (juce::uint8) text[0]
             | ((juce::uint32) (juce::uint8) text[1] << 8)
             | ((juce::uint32) (juce::uint8) text[2] << 16)
             | ((juce::uint32) (juce::uint8) text[3] << 24);
    }

    /** Reads up to numBytes from the stream, never allocating more than the stream actually delivers
        (a size taken from a file may lie). The block holds exactly the bytes read. */
    static juce::MemoryBlock readBlock (juce::InputStream& input, juce::int64 numBytes);

    /** Decimal integer text: leading white space and one sign allowed, stops at the first other
        character, no digits gives 0; saturates at the 64-bit limits. */
    static juce::int64 parseInteger (const juce::String& text) noexcept;

    /** Text of a fixed field: the bytes up to the first zero byte or the field's end, as UTF-8
        (bytes that are not valid UTF-8 are taken as Windows-1252 rather than dropped). */
    static juce::String readText (const void* data, size_t maxBytes);

    /** Writes as many whole UTF-8 characters of the text as fit into the field, followed by a zero
        byte when there is room for one. */
    static void writeTextField (juce::uint8* field, size_t fieldSize, const juce::String& text) noexcept;

    /** A chunk block holding the text's UTF-8 bytes and a terminating zero, with one more zero byte
        when that count is odd; empty for an empty text. */
    static juce::MemoryBlock zeroEndedText (const juce::String& text);

    /** The most bytes read for one text-carrying chunk or value: far above anything real, low enough
        that a lying size in a huge file cannot claim gigabytes of memory. */
    static constexpr juce::int64 maxTextBytes = (juce::int64) 64 * 1024 * 1024;

    /** The key of one field of a numbered record: prefix, index in decimal, field (Cue12Offset). */
    static juce::String recordKey (const char* prefix, int index, const char* field);

    /** Signed 32-bit count from integer text: its low 32 bits, as the decoders read a count field. */
    static int parseCount (const juce::String& text) noexcept    { return (int) (juce::uint32) parseInteger (text); }

    /** Little-endian field readers on a buffer that is known to hold the field. */
    static juce::uint32 readU32 (const juce::uint8* p) noexcept   { return juce::ByteOrder::littleEndianInt (p); }
    static juce::uint16 readU16 (const juce::uint8* p) noexcept   { return juce::ByteOrder::littleEndianShort (p); }

    static void writeU32 (juce::uint8* p, juce::uint32 v) noexcept;
    static void writeU16 (juce::uint8* p, juce::uint16 v) noexcept;

    /** Exact-case key index of a metadata map, built in one pass over its keys: the encoders look keys
        up through it (juce::StringPairArray searches linearly), and their numbered record keys
        (Cue12Offset) are sorted out in the same pass. A save builds one for all encoders; a map given
        where an index is expected gets its own. The first of equal keys wins, as in the array. */
    class Lookup
    {
    public:
        Lookup (const juce::StringPairArray& values);   // implicit: each encoder also takes a plain map

        bool contains (const juce::String& key) const;
        /** The value, or nullptr when the key is absent. */
        const juce::String* find (const juce::String& key) const;
        juce::String get (const juce::String& key, const juce::String& defaultValue = {}) const;
        /** The key parsed as an integer, or the default when the key is absent. */
        juce::int64 getInteger (const juce::String& key, juce::int64 defaultValue = 0) const;

        const juce::StringPairArray& getValues() const noexcept     { return source; }

        /** A key of the form prefix (no digits), decimal index without leading zeros, field (Cue12Offset),
            with its field copied out so that matching it reads this array alone. */
        struct NumberedKey
        {
            char field[16];
            int index, key;
        };

        /** The numbered keys with the given prefix, in the map's order. */
        const std::vector<NumberedKey>& getNumberedKeys (const char* prefix) const;

    private:
        const juce::StringPairArray& source;
        std::vector<int> slots;
        int shift = 0;
        std::unordered_map<std::string, std::vector<NumberedKey>> numbered;

        JUCE_DECLARE_NON_COPYABLE (Lookup)
    };

    /** The exact-case map that the reader's chunk walk fills: a key produced twice keeps the later value
        at its first place, and adding a key costs one hash look-up however many keys a cue list brought
        (juce::StringPairArray::set searches linearly). */
    class ParseMap
    {
    public:
        void set (const juce::String& key, const juce::String& value);
        /** Sets every pair of the array, in its order. */
        void setAll (const juce::StringPairArray& pairs);

        int size() const noexcept                       { return (int) keys.size(); }
        /** The value, or nullptr when the key is absent. */
        const juce::String* find (const juce::String& key) const;

        /** Adds every pair to the map in the byte order of the keys, as juce::StringPairArray::addMap of
            the pairs does: destinationIgnoresCase must be the map's own rule, under which keys equal but
            for case keep the first key's place and the last key's value. */
        void addTo (juce::StringPairArray& destination, bool destinationIgnoresCase) const;

    private:
        std::vector<juce::String> keys, values;
        std::vector<size_t> hashes;   // of each key's UTF-8 bytes
        std::vector<int> slots;       // open addressing over the keys
    };

    /** The values of a chunk's numbered record keys (prefix, index in decimal without leading zeros,
        field: Cue12Offset), taken from the index's numbered keys, so that encoding n records costs n
        steps rather than one built key text and key search per field. Indices from count on are
        ignored. The first of equal keys wins, as in Lookup. */
    class RecordKeys
    {
    public:
        template <size_t numFields>
        RecordKeys (const Lookup& keys, const char* prefix, const char* const (&fields)[numFields], int count)
            : RecordKeys (keys, prefix, fields, numFields, count) {}

        RecordKeys (const Lookup& keys, const char* prefix, const char* const* fields, size_t numFields, int count);

        /** The value of the record's field (its position in the field list), or nullptr when absent. */
        const juce::String* find (int index, size_t field) const;
        /** The value parsed as an integer, or the default when the key is absent. */
        juce::int64 getInteger (int index, size_t field, juce::int64 defaultValue) const;

        /** Records from this index on have no keys at all. */
        int getNumRowsWithKeys() const noexcept      { return (int) (table.size() / numFields); }

    private:
        size_t numFields;
        std::vector<const juce::String*> table;
    };
};
} // namespace juce::mod
