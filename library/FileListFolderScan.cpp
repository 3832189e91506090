#include "library/FileListFolderScan.h"
#include "app/DiskName.h"
#include "app/FileNameSortKey.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"
#include "app/SortOnTwoThreads.h"
#include "library/FolderWalkGuard.h"

#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
/** The walk of a listing: the regular files whose names do not begin with a dot (links to files
    included), of the folder alone or of its whole tree. Every real folder is entered at most once;
    real subfolders come before links to folders, and a link back to a folder on the way down (or
    above it) is never entered, so a tree with links into itself is listed once and the walk ends.
    The stop request is looked at before every entry. */
class FolderFileWalk
{
public:
    FolderFileWalk (bool recurseToUse, const std::function<void (const juce::File&)>& takeToUse,
                    const std::function<bool()>& shouldStopToUse)
        : recurse (recurseToUse), take (takeToUse), shouldStop (shouldStopToUse)
    {
    }

    void walk (const juce::File& folder)
    {
        const auto realRoot = PosixPath::resolved (folder);

        // Nothing inside a folder whose path is not valid UTF-8 is listed; the list says why.
        if (realRoot.isEmpty() || DiskName::isUnreadable (folder) || ! guard.markEntered (folder))
            return;

        std::vector<juce::String> realPathsOnTheWay { realRoot };
        walkFolder (folder, realPathsOnTheWay);

        while (! links.empty() && ! stopped)
        {
            auto link = std::move (links.front());
            links.pop_front();

            if (guard.markEntered (link.folder))
                walkFolder (link.folder, link.realPathsOnTheWay);
        }
    }

private:
    struct PendingLink
    {
        juce::File folder;
        std::vector<juce::String> realPathsOnTheWay;   // ending with the link's own real path
    };

    /** realPathsOnTheWay: the real paths of the folder and of every folder above it in the walk. */
    void walkFolder (const juce::File& folder, std::vector<juce::String>& realPathsOnTheWay)
    {
        std::vector<juce::File> subfolders;   // entered once the folder is closed, so few stay open

        if (DIR* dir = ::opendir (PosixPath::of (folder)))
        {
            while (auto* entry = ::readdir (dir))
            {
                if (shouldStop())
                {
                    stopped = true;
                    break;
                }

                // Hidden names, "." and ".." all begin with a dot.
                if (entry->d_name[0] == '.')
                    continue;

                // A name that is not valid UTF-8 is listed under a text of its own (see DiskName),
                // asked about by its bytes, and never entered.
                const auto name = DiskName::fromBytes (entry->d_name);
                const auto unreadable = DiskName::isUnreadable (name);
                const auto file = folderChild (folder, name);
                bool isFile = entry->d_type == DT_REG;
                bool isFolder = recurse && ! unreadable && entry->d_type == DT_DIR;
                bool isLink = entry->d_type == DT_LNK;

                if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
                {
                    struct stat status {};
                    const auto found = ::fstatat (::dirfd (dir), entry->d_name, &status, 0) == 0;
                    isFile = found && S_ISREG (status.st_mode);
                    isFolder = recurse && ! unreadable && found && S_ISDIR (status.st_mode);

                    if (entry->d_type == DT_UNKNOWN && isFolder)
                        isLink = ::fstatat (::dirfd (dir), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (status.st_mode);
                }

                if (isFile)
                    take (file);

                if (! isFolder)
                    continue;

                if (! isLink)
                    subfolders.push_back (file);
                else if (auto realPath = FolderWalkGuard::linkTarget (file, realPathsOnTheWay); realPath.isNotEmpty())
                    links.push_back ({ file, withPath (realPathsOnTheWay, realPath) });
            }

            ::closedir (dir);
        }

        for (const auto& subfolder : subfolders)
        {
            if (stopped)
                return;

            if (guard.markEntered (subfolder))
            {
                realPathsOnTheWay.push_back (FolderWalkGuard::realChildPath (realPathsOnTheWay.back(), subfolder.getFileName()));
                walkFolder (subfolder, realPathsOnTheWay);
                realPathsOnTheWay.pop_back();
            }
        }
    }

    static std::vector<juce::String> withPath (std::vector<juce::String> paths, const juce::String& path)
    {
        paths.push_back (path);
        return paths;
    }

    const bool recurse;
    const std::function<void (const juce::File&)>& take;
    const std::function<bool()>& shouldStop;
    FolderWalkGuard guard;
    std::deque<PendingLink> links;
    bool stopped = false;
};

/** The file's extension as juce::File::getFileExtension gives it, found in the path's bytes ('.' and
    the separator never occur inside a longer UTF-8 sequence) instead of walking its characters twice. */
juce::String fileExtensionOf (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    const auto* dot = std::strrchr (path, '.');
    const auto* separator = std::strrchr (path, juce::File::getSeparatorChar());

    if (dot != nullptr && (separator == nullptr || dot > separator))
        return juce::String (juce::CharPointer_UTF8 (dot));

    return {};
}

} // namespace

