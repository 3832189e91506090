#include "library/LibraryRepository.h"
#include "app/FileNameOrder.h"

#include <cstdlib>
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

/** realPathsOnTheWay: the real paths of the node and of every node above it. */
void scanChildren (LibraryRepository::Node& node, std::vector<juce::String>& realPathsOnTheWay)
{
    const auto subfolders = node.folder.findChildFiles (juce::File::findDirectories | juce::File::ignoreHiddenFiles,
                                                        false, "*");

    for (const auto& subfolder : subfolders)
    {
        auto child = std::make_unique<LibraryRepository::Node>();
        child->folder = subfolder;

        juce::String realPath;

        if (subfolder.isSymbolicLink())
        {
            realPath = realPathOf (subfolder);

            // A link back to a folder on the way down (or above it) would be entered again and again.
            for (const auto& onTheWay : realPathsOnTheWay)
                if (realPath.isEmpty() || isSameOrInside (onTheWay, realPath))
                    realPath.clear();
        }
        else if (realPathsOnTheWay.back().isNotEmpty())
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
