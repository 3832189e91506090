#pragma once

#include <juce_core/juce_core.h>

namespace juce::mod
{
/** A four-character chunk id as the 32-bit little-endian integer made of its four bytes. */
constexpr int chunkName (const char (&name)[5]) noexcept
{
    return static_cast<int> (static_cast<uint32> (static_cast<uint8> (name[0]))
                             | (static_cast<uint32> (static_cast<uint8> (name[1])) << 8)
                             | (static_cast<uint32> (static_cast<uint8> (name[2])) << 16)
                             | (static_cast<uint32> (static_cast<uint8> (name[3])) << 24));
}
} // namespace juce::mod
