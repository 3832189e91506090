#include "audiofiles/MultiMonoFileName.h"

#include <regex>

namespace
{
const std::regex& memberNamePattern()
{
    // Compiled once; thread-safe static initialisation, read-only afterwards.
    static const std::regex pattern (R"(^(.+_)(TR)?(\d{1,2})\.wav$)", std::regex::ECMAScript);
    return pattern;
}
} // namespace

bool parseMultiMonoFileName (const juce::String& fileName, juce::String* base, juce::String* channel)
{
    const std::string name (fileName.toRawUTF8());
    std::smatch match;

    if (! std::regex_match (name, match, memberNamePattern()))
        return false;

    if (base != nullptr)
        *base = juce::String::fromUTF8 (match[1].str().c_str()) + juce::String::fromUTF8 (match[2].str().c_str());

    if (channel != nullptr)
        *channel = juce::String (match[3].str());

    return true;
}

juce::String makeMultiMonoBase (const juce::String& name)
{
    if (name.endsWith ("_") || name.endsWith ("_TR"))
        return name;

    return name + "_";
}
