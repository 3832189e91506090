#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"

#include <cerrno>
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* pathOf (const juce::File& file)    { return PosixPath::of (file); }

/** The device of the path, or of its nearest existing ancestor when it does not exist yet. */
bool deviceOfNearestExisting (juce::File file, dev_t& device)
{
    for (;;)
    {
        struct stat info {};

        if (::stat (pathOf (file), &info) == 0)
        {
            device = info.st_dev;
            return true;
        }

        const auto parent = file.getParentDirectory();

        if (parent == file)
            return false;

        file = parent;
    }
}

/** A folder that only this user may enter, created when missing; false when the path holds something
    else (a file, a link, a folder of another user). */
bool ensurePrivateFolder (const juce::File& folder, bool create, bool mayBeLink = false)
{
    struct stat info {};

    if ((mayBeLink ? ::stat (pathOf (folder), &info) : ::lstat (pathOf (folder), &info)) == 0)
        return S_ISDIR (info.st_mode) && info.st_uid == ::getuid();

    return create && ::mkdir (pathOf (folder), 0700) == 0;
}

/** The home trash may be a link the user made; a volume's trash must be a real folder. */
bool ensureTrashLayout (const juce::File& trash, bool create, bool mayBeLink = false)
{
    return ensurePrivateFolder (trash, create, mayBeLink)
        && ensurePrivateFolder (trash.getChildFile ("files"), create)
        && ensurePrivateFolder (trash.getChildFile ("info"), create);
}

bool writeTextExclusively (const juce::File& file, const juce::String& text, bool& nameTaken)
{
    nameTaken = false;
    const int fd = ::open (pathOf (file), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);

    if (fd < 0)
    {
        nameTaken = (errno == EEXIST);
        return false;
    }

    const auto utf8 = text.toStdString();
    bool ok = ::write (fd, utf8.data(), utf8.size()) == (ssize_t) utf8.size();
    ok = (::close (fd) == 0) && ok;

    if (! ok)
        ::unlink (pathOf (file));

    return ok;
}

/** The longest name a folder's file system takes, at most NAME_MAX bytes. */
int longestNameIn (const juce::File& folder)
{
    const auto limit = ::pathconf (pathOf (folder), _PC_NAME_MAX);
    return limit > 0 && limit < NAME_MAX ? (int) limit : NAME_MAX;
}

/** The first bytes of a UTF-8 text, at most maxBytes of them, never ending inside a character. */
juce::String utf8Prefix (const juce::String& text, int maxBytes)
{
    const auto* bytes = text.toRawUTF8();
    auto length = (int) std::strlen (bytes);

    if (length <= maxBytes)
        return text;

    length = juce::jmax (0, maxBytes);

    while (length > 0 && (((unsigned char) bytes[length]) & 0xc0) == 0x80)
        --length;

    return juce::String::fromUTF8 (bytes, length);
}

int utf8Length (const juce::String& text)
{
    return (int) text.getNumBytesAsUTF8();
}
} // namespace

juce::String RecycleBin::trashNameFor (const juce::String& name, int attempt, int maxBytes)
{
    // "take.wav" -> "take.2.wav"; a name without extension or a hidden name gets the number at the end.
    const auto dot = name.lastIndexOfChar ('.');
    auto stem = name;
    juce::String extension;

    // An extension too long to keep beside a number is shortened as part of the name.
    if (dot > 0 && utf8Length (name.substring (dot)) <= maxBytes / 4)
    {
        stem = name.substring (0, dot);
        extension = name.substring (dot);
    }

    const auto number = attempt <= 1 ? juce::String() : "." + juce::String (attempt);
    const auto tail = number + extension;

    if (utf8Length (stem) + utf8Length (tail) <= maxBytes)
        return stem + tail;

    // Too long for the trash beside ".trashinfo": the name inside the trash is shortened on a
    // character boundary; the info file keeps the whole original path for restoring.
    return utf8Prefix (stem, maxBytes - utf8Length (tail)) + tail;
}

RecycleBin::RecycleBin()
    : homeTrash (getUserHomeTrashFolder())
{
}

RecycleBin::RecycleBin (const juce::File& homeTrashFolder)
    : homeTrash (homeTrashFolder)
{
}

juce::File RecycleBin::getUserHomeTrashFolder()
{
    const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

    // A relative XDG_DATA_HOME is invalid and ignored.
    if (dataHome.startsWithChar ('/'))
        return juce::File (dataHome).getChildFile ("Trash");

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash");
}

juce::String RecycleBin::encodeTrashInfoPath (const juce::String& path)
{
    juce::String result;
    const char* hex = "0123456789ABCDEF";

    for (auto* p = path.toRawUTF8(); *p != 0; ++p)
    {
        const auto c = (unsigned char) *p;

        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
        {
            result << (char) c;
        }
        else
        {
            result << '%' << hex[c >> 4] << hex[c & 15];
        }
    }

    return result;
}

