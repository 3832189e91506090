#include "editor/WaveTempFolderCleaner.h"
#include "editor/WaveTempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** A real folder (not a link) of this user, opened; -1 otherwise. */
int openOwnFolder (int at, const char* path)
{
    const int fd = ::openat (at, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};

    if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISDIR (info.st_mode) || info.st_uid != ::geteuid()))
    {
        ::close (fd);
        return -1;
    }

    return fd;
}
} // namespace

WaveTempFolderCleaner::WaveTempFolderCleaner() : juce::Thread ("WaveTempFolderCleaner")
{
    takeStock();

    if (! leftovers.empty() && ownFolder >= 0)
        startThread (juce::Thread::Priority::low);
}

WaveTempFolderCleaner::~WaveTempFolderCleaner()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);

    if (ownFolder >= 0)
        ::close (ownFolder);

    // Closing the folder lets go of the lock.
    if (userFolder >= 0)
        ::close (userFolder);
}

void WaveTempFolderCleaner::takeStock()
{
    userFolder = openOwnFolder (AT_FDCWD, WaveTempFolder::getUserFolder().getFullPathName().toRawUTF8());

    // Another running program of this user holds the folder: its copies are in use.
    if (userFolder < 0 || ::flock (userFolder, LOCK_EX | LOCK_NB) != 0)
    {
        if (userFolder >= 0)
            ::close (userFolder);

        userFolder = -1;
        return;
    }

    ownFolder = openOwnFolder (userFolder, WaveTempFolder::folderName);

    if (ownFolder < 0)
        return;

    const int listed = ::dup (ownFolder);
    auto* dir = listed >= 0 ? ::fdopendir (listed) : nullptr;

    if (dir == nullptr)
    {
        if (listed >= 0)
            ::close (listed);

        return;
    }

    while (auto* entry = ::readdir (dir))
        if (WaveTempFolder::isTempFileName (juce::String::fromUTF8 (entry->d_name)))
            leftovers.emplace_back (entry->d_name);

    ::closedir (dir);

    // An empty folder of copies is a leftover too.
    if (leftovers.empty())
        ::unlinkat (userFolder, WaveTempFolder::folderName, AT_REMOVEDIR);
}

void WaveTempFolderCleaner::run()
{
    for (const auto& name : leftovers)
    {
        if (threadShouldExit())
            return;

        // Only the user's own regular files: a link, or anything another program put here, stays.
        struct stat info {};

        if (::fstatat (ownFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG (info.st_mode)
            && info.st_uid == ::geteuid())
            ::unlinkat (ownFolder, name.c_str(), 0);
    }

    // Fails while anything else is in it, a copy of this run included.
    ::unlinkat (userFolder, WaveTempFolder::folderName, AT_REMOVEDIR);
}