//==============================================================================
FileListFolderScan::FileListFolderScan (ResultCb onResultToUse)
    : juce::Thread ("FileScan"), onResult (std::move (onResultToUse))
{
}

FileListFolderScan::~FileListFolderScan()
{
    current = 0;
    signalThreadShouldExit();
    notify();

    // The walk looks at the stop request before every entry, so this waits for one entry at most.
    stopThread (-1);
    cancelPendingUpdate();
}

void FileListFolderScan::start (Request newRequest)
{
    juce::uint64 number = 0;

    {
        const juce::ScopedLock sl (lock);
        request = std::move (newRequest);
        number = ++lastNumber;
        requested = number;
        scanned = 0;
        files.clear();
    }

    current = number;
    busy = true;
    cancelPendingUpdate();

    if (! isThreadRunning())
        startThread();

    notify();
}

void FileListFolderScan::cancel()
{
    {
        const juce::ScopedLock sl (lock);
        requested = 0;
        scanned = 0;
        files.clear();
    }

    current = 0;
    busy = false;
    cancelPendingUpdate();
}

void FileListFolderScan::run()
{
    juce::uint64 done = 0;

    while (! threadShouldExit())
    {
        Request work;
        juce::uint64 number = 0;

        {
            const juce::ScopedLock sl (lock);

            if (requested != 0 && requested != done)
            {
                number = requested;
                work = request;
            }
        }

        if (number == 0)
        {
            wait (-1);
            continue;
        }

        auto result = listFiles (work, [this, number] { return threadShouldExit() || current.load() != number; });
        done = number;

        {
            const juce::ScopedLock sl (lock);

            if (requested != number)
                continue;   // overtaken or cancelled: what was found is out of date

            scanned = number;
            files = std::move (result);
        }

        triggerAsyncUpdate();
    }
}

void FileListFolderScan::handleAsyncUpdate()
{
    std::vector<juce::File> result;

    {
        const juce::ScopedLock sl (lock);

        if (scanned == 0 || scanned != requested)
            return;

        result.swap (files);
        scanned = 0;
        requested = 0;
    }

    busy = false;
    onResult (std::move (result));
}

//==============================================================================
std::vector<juce::File> FileListFolderScan::listFiles (const Request& request, const std::function<bool()>& shouldStop)
{
    const auto& folder = request.folder;
    std::vector<juce::File> found;

    if (folder == juce::File())
        return found;

    const std::function<void (const juce::File&)> take = [&] (const juce::File& file)
    {
        if (request.showUnsupportedFiles || hasExtensionAmong (file, request.extensions))
            found.push_back (file);
    };

    FolderFileWalk (request.recurseSubfolders, take, shouldStop).walk (folder);

    if (shouldStop())
        return found;

    // Every path starts with the folder's path and a separator. Comparing from that separator on
    // orders exactly as the full paths do (the shared part compares equal and ends in a separator,
    // which is neither a digit nor a space), at a fraction of the cost; each such part is prepared
    // once as a sort key instead of decoded again in every comparison.
    struct Found
    {
        FileNameSortKey key;
        size_t index;
    };

    const auto& folderPath = folder.getFullPathName();
    const auto keyStart = folderPath.length() - (folderPath.endsWithChar (juce::File::getSeparatorChar()) ? 1 : 0);
    const FileNameSortKey::AsciiClasses ascii;
    std::vector<Found> keys;
    keys.reserve (found.size());

    for (size_t i = 0; i < found.size(); ++i)
        keys.push_back ({ FileNameSortKey (found[i].getFullPathName().substring (keyStart), ascii), i });

    // A walk names each path once, so no two files share a path or compare equal.
    sortOnTwoThreads (keys.begin(), keys.end(), [] (const Found& a, const Found& b)
    {
        return a.key.compare (b.key) < 0;
    });

    std::vector<juce::File> sorted;
    sorted.reserve (found.size());

    for (const auto& k : keys)
        sorted.push_back (std::move (found[k.index]));

    return sorted;
}

juce::StringArray FileListFolderScan::knownExtensions (const juce::AudioFormatManager& formats)
{
    juce::StringArray extensions;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
        extensions.addArray (formats.getKnownFormat (i)->getFileExtensions());

    return extensions;
}

bool FileListFolderScan::hasExtensionAmong (const juce::File& file, const juce::StringArray& extensions)
{
    auto extension = fileExtensionOf (file);

    if (! extension.startsWithChar ('.'))
        extension = "." + extension;

    return extensions.contains (extension, true);
}
