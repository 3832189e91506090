/*
 * Splits and builds multi-mono WAV file names: a base ending in an underscore, optionally followed
 * by TR, then a one- or two-digit channel number.
 */
#pragma once
// TEMPORARY stand-ins until the multi-mono name rules land; removed then.

#include <juce_core/juce_core.h>
#include <regex>

inline bool parseMultiMonoFileName (const juce::String& fileName, juce::String* base, juce::String* channel)
{
    // For example "kick_TR3.wav" gives base "kick_TR" and channel "3"; an upper-case ".WAV" does
    // not match.
    static const std::regex pattern (R"(^(.+_)(TR)?(\d{1,2})\.wav$)", std::regex::ECMAScript);
    const std::string name (fileName.toRawUTF8());
    std::smatch match;

    if (! std::regex_match (name, match, pattern))
        return false;

    if (base != nullptr)
        *base = juce::String::fromUTF8 (match[1].str().c_str()) + juce::String::fromUTF8 (match[2].str().c_str());

    if (channel != nullptr)
        *channel = juce::String (match[3].str());

    return true;
}

inline juce::String makeMultiMonoBase (const juce::String& name)
{
    return name.endsWith ("_") || name.endsWith ("_TR") ? name : name + "_";
}
