#include "audiofiles/MultiMonoFileName.h"

#include <cstring>

namespace
{
bool isAsciiDigit (char c) noexcept { return c >= '0' && c <= '9'; }
} // namespace

// The names matched are those of the pattern ^(.+_)(TR)?(\d{1,2})\.wav$ (ECMAScript, so '.' is any
// character but a line break), checked by hand: the file list asks this of every mono file on each
// regroup, where a regular expression costs microseconds a name. What follows the separating '_'
// holds no '_', so it is the last one in the name.
bool parseMultiMonoFileName (const juce::String& fileName, juce::String* base, juce::String* channel)
{
    const char* const name = fileName.toRawUTF8();
    const auto length = std::strlen (name);
    constexpr size_t extensionLength = 4;

    if (length < extensionLength || std::memcmp (name + length - extensionLength, ".wav", extensionLength) != 0)
        return false;

    const char* const separator = std::strrchr (name, '_');

    if (separator == nullptr || separator == name)
        return false;

    for (auto* c = name; c < separator; ++c)
        if (*c == '\n' || *c == '\r')
            return false;

    const char* digits = separator + 1;

    if (digits[0] == 'T' && digits[1] == 'R')
        digits += 2;

    const char* const digitsEnd = name + length - extensionLength;
    const auto numDigits = digitsEnd - digits;

    if (numDigits < 1 || numDigits > 2 || ! isAsciiDigit (digits[0]) || ! isAsciiDigit (digitsEnd[-1]))
        return false;

    if (base != nullptr)
        *base = juce::String::fromUTF8 (name, (int) (digits - name));

    if (channel != nullptr)
        *channel = juce::String::fromUTF8 (digits, (int) numDigits);

    return true;
}

juce::String makeMultiMonoBase (const juce::String& name)
{
    if (name.endsWith ("_") || name.endsWith ("_TR"))
        return name;

    return name + "_";
}
