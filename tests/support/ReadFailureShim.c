/*  Makes reads of one file fail with EIO from a byte offset on, as a disk or a network share that
    drops out does. Loaded with LD_PRELOAD into a test's child process (or the program).

    WAVORIUM_READ_FAILURE_CONTROL names a control file. While it exists it holds "<offset> <path>":
    every read, pread or pread64 of that file (the same device and inode as the path, looked up at
    each read) that reaches the offset fails; a read that starts before it stops at it. Without the
    control file every read goes through, so a test arms the failure only while a job runs.
*/
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

typedef ssize_t (*ReadFunction) (int, void*, size_t);
typedef ssize_t (*PreadFunction) (int, void*, size_t, off_t);

static ReadFunction realRead (void)
{
    static ReadFunction f;
    if (f == NULL)
        f = (ReadFunction) dlsym (RTLD_NEXT, "read");
    return f;
}

static PreadFunction realPread (void)
{
    static PreadFunction f;
    if (f == NULL)
        f = (PreadFunction) dlsym (RTLD_NEXT, "pread");
    return f;
}

/* The offset from which reads of fd fail, or -1 when they do not. Keeps errno as it was. */
static off_t failureOffset (int fd)
{
    const char* control = getenv ("WAVORIUM_READ_FAILURE_CONTROL");

    if (control == NULL || *control == 0)
        return -1;

    const int savedErrno = errno;
    off_t result = -1;
    struct stat info;

    if (stat (control, &info) == 0)
    {
        const int cfd = open (control, O_RDONLY | O_CLOEXEC);

        if (cfd >= 0)
        {
            char text[8192];
            ssize_t n = realPread() (cfd, text, sizeof (text) - 1, 0);
            close (cfd);

            if (n > 0)
            {
                text[n] = 0;
                char* end = NULL;
                const long long offset = strtoll (text, &end, 10);

                while (end != NULL && *end == ' ')
                    ++end;

                if (end != NULL && *end != 0)
                {
                    end[strcspn (end, "\r\n")] = 0;

                    struct stat target, opened;

                    if (stat (end, &target) == 0 && fstat (fd, &opened) == 0 && S_ISREG (opened.st_mode)
                        && target.st_dev == opened.st_dev && target.st_ino == opened.st_ino)
                        result = (off_t) offset;
                }
            }
        }
    }

    errno = savedErrno;
    return result;
}

/* How many of count bytes from position may be read; -1 (errno EIO) when none. */
static ssize_t allowed (int fd, off_t position, size_t count)
{
    const off_t offset = failureOffset (fd);

    if (offset < 0 || count == 0)
        return (ssize_t) count;

    if (position >= offset)
    {
        errno = EIO;
        return -1;
    }

    return (ssize_t) ((off_t) count < offset - position ? (off_t) count : offset - position);
}

ssize_t pread (int fd, void* buffer, size_t count, off_t position)
{
    const ssize_t n = allowed (fd, position, count);
    return n < 0 ? -1 : realPread() (fd, buffer, (size_t) n, position);
}

ssize_t pread64 (int fd, void* buffer, size_t count, off_t position)
{
    return pread (fd, buffer, count, position);
}

ssize_t read (int fd, void* buffer, size_t count)
{
    const int savedErrno = errno;
    const off_t position = lseek (fd, 0, SEEK_CUR);   /* fails for pipes and sockets */
    errno = savedErrno;

    if (position < 0)
        return realRead() (fd, buffer, count);

    const ssize_t n = allowed (fd, position, count);
    return n < 0 ? -1 : realRead() (fd, buffer, (size_t) n);
}
