/*
 * Wraps realpath and stat for the path helpers; both take the file's UTF-8 path.
 */
#include "app/PosixPath.h"
#include "app/DiskName.h"

#include <cstdlib>
#include <sys/stat.h>

juce::String PosixPath::resolved (const juce::File& file)
{
    juce::String result;

    // With a null buffer realpath allocates the result, which must be released with free.
    if (char* path = ::realpath (of (file), nullptr))
    {
        result = DiskName::fromBytes (path);   // a name that is not valid UTF-8 stays recognisable
        ::free (path);
    }

    return result;
}

bool PosixPath::isRegularFile (const juce::File& file)
{
    struct stat info {};
    return file.getFullPathName().isNotEmpty() && ::stat (of (file), &info) == 0 && S_ISREG (info.st_mode);
}
