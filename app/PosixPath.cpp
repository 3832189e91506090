#include "app/PosixPath.h"

#include <cstdlib>

juce::String PosixPath::resolved (const juce::File& file)
{
    juce::String result;

    if (char* path = ::realpath (of (file), nullptr))
    {
        result = juce::CharPointer_UTF8 (path);
        ::free (path);
    }

    return result;
}
