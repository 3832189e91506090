#include "library/LibraryRepository.h"
#include "app/FileNameOrder.h"
#include "app/FolderChild.h"

#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace
{
juce::String realPathOf (const juce::File& file)
{
    juce::String result;

    if (char* resolved = ::realpath (file.getFullPathName().toRawUTF8(), nullptr))
    {
        result = juce::CharPointer_UTF8 (resolved);
        ::free (resolved);
    }

    return result;
}

bool isSameOrInside (const juce::String& path, const juce::String& folder)
{
    return folder == "/" || path == folder || path.startsWith (folder + "/");
}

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
            const auto path = folderChild (folder, juce::CharPointer_UTF8 (entry->d_name)).getFullPathName();
            struct stat info {};
            isFolder = ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);

            if (entry->d_type == DT_UNKNOWN && isFolder)
                isLink = ::lstat (path.toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
        }

        if (isFolder)
            result.push_back ({ folderChild (folder, juce::CharPointer_UTF8 (entry->d_name)), isLink });
    }

    ::closedir (dir);
    return result;
}

/** realPathsOnTheWay: the real paths of the node and of every node above it. */
void scanChildren (LibraryRepository::Node& node, std::vector<juce::String>& realPathsOnTheWay)
{
    for (const auto& [subfolder, isLink] : listSubfolders (node.folder))
    {
        auto child = std::make_unique<LibraryRepository::Node>();
        child->folder = subfolder;

        juce::String realPath;

        if (isLink)
        {
            realPath = realPathOf (subfolder);

            // A link back to a folder on the way down (or above it) would be entered again and again.
            for (const auto& onTheWay : realPathsOnTheWay)
                if (realPath.isEmpty() || isSameOrInside (onTheWay, realPath))
                    realPath.clear();
        }
        else
        {
            realPath = realPathsOnTheWay.back() == "/" ? "/" + subfolder.getFileName()
                                                      : realPathsOnTheWay.back() + "/" + subfolder.getFileName();
        }

        if (realPath.isNotEmpty())
        {
            realPathsOnTheWay.push_back (realPath);
            scanChildren (*child, realPathsOnTheWay);
            realPathsOnTheWay.pop_back();
        }

        insertSorted (node, std::move (child));
    }
}
} // namespace

std::unique_ptr<LibraryRepository::Node> LibraryRepository::buildNode (const juce::File& folder)
{
    auto node = std::make_unique<Node>();
    node->folder = folder;

    if (folder.isDirectory())
    {
        std::vector<juce::String> realPathsOnTheWay { realPathOf (folder) };

        if (realPathsOnTheWay.back().isNotEmpty())
            scanChildren (*node, realPathsOnTheWay);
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
