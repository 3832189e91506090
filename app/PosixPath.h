#pragma once

#include <juce_core/juce_core.h>

/** A file's path as the system calls take it, and as the system resolves it. */
struct PosixPath
{
    /** The full path as UTF-8, valid as long as the file object lives. */
    static const char* of (const juce::File& file) { return file.getFullPathName().toRawUTF8(); }

    /** The path with every symbolic link, "." and ".." resolved; empty when it does not exist. */
    static juce::String resolved (const juce::File& file);

    /** True when the path leads to a regular file (a symbolic link to one included): no folder, pipe,
        socket or device. */
    static bool isRegularFile (const juce::File& file);

    /** True when the resolved path is the folder or lies inside it; false when either is empty. */
    static bool isSameOrInside (const juce::String& path, const juce::String& folder)
    {
        return path.isNotEmpty() && folder.isNotEmpty()
            && (path == folder || folder == "/" || path.startsWith (folder + "/"));
    }
};
