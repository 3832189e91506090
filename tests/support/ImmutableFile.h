#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testing_support
{
/** Makes a file or folder immutable (as chattr +i does) while it lives: nothing renames, deletes or
    changes it, nor anything in it when it is a folder, even for root. A link is never followed.
    isSet is false where the file system does not offer the flag; the test then skips. */
class ScopedImmutable
{
public:
    explicit ScopedImmutable (const juce::File& fileToLock)
        : fd (::open (fileToLock.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK))
    {
        int flags = 0;

        if (fd >= 0 && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags |= FS_IMMUTABLE_FL;
            set = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }

    ~ScopedImmutable()
    {
        int flags = 0;

        if (set && ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0)
        {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl (fd, FS_IOC_SETFLAGS, &flags);
        }

        if (fd >= 0)
            ::close (fd);
    }

    bool isSet() const noexcept { return set; }

private:
    const int fd;
    bool set = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedImmutable)
};
} // namespace testing_support

/** Skips the test where the file system cannot make the file immutable. */
#define WAVORIUM_REQUIRE_IMMUTABLE(lock) \
    if (! (lock).isSet()) GTEST_SKIP() << "the file system offers no immutable flag here"
