#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <sys/stat.h>
#include <unistd.h>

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

/** A folder on another volume than the temporary folder, when this machine has one (a RAM disk). */
inline juce::File otherVolumeFolder (const juce::File& near)
{
    struct stat here {}, there {};

    if (::stat (near.getFullPathName().toRawUTF8(), &here) != 0 || ::stat ("/dev/shm", &there) != 0
        || here.st_dev == there.st_dev || ::access ("/dev/shm", W_OK) != 0)
        return {};

    auto folder = juce::File ("/dev/shm").getNonexistentChildFile ("wavorium-test-", {}, false);
    return folder.createDirectory().wasOk() ? folder : juce::File();
}
} // namespace file_operation_test
