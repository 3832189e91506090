/*
 * Takes the last path component by string search, trimming trailing slashes first: "/a/b//" gives
 * "b", and "/" gives an empty name.
 */
#include "app/FileNameOfPath.h"

juce::String fileNameOfPath (const juce::String& path)
{
    if (! path.endsWithChar ('/'))
        return path.substring (path.lastIndexOfChar ('/') + 1);

    auto end = path.length();

    while (end > 0 && path[end - 1] == '/')
        --end;

    const auto trimmed = path.substring (0, end);
    return trimmed.substring (trimmed.lastIndexOfChar ('/') + 1);
}
