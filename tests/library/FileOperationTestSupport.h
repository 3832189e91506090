#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>

namespace file_operation_test
{
/** Writes a small text file, creating its folders. */
inline juce::File write (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    EXPECT_TRUE (file.replaceWithText (text));
    return file;
}

/** True when the file itself is a symbolic link (not what it points to). */
inline bool isLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}
} // namespace file_operation_test
