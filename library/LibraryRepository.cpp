#include "library/LibraryRepository.h"
#include "app/DiskName.h"
#include "app/FileNameOrder.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"
#include "library/FolderWalkGuard.h"

#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace
{
void insertSorted (LibraryRepository::Node& parent, std::unique_ptr<LibraryRepository::Node> child)
{
    const auto name = child->folder.getFileName();
    int low = 0, high = parent.children.size();

    // After every child that does not sort behind it.
    while (low < high)
    {
        const auto middle = (low + high) / 2;

        if (compareFileNamesNaturally (name, parent.children.getUnchecked (middle)->folder.getFileName()) < 0)
            high = middle;
        else
            low = middle + 1;
    }

    child->parent = &parent;
    parent.children.insert (low, child.release());
}

struct Subfolder
{
    juce::File folder;
    bool isLink = false;
};

/** The folder's direct subfolders that are not hidden, links to folders included, in the order the
    system lists them. The entry types the listing gives spare a status call for every file. */
std::vector<Subfolder> listSubfolders (const juce::File& folder)
{
    std::vector<Subfolder> result;
    DIR* dir = ::opendir (folder.getFullPathName().toRawUTF8());

    if (dir == nullptr)
        return result;

    while (auto* entry = ::readdir (dir))
    {
        // Hidden names, "." and ".." all begin with a dot.
        if (entry->d_name[0] == '.')
            continue;

        bool isFolder = entry->d_type == DT_DIR;
        bool isLink = entry->d_type == DT_LNK;

        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN)
        {
            struct stat info {};
            isFolder = ::fstatat (::dirfd (dir), entry->d_name, &info, 0) == 0 && S_ISDIR (info.st_mode);

            if (entry->d_type == DT_UNKNOWN && isFolder)
                isLink = ::fstatat (::dirfd (dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK (info.st_mode);
        }

        // A name that is not valid UTF-8 keeps its bytes in its text (see DiskName).
        if (isFolder)
            result.push_back ({ folderChild (folder, DiskName::fromBytes (entry->d_name)), isLink });
    }

    ::closedir (dir);
    return result;
}

/** One scan of a tree: every real folder (device and inode) is entered at most once. Real subfolders
    are entered first, links to folders only after the whole tree of real folders, so a folder appears
    with its contents under its own place rather than under a link that happened to be listed first. */
class TreeScan
{
public:
    void scan (LibraryRepository::Node& root, const juce::String& realRoot)
    {
        if (! guard.markEntered (root.folder))
            return;

        std::vector<juce::String> realPathsOnTheWay { realRoot };
        scanChildren (root, realPathsOnTheWay);

        while (! links.empty())
        {
            auto link = std::move (links.front());
            links.pop_front();

            if (guard.markEntered (link.node->folder))
                scanChildren (*link.node, link.realPathsOnTheWay);
        }
    }

private:
    struct PendingLink
    {
        LibraryRepository::Node* node;
        std::vector<juce::String> realPathsOnTheWay;   // ending with the link's own real path
    };

    /** realPathsOnTheWay: the real paths of the node and of every node above it. */
    void scanChildren (LibraryRepository::Node& node, std::vector<juce::String>& realPathsOnTheWay)
    {
        for (const auto& [subfolder, isLink] : listSubfolders (node.folder))
        {
            auto owned = std::make_unique<LibraryRepository::Node>();
            auto& child = *owned;
            child.folder = subfolder;
            insertSorted (node, std::move (owned));

            // A folder whose name is not valid UTF-8 is listed, and left alone until it is renamed.
            if (DiskName::isUnreadable (subfolder))
                continue;

            if (isLink)
            {
                // A link back to a folder on the way down (or above it) is listed but never entered.
                if (auto realPath = FolderWalkGuard::linkTarget (subfolder, realPathsOnTheWay); realPath.isNotEmpty())
                {
                    auto chain = realPathsOnTheWay;
                    chain.push_back (realPath);
                    links.push_back ({ &child, std::move (chain) });
                }
            }
            else if (guard.markEntered (subfolder))
            {
                realPathsOnTheWay.push_back (FolderWalkGuard::realChildPath (realPathsOnTheWay.back(), subfolder.getFileName()));
                scanChildren (child, realPathsOnTheWay);
                realPathsOnTheWay.pop_back();
            }
        }
    }

    FolderWalkGuard guard;
    std::deque<PendingLink> links;
};
} // namespace

std::unique_ptr<LibraryRepository::Node> LibraryRepository::buildNode (const juce::File& folder)
{
    auto node = std::make_unique<Node>();
    node->folder = folder;

    // A path that is not valid UTF-8 would lead the scan into another folder, or none.
    if (! DiskName::isUnreadable (folder) && folder.isDirectory())
    {
        const auto realPath = PosixPath::resolved (folder);

        if (realPath.isNotEmpty())
            TreeScan().scan (*node, realPath);
    }

    return node;
}

LibraryRepository::Node* LibraryRepository::findNode (const juce::OwnedArray<Node>& roots, const juce::File& folder)
{
    const auto* current = &roots;

    for (;;)
    {
        const juce::OwnedArray<Node>* next = nullptr;

        for (auto* node : *current)
        {
            if (node->folder == folder)
                return node;

            if (folder.isAChildOf (node->folder))
            {
                next = &node->children;
                break;
            }
        }

        if (next == nullptr)
            return nullptr;

        current = next;
    }
}
