#include "app/PosixPath.h"

#include <cstdlib>
#include <sys/stat.h>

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

bool PosixPath::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (of (file), &info) == 0 && S_ISREG (info.st_mode);
}
