#include "library/FileListFolderScan.h"
#include "app/FileNameSortKey.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"
#include "app/SortOnTwoThreads.h"

#include <cstring>

#if JUCE_LINUX || JUCE_BSD
 #include <dirent.h>
 #include <sys/stat.h>
#endif

namespace
{
/** Calls back with every regular file directly in the folder whose name does not begin with a dot
    (links to files included), as the framework's directory walk finds them, but from the listing's
    entry types instead of a status call for every file. Stops when the callback returns false. */
template <typename Callback>
void forEachVisibleFile (const juce::File& folder, Callback&& callback)
{
   #if JUCE_LINUX || JUCE_BSD
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return;

    while (auto* entry = ::readdir (dir))
    {
        if (entry->d_name[0] == '.')
            continue;

        const auto file = folderChild (folder, juce::CharPointer_UTF8 (entry->d_name));
        bool isFile = entry->d_type == DT_REG;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat status;
            isFile = ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 && S_ISREG (status.st_mode);
        }

        if (isFile && ! callback (file))
            break;
    }

    ::closedir (dir);
   #else
    for (const auto& item : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles | juce::File::ignoreHiddenFiles))
        if (! callback (item.getFile()))
            break;
   #endif
}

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

    // The walk checks between files, so this waits for one file's listing at most.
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

    const auto take = [&] (const juce::File& file)
    {
        if (request.showUnsupportedFiles || hasExtensionAmong (file, request.extensions))
            found.push_back (file);

        return ! shouldStop();
    };

    if (request.recurseSubfolders)
    {
        const auto what = juce::File::findFiles | juce::File::ignoreHiddenFiles;

        for (const auto& item : juce::RangedDirectoryIterator (folder, true, "*", what, juce::File::FollowSymlinks::noCycles))
            if (PosixPath::isRegularFile (item.getFile()))   // the walk also names pipes and links that lead nowhere
                if (! take (item.getFile()))
                    break;
    }
    else
    {
        forEachVisibleFile (folder, take);
    }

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
