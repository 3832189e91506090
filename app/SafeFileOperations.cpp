#include "app/SafeFileOperations.h"
#include "app/DiskName.h"
#include "app/FileNameOfPath.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <unordered_set>

namespace
{
const char* pathOf (const juce::File& file)    { return PosixPath::of (file); }

bool lstatOf (const juce::File& file, struct stat& info)
{
    return file.getFullPathName().isNotEmpty() && ::lstat (pathOf (file), &info) == 0;
}

/** True when the target is the source or would lie inside it, also through symbolic links. */
bool targetIsSourceOrInside (const juce::File& source, const juce::File& target)
{
    if (target == source || target.isAChildOf (source))
        return true;

    const auto realSource = PosixPath::resolved (source);
    return PosixPath::isSameOrInside (PosixPath::resolved (target.getParentDirectory()), realSource)
        || PosixPath::resolved (target) == realSource;
}

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto written = ::write (fd, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }

        data += written;
        size -= (size_t) written;
    }

    return true;
}

/** Flushes a folder's entries to the disk, so the names made in it last as well as the contents.
    A file system that cannot sync a folder (EINVAL) keeps its entries with the files. */
bool syncFolder (const juce::File& folder)
{
    const int fd = ::open (pathOf (folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd < 0)
        return false;

    const auto synced = ::fsync (fd) == 0 || errno == EINVAL;
    return ::close (fd) == 0 && synced;
}

/** Copies the content, flushed to the disk before it returns: until then a pulled card or a crash
    would lose a copy already reported as done. */
bool copyFileContent (const juce::File& source, const juce::File& target)
{
    // Without O_NONBLOCK, opening a named pipe waits for a writer that may never come.
    const int in = ::open (pathOf (source), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (in < 0)
        return false;

    struct stat info {};

    if (::fstat (in, &info) != 0 || ! S_ISREG (info.st_mode)
        || ::fcntl (in, F_SETFL, ::fcntl (in, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close (in);
        return false;
    }

    // O_EXCL fails on anything at the target, a dangling link included.
    const int out = ::open (pathOf (target), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (out < 0)
    {
        ::close (in);
        return false;
    }

    bool ok = true;
    juce::HeapBlock<char> buffer (1 << 20);

    for (;;)
    {
        const auto numRead = ::read (in, buffer.get(), 1 << 20);

        if (numRead == 0)
            break;

        if (numRead < 0)
        {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }

        if (! writeAll (out, buffer.get(), (size_t) numRead))
        {
            ok = false;
            break;
        }
    }

    if (ok)
    {
        ::fchmod (out, info.st_mode & 07777);
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        ::futimens (out, times);

        if (::fsync (out) != 0)
            ok = false;
    }

    if (::close (out) != 0)
        ok = false;

    ::close (in);

    if (! ok)
        ::unlink (pathOf (target));

    return ok;
}

/** copyFileContent with the new name flushed too; a failure removes the copy. */
bool copyFileWithItsName (const juce::File& source, const juce::File& target)
{
    if (! copyFileContent (source, target))
        return false;

    if (syncFolder (target.getParentDirectory()))
        return true;

    ::unlink (pathOf (target));
    return false;
}

bool copyLink (const juce::File& source, const juce::File& target)
{
    char buffer[4096];
    const auto length = ::readlink (pathOf (source), buffer, sizeof (buffer) - 1);

    if (length < 0)
        return false;

    buffer[length] = 0;
    return ::symlink (buffer, pathOf (target)) == 0;
}

bool copyFolderContent (const juce::File& source, const juce::File& target)
{
    DIR* dir = ::opendir (pathOf (source));

    if (dir == nullptr)
        return false;

    bool ok = true;

    while (ok)
    {
        errno = 0;
        auto* entry = ::readdir (dir);

        if (entry == nullptr)
        {
            ok = (errno == 0);
            break;
        }

        const juce::String name (DiskName::fromBytes (entry->d_name));

        if (name == "." || name == "..")
            continue;

        const auto from = folderChild (source, name);
        const auto to = folderChild (target, name);
        struct stat info {};

        if (! lstatOf (from, info))
        {
            ok = false;
        }
        else if (S_ISDIR (info.st_mode))
        {
            ok = ::mkdir (pathOf (to), 0700) == 0
              && copyFolderContent (from, to);
            ::chmod (pathOf (to), info.st_mode & 07777);
            const struct timespec times[2] = { info.st_atim, info.st_mtim };
            ::utimensat (AT_FDCWD, pathOf (to), times, 0);
        }
        else if (S_ISREG (info.st_mode))
        {
            ok = copyFileContent (from, to);
        }
        else if (S_ISLNK (info.st_mode))
        {
            ok = copyLink (from, to);
        }
        // Sockets, pipes and devices are not files a user copies; they are left out.
    }

    ::closedir (dir);
    return ok && syncFolder (target);
}

/** Gives the owner every right on a folder that a failed copy made and on each folder inside it:
    a read-only folder copied before the failure would otherwise keep its contents from being
    removed. Links are never followed. */
void makeCopiedFoldersRemovable (const juce::File& folder)
{
    struct stat info {};

    if (! lstatOf (folder, info) || ! S_ISDIR (info.st_mode))
        return;

    ::chmod (pathOf (folder), (info.st_mode & 07777) | S_IRWXU);
    DIR* dir = ::opendir (pathOf (folder));

    if (dir == nullptr)
        return;

    while (auto* entry = ::readdir (dir))
    {
        const juce::String name (DiskName::fromBytes (entry->d_name));

        if (name != "." && name != "..")
            makeCopiedFoldersRemovable (folderChild (folder, name));
    }

    ::closedir (dir);
}

bool copyFolder (const juce::File& source, const juce::File& target)
{
    struct stat info {};

    if (source.getFullPathName().isEmpty() || ::stat (pathOf (source), &info) != 0 || ! S_ISDIR (info.st_mode))
        return false;

    if (target.getFullPathName().isEmpty() || targetIsSourceOrInside (source, target))
        return false;

    if (::mkdir (pathOf (target), 0700) != 0)
        return false;

    // From here on the target is ours: a failed copy removes it again.
    if (! copyFolderContent (source, target) || ! syncFolder (target.getParentDirectory()))
    {
        makeCopiedFoldersRemovable (target);
        target.deleteRecursively (false);
        return false;
    }

    ::chmod (pathOf (target), info.st_mode & 07777);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    ::utimensat (AT_FDCWD, pathOf (target), times, 0);
    return true;
}

/** What a copy leaves out (see copyFolderContent), or nullptr for what it keeps. */
const char* describeUncopyable (mode_t mode)
{
    if (S_ISFIFO (mode))                    return "a named pipe";
    if (S_ISSOCK (mode))                    return "a socket";
    if (S_ISCHR (mode) || S_ISBLK (mode))   return "a device";
    return nullptr;
}

/** Visits every entry below the folder, depth first, links not followed, with its path relative to
    the folder and what lstat tells about it, until the visitor returns true; true when it did. A
    folder that the visitor does not stop at is entered. */
using EntryVisitor = std::function<bool (const juce::File& entry, const juce::String& relativePath, const struct stat& info)>;

bool findEntryBelow (const juce::File& folder, const juce::String& relativeFolder, const EntryVisitor& visit)
{
    DIR* dir = ::opendir (pathOf (folder));

    if (dir == nullptr)
        return false;

    bool found = false;

    while (! found)
    {
        auto* entry = ::readdir (dir);

        if (entry == nullptr)
            break;

        const juce::String name (DiskName::fromBytes (entry->d_name));

        if (name == "." || name == "..")
            continue;

        const auto child = folderChild (folder, name);
        const auto relative = relativeFolder.isEmpty() ? name : relativeFolder + "/" + name;
        struct stat info {};

        if (! lstatOf (child, info))
            continue;

        found = visit (child, relative, info) || (S_ISDIR (info.st_mode) && findEntryBelow (child, relative, visit));
    }

    ::closedir (dir);
    return found;
}

/** The first entry below the folder (links are not followed) that a copy leaves out, as a path
    relative to the folder and what it is; false when there is none. */
bool findUncopyableEntry (const juce::File& folder, juce::String& relativePath, juce::String& kind)
{
    return findEntryBelow (folder, {}, [&] (const juce::File&, const juce::String& relative, const struct stat& info)
    {
        const auto* description = describeUncopyable (info.st_mode);

        if (description == nullptr)
            return false;

        relativePath = relative;
        kind = description;
        return true;
    });
}

/** Why a copy of the item (a folder with everything inside, or one entry) would not be complete; empty when it would. */
juce::String findCopyLoss (const juce::File& source, const struct stat& info)
{
    juce::String relativePath, kind;

    if (const auto* description = describeUncopyable (info.st_mode))
        return "\"" + source.getFileName() + "\" is " + description + ", which cannot be moved to another file system.";

    // A name that is not valid UTF-8 is left alone until it is changed with another program.
    if (S_ISDIR (info.st_mode))
        if (const auto unreadable = DiskName::firstUnreadableBelow (source); unreadable != juce::File())
            return DiskName::refusal (unreadable);

    if (S_ISDIR (info.st_mode) && findUncopyableEntry (source, relativePath, kind))
        return "Moving \"" + source.getFileName() + "\" to another file system would lose \"" + relativePath
             + "\", " + kind + ", so nothing was moved.";

    return {};
}

/** May this user remove entries from the folder (and so the folder's contents). */
bool mayRemoveEntriesOf (const juce::File& folder)
{
    return ::faccessat (AT_FDCWD, pathOf (folder), W_OK | X_OK, AT_EACCESS) == 0;
}

/** True when the folder holds something and this user may not remove it from there. */
bool isLockedWithContents (const juce::File& folder)
{
    if (mayRemoveEntriesOf (folder))
        return false;

    return findEntryBelow (folder, {}, [] (const juce::File&, const juce::String&, const struct stat&) { return true; });
}

/** Why moving the folder to another file system, a copy and then a delete, would leave part of it
    behind while its copy stands elsewhere; empty when the delete can remove all of it. */
juce::String findRemovalLeftover (const juce::File& source, const struct stat& info)
{
    if (! S_ISDIR (info.st_mode))
        return {};

    const auto name = source.getFileName();

    if (! mayRemoveEntriesOf (source.getParentDirectory()))
        return "\"" + name + "\" cannot be removed from its folder, so it cannot be moved to another file system.";

    // A folder that cannot be listed is left to the copy, which fails on it before anything is deleted.
    auto lockedFolder = isLockedWithContents (source) ? name : juce::String();

    if (lockedFolder.isEmpty())
        findEntryBelow (source, {}, [&] (const juce::File& entry, const juce::String& relative, const struct stat& entryInfo)
        {
            if (! S_ISDIR (entryInfo.st_mode) || ! isLockedWithContents (entry))
                return false;

            lockedFolder = name + "/" + relative;
            return true;
        });

    if (lockedFolder.isEmpty())
        return {};

    return "Moving \"" + name + "\" to another file system would leave what is in \"" + lockedFolder
         + "\" behind, since that folder cannot be changed, so nothing was moved.";
}

bool moveAcrossVolumes (const juce::File& source, const juce::File& target, const struct stat& info)
{
    // The move is a copy and a delete: what the copy leaves out would be deleted with the source,
    // and what the delete cannot remove would stay behind, half moved.
    if (findCopyLoss (source, info).isNotEmpty() || findRemovalLeftover (source, info).isNotEmpty())
        return false;

    if (S_ISLNK (info.st_mode))
    {
        if (! copyLink (source, target))
            return false;

        if (::unlink (pathOf (source)) == 0)
            return true;

        ::unlink (pathOf (target));
        return false;
    }

    if (S_ISREG (info.st_mode))
    {
        if (! copyFileWithItsName (source, target))
            return false;

        if (::unlink (pathOf (source)) == 0)
            return true;

        ::unlink (pathOf (target));
        return false;
    }

    if (S_ISDIR (info.st_mode))
    {
        if (! copyFolder (source, target))
            return false;

        // The copy is complete and on disk; whatever of the source cannot be deleted stays as well.
        return source.deleteRecursively (false);
    }

    return false;
}
} // namespace

juce::String checkNamesAreText (const juce::File& source, const juce::File& target, bool walksSource)
{
    for (const auto& file : { source, target })
        if (DiskName::isUnreadable (file))
            return DiskName::refusal (file);

    if (walksSource)
        if (const auto inside = DiskName::firstUnreadableBelow (source); inside != juce::File())
            return DiskName::refusal (inside);

    return {};
}

juce::String checkNameIsText (const juce::File& item, bool walksInside)
{
    return checkNamesAreText (item, item, walksInside);
}

bool namesAreText (const juce::String& refusalText, juce::String* refusal)
{
    if (refusalText.isEmpty())
        return true;

    if (refusal != nullptr)
        *refusal = refusalText;

    return false;
}

bool fileOrLinkExists (const juce::File& file)
{
    struct stat info {};
    return lstatOf (file, info);
}

bool moveWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal)
{
    struct stat info {};

    if (target.getFullPathName().isEmpty() || ! namesAreText (checkNamesAreText (source, target, false), refusal)
        || ! lstatOf (source, info))
        return false;

    if (target == source || target.isAChildOf (source) || fileOrLinkExists (target))
        return false;

    if (S_ISDIR (info.st_mode) && targetIsSourceOrInside (source, target))
        return false;

    if (::renameat2 (AT_FDCWD, pathOf (source), AT_FDCWD, pathOf (target), RENAME_NOREPLACE) == 0)
        return true;

    if (errno == EXDEV)
        return moveAcrossVolumes (source, target, info);

    if (errno != EINVAL && errno != ENOSYS)
        return false;

    // The file system cannot refuse to replace by itself.
    if (! S_ISDIR (info.st_mode))
    {
        // A hard link is created only where nothing exists; then the old name goes.
        if (::link (pathOf (source), pathOf (target)) == 0)
        {
            if (::unlink (pathOf (source)) == 0)
                return true;

            ::unlink (pathOf (target));
            return false;
        }

        if (errno == EXDEV)
            return moveAcrossVolumes (source, target, info);

        if (errno == EEXIST)
            return false;
    }

    if (fileOrLinkExists (target))
        return false;

    if (::rename (pathOf (source), pathOf (target)) == 0)
        return true;

    return errno == EXDEV && moveAcrossVolumes (source, target, info);
}

bool copyFileWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal)
{
    if (source.getFullPathName().isEmpty() || target.getFullPathName().isEmpty() || source == target
        || ! namesAreText (checkNamesAreText (source, target, false), refusal))
        return false;

    return copyFileWithItsName (source, target);
}

bool copyFolderWithoutReplacing (const juce::File& source, const juce::File& target, juce::String* refusal)
{
    return namesAreText (checkNamesAreText (source, target, true), refusal) && copyFolder (source, target);
}

bool replaceWithPrivateFile (const juce::File& target, const juce::String& text)
{
    const auto folder = target.getParentDirectory();

    if (target.getFullPathName().isEmpty() || ! folder.createDirectory())
        return false;

    const juce::String pattern (folder.getFullPathName() + "/." + target.getFileName() + ".XXXXXX");
    const auto patternSize = pattern.getNumBytesAsUTF8() + 1;
    juce::HeapBlock<char> path (patternSize, true);
    pattern.copyToUTF8 (path.get(), patternSize);

    // mkstemp makes the file with mode 0600, whatever the umask.
    const int fd = ::mkstemp (path.get());

    if (fd < 0)
        return false;

    bool ok = writeAll (fd, text.toRawUTF8(), text.getNumBytesAsUTF8()) && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (path.get(), pathOf (target)) == 0 && syncFolder (folder);

    if (! ok)
        ::unlink (path.get());

    return ok;
}

bool createNewFolder (const juce::File& folder, juce::String* refusal)
{
    return folder.getFullPathName().isNotEmpty() && namesAreText (checkNameIsText (folder, false), refusal)
        && ::mkdir (pathOf (folder), 0777) == 0;
}

bool deleteForGood (const juce::File& item, juce::String* refusal)
{
    struct stat info {};

    // A link is removed itself: what it points to is not walked.
    if (item.getFullPathName().isEmpty()
        || ! namesAreText (checkNameIsText (item, lstatOf (item, info) && S_ISDIR (info.st_mode)), refusal))
        return false;

    // Links inside are removed themselves, never followed.
    item.deleteRecursively (false);
    return ! fileOrLinkExists (item);
}

juce::String checkMoveLosesNothing (const juce::File& source, const juce::File& target)
{
    struct stat info {}, targetFolder {};

    if (! lstatOf (source, info) || target.getFullPathName().isEmpty()
        || ::stat (pathOf (target.getParentDirectory()), &targetFolder) != 0 || targetFolder.st_dev == info.st_dev)
        return {};

    const auto loss = findCopyLoss (source, info);
    return loss.isNotEmpty() ? loss : findRemovalLeftover (source, info);
}

juce::String findSharedFileName (const juce::StringArray& sourcePaths)
{
    std::unordered_set<juce::String> names;
    names.reserve ((size_t) sourcePaths.size());

    for (const auto& path : sourcePaths)
    {
        auto name = fileNameOfPath (path);

        if (! names.insert (name).second)
            return name;
    }

    return {};
}
