#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <vector>

/** A name prepared once for sorting in compareFileNamesNaturally's order: every character is decoded
    and classified when the key is made, so a sort of many names does not decode them and ask the
    C library about each character again in every comparison. compare() walks the names exactly as
    the natural comparison does (the same steps, from the same character answers), so the order is
    the same for any text, including malformed UTF-8 (but for a cut-short sequence at the very end
    that reads as a space, where the framework's own walk steps past the end). */
class FileNameSortKey
{
public:
    /** The answers for the ASCII characters, worked out once for many keys. */
    class AsciiClasses
    {
    public:
        AsciiClasses();

    private:
        friend class FileNameSortKey;
        std::array<juce::juce_wchar, 128> upper;
        std::array<juce::uint8, 128> flags;
    };

    FileNameSortKey() = default;
    FileNameSortKey (const juce::String& name, const AsciiClasses& ascii);
    explicit FileNameSortKey (const juce::String& name);

    /** Negative, zero or positive exactly as compareFileNamesNaturally (name, other's name). */
    int compare (const FileNameSortKey& other) const noexcept;

    /** Negative, zero or positive exactly as compareNamesIgnoringCase (name, other's name): natural
        and ignoring case, without compare's tie-break on the exact text. */
    int compareIgnoringCase (const FileNameSortKey& other) const noexcept { return compareNaturally (other); }

    const juce::String& getName() const noexcept { return name; }

private:
    enum Flag : juce::uint8
    {
        space = 1,            // LetterCase's whitespace test of the character at this position
        byteDigit = 2,        // the framework's isDigit at this position (its first byte)
        wideDigit = 4,        // the character is a digit 0-9
        upperIsAlnum = 8      // LetterCase's letter-or-digit test of its folded case
    };

    /** What the natural comparison needs at one byte offset of the name, packed in 8 bytes so a
        sort touches as little memory as it can (decoded values have at most 22 bits). */
    struct Unit
    {
        juce::uint64 character : 22;   // as the framework decodes it there
        juce::uint64 upper : 22;       // folded case
        juce::uint64 advance : 3;      // bytes the framework's getAndAdvance moves on
        juce::uint64 increment : 3;    // bytes its operator++ moves on (within the name)
        juce::uint64 flags : 4;
        juce::uint64 atEnd : 1;        // the terminating zero
    };

    int compareNaturally (const FileNameSortKey& other) const noexcept;
    size_t endOfWhitespace (size_t i) const noexcept;
    static int compareDigitRuns (const Unit* a, const Unit* b, bool digitByDigit) noexcept;

    juce::String name;
    std::vector<Unit> units;   // one per byte offset, the terminating zero included
};