bool RecycleBin::findTarget (const juce::File& item, Target& target, bool createFolders, juce::String* refusal) const
{
    struct stat itemInfo {};

    if (item.getFullPathName().isEmpty() || ::lstat (pathOf (item), &itemInfo) != 0)
        return false;

    // A trash whose path is not valid UTF-8 would be made at another path.
    if (! namesAreText (checkNameIsText (homeTrash, false), refusal))
        return false;

    dev_t homeDevice {};

    if (homeTrash.getFullPathName().isNotEmpty()
        && deviceOfNearestExisting (homeTrash, homeDevice) && homeDevice == itemInfo.st_dev)
    {
        if (createFolders)
            homeTrash.getParentDirectory().createDirectory();

        target = { homeTrash, {} };
        return ensureTrashLayout (homeTrash, createFolders, true);
    }

    // Another volume: find its top folder by walking up while the device stays the same.
    const auto realParent = PosixPath::resolved (item.getParentDirectory());

    if (realParent.isEmpty() || ! namesAreText (checkNameIsText (juce::File::createFileWithoutCheckingPath (realParent), false), refusal))
        return false;

    juce::File top (realParent);

    for (;;)
    {
        const auto parent = top.getParentDirectory();
        struct stat parentInfo {};

        if (parent == top || ::stat (pathOf (parent), &parentInfo) != 0 || parentInfo.st_dev != itemInfo.st_dev)
            break;

        top = parent;
    }

    const auto uid = juce::String ((juce::int64) ::getuid());
    const auto sharedTrash = top.getChildFile (".Trash");
    struct stat sharedInfo {};

    // An administrator's shared trash counts only when it is a real folder with the sticky bit.
    if (::lstat (pathOf (sharedTrash), &sharedInfo) == 0
        && S_ISDIR (sharedInfo.st_mode) && (sharedInfo.st_mode & S_ISVTX) != 0)
    {
        const auto userTrash = sharedTrash.getChildFile (uid);

        if (ensureTrashLayout (userTrash, createFolders))
        {
            target = { userTrash, top };
            return true;
        }
    }

    const auto userTrash = top.getChildFile (".Trash-" + uid);
    target = { userTrash, top };
    return ensureTrashLayout (userTrash, createFolders);
}

juce::File RecycleBin::getTrashFolderFor (const juce::File& item) const
{
    Target target;

    if (findTarget (item, target, false) || target.trashFolder.getFullPathName().isNotEmpty())
        return target.trashFolder;

    return {};
}

bool RecycleBin::moveToTrash (const juce::File& item, juce::String* refusal) const
{
    // A path that is not valid UTF-8 names another file, or none.
    if (! namesAreText (checkNameIsText (item, false), refusal))
        return false;

    Target target;

    if (! findTarget (item, target, true, refusal))
        return false;

    // Never trash the trash itself, or a folder holding it (a link is moved itself, never its target).
    const auto realParent = PosixPath::resolved (item.getParentDirectory());
    const auto realItem = realParent == "/" ? "/" + item.getFileName() : realParent + "/" + item.getFileName();
    const auto realTrash = PosixPath::resolved (target.trashFolder);

    if (item == target.trashFolder || item.isAChildOf (target.trashFolder) || target.trashFolder.isAChildOf (item)
        || PosixPath::isSameOrInside (realTrash, realItem) || PosixPath::isSameOrInside (realItem, realTrash))
        return false;

    juce::String originalPath = item.getFullPathName();

    if (target.topFolder.getFullPathName().isNotEmpty())
    {
        // Paths in a volume's own trash are relative to the volume's top folder.
        const auto top = target.topFolder.getFullPathName();
        const auto relativeParent = top == "/" ? realParent.substring (1)
                                               : realParent.substring (top.length() + 1);
        originalPath = relativeParent.isEmpty() ? item.getFileName()
                                                : relativeParent + "/" + item.getFileName();
    }

    const auto infoText = "[Trash Info]\nPath=" + encodeTrashInfoPath (originalPath)
                        + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

    const auto filesFolder = target.trashFolder.getChildFile ("files");
    const auto infoFolder = target.trashFolder.getChildFile ("info");

    // Both the trashed item's name and that name + ".trashinfo" must fit the volume's name limit.
    const auto maxNameBytes = juce::jmin (longestNameIn (filesFolder), longestNameIn (infoFolder))
                            - (int) std::strlen (".trashinfo");

    for (int attempt = 1; attempt < 100000; ++attempt)
    {
        const auto trashName = trashNameFor (item.getFileName(), attempt, maxNameBytes);
        const auto infoFile = folderChild (infoFolder, trashName + ".trashinfo");
        const auto trashedItem = folderChild (filesFolder, trashName);

        // The info file is created exclusively first: it reserves the name against other programs.
        bool nameTaken = false;

        if (! writeTextExclusively (infoFile, infoText, nameTaken))
        {
            if (nameTaken)
                continue;
            return false;
        }

        if (::renameat2 (AT_FDCWD, pathOf (item), AT_FDCWD, pathOf (trashedItem), RENAME_NOREPLACE) == 0)
            return true;

        const auto error = errno;
        ::unlink (pathOf (infoFile));

        // An entry left in files/ without its info also takes the name.
        if (error == EEXIST || error == ENOTEMPTY)
            continue;

        // A file system that cannot refuse to replace by itself: the name is free, checked just before.
        struct stat existing {};

        if ((error == EINVAL || error == ENOSYS) && ::lstat (pathOf (trashedItem), &existing) != 0
            && writeTextExclusively (infoFile, infoText, nameTaken))
        {
            if (::rename (pathOf (item), pathOf (trashedItem)) == 0)
                return true;

            ::unlink (pathOf (infoFile));
        }

        return false;
    }

    return false;
}

bool moveToRecycleBin (const juce::File& item, juce::String* refusal)
{
    return RecycleBin().moveToTrash (item, refusal);
}
