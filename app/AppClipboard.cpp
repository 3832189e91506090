/*
 * Holds the file commands' clipboard items in a map by key and keeps the cut or copied file list
 * in step with the program's own moves, deletions and saves. Each path is paired with the identity
 * of the file it named when taken (device, inode and birth time from statx), so a later check can
 * spot a path that now names a different file. CbFileList is never edited in place. Each update
 * builds a new, index-aligned list and swaps it in through replaceFileList, which clears the
 * clipboard when the list is empty and broadcasts a change.
 */
#include "app/AppClipboard.h"
#include "app/PathAfterMoves.h"
#include "app/SafeFileOperations.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// A file system hands a deleted file's inode number to the next file made, often at once: the birth
// time tells such a newcomer from the file that was taken.
CbFileIdentity CbFileIdentity::of (const juce::String& path)
{
    struct statx info {};

    // An empty path, a failed statx or a result without the inode all give an unknown identity;
    // AT_SYMLINK_NOFOLLOW makes a link describe itself, not its target.
    if (path.isEmpty()
        || ::statx (AT_FDCWD, path.toRawUTF8(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0
        || (info.stx_mask & STATX_INO) == 0)
        return {};

    // A birth of 5 s and 7 ns gives 5000000007. Without a birth time both sides hold 0, so only
    // device and inode decide equality.
    const auto birth = (info.stx_mask & STATX_BTIME) != 0
                           ? (juce::int64) info.stx_btime.tv_sec * 1000000000 + (juce::int64) info.stx_btime.tv_nsec
                           : (juce::int64) 0;

    return { true, (juce::uint64) makedev (info.stx_dev_major, info.stx_dev_minor), (juce::uint64) info.stx_ino, birth };
}

namespace
{
std::vector<CbFileIdentity> identitiesOf (const juce::StringArray& paths)
{
    std::vector<CbFileIdentity> identities;
    identities.reserve ((size_t) paths.size());

    for (const auto& path : paths)
        identities.push_back (CbFileIdentity::of (path));

    return identities;
}

// The slash appended to top keeps a sibling out: "/a/b" is below "/a" but "/ab" is not, and an
// empty top matches nothing.
bool isAtOrBelow (const juce::String& path, const juce::String& top)
{
    return top.isNotEmpty() && (path == top || path.startsWith (top + "/"));
}
} // namespace

CbFileList::CbFileList (const juce::StringArray& pathsToKeep)
    : CbFileList (pathsToKeep, identitiesOf (pathsToKeep))
{
}

CbFileList::CbFileList (const juce::StringArray& pathsToKeep, std::vector<CbFileIdentity> identitiesTaken)
    : paths (pathsToKeep), identities (std::move (identitiesTaken))
{
    // The other methods index identities by path index, so both must keep the same length and
    // order.
    jassert ((int) identities.size() == paths.size());
}

juce::StringArray CbFileList::findPathsNamingOtherFiles() const
{
    juce::StringArray others;

    // A path that names nothing now is skipped. One that was unknown when taken but names a file
    // now is reported, because known differs.
    for (int i = 0; i < paths.size(); ++i)
    {
        const auto now = CbFileIdentity::of (paths[i]);
        const auto taken = i < (int) identities.size() ? identities[(size_t) i] : CbFileIdentity();

        if (now.known && ! (now == taken))
            others.add (paths[i]);
    }

    return others;
}

void AppClipboard::clear()
{
    items.clear();
    sendChangeMessage();
}

// emplace leaves an existing entry in place, yet the change message is sent either way.
void AppClipboard::setItem (int key, juce::ReferenceCountedObjectPtr<juce::ReferenceCountedObject> item)
{
    items.emplace (key, std::move (item));
    sendChangeMessage();
}

void AppClipboard::forgetVanishedCutPaths()
{
    const auto marker = getCutMarker();
    const auto list = getFileList();

    if (marker == nullptr || ! marker->moveOnPaste || list == nullptr)
        return;

    juce::StringArray present;
    std::vector<CbFileIdentity> identities;

    for (int i = 0; i < list->paths.size(); ++i)
    {
        if (fileOrLinkExists (juce::File::createFileWithoutCheckingPath (list->paths[i])))
        {
            present.add (list->paths[i]);
            identities.push_back (list->identities[(size_t) i]);
        }
    }

    // The list is replaced only when a path dropped out, so an unchanged clipboard sends no change
    // message; an empty result clears everything, marker included.
    if (present != list->paths)
        replaceFileList (new CbFileList (present, std::move (identities)));
}

void AppClipboard::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    const auto list = getFileList();

    if (list == nullptr)
        return;

    juce::StringArray followed;

    for (const auto& path : list->paths)
        followed.add (pathAfterMoves (path, moves));

    if (followed == list->paths)
        return;

    // The cut marker, if any, stays: the same files are still to be moved.
    replaceFileList (new CbFileList (followed, list->identities));
}

void AppClipboard::filesDeleted (const juce::Array<juce::File>& files)
{
    const auto list = getFileList();

    if (list == nullptr || files.isEmpty())
        return;

    juce::StringArray kept;
    std::vector<CbFileIdentity> identities;

    for (int i = 0; i < list->paths.size(); ++i)
    {
        const auto& path = list->paths[i];
        // A deleted folder removes every held path at or below it.
        const auto deleted = std::any_of (files.begin(), files.end(),
                                          [&path] (const juce::File& f) { return isAtOrBelow (path, f.getFullPathName()); });

        if (! deleted)
        {
            kept.add (path);
            identities.push_back (list->identities[(size_t) i]);
        }
    }

    if (kept != list->paths)
        replaceFileList (new CbFileList (kept, std::move (identities)));
}

void AppClipboard::filesChanged (const juce::Array<juce::File>& files)
{
    const auto list = getFileList();

    if (list == nullptr)
        return;

    auto identities = list->identities;
    bool taken = false;

    for (int i = 0; i < list->paths.size() && i < (int) identities.size(); ++i)
    {
        const auto& path = list->paths[i];

        if (! std::any_of (files.begin(), files.end(), [&path] (const juce::File& f) { return f.getFullPathName() == path; }))
            continue;

        // A path that names nothing now keeps its old identity. One that names a new file takes
        // that file's identity, so findPathsNamingOtherFiles no longer flags the saved file.
        if (const auto now = CbFileIdentity::of (path); now.known && ! (now == identities[(size_t) i]))
        {
            identities[(size_t) i] = now;
            taken = true;
        }
    }

    if (taken)
        replaceFileList (new CbFileList (list->paths, std::move (identities)));
}

void AppClipboard::replaceFileList (CbFileList::Ptr list)
{
    // Clearing removes the cut marker too, so an emptied cut leaves nothing to paste.
    if (list == nullptr || list->paths.isEmpty())
    {
        clear();
        return;
    }

    // Unlike setItem, assignment replaces the held list; the cut marker's entry is not touched.
    items[fileListKey] = list;
    sendChangeMessage();
}

juce::ReferenceCountedObject* AppClipboard::find (int key) const
{
    auto it = items.find (key);
    return it != items.end() ? it->second.get() : nullptr;
}

bool AppClipboard::hasFileList() const
{
    return find (fileListKey) != nullptr;
}

CbFileList::Ptr AppClipboard::getFileList() const
{
    // dynamic_cast yields null when the key is missing or holds another type.
    return dynamic_cast<CbFileList*> (find (fileListKey));
}

CbCutMoveMarker::Ptr AppClipboard::getCutMarker() const
{
    return dynamic_cast<CbCutMoveMarker*> (find (cutMoveMarkerKey));
}
