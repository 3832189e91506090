#include "library/FileTransfer.h"
#include "app/AppClipboard.h"
#include "app/AppNotificationCenter.h"
#include "app/DiskName.h"
#include "app/FileNameOfPath.h"
#include "app/FolderChild.h"
#include "app/SafeFileOperations.h"
#include "library/FileCopyChecks.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dirent.h>
#include <unordered_map>
#include <unordered_set>

const char* const fileTransferFailedMessage = "Some items could not be copied or moved.";

namespace
{
struct ScopedWaitCursor
{
    ScopedWaitCursor() { juce::MouseCursor::showWaitCursor(); }
    ~ScopedWaitCursor() { juce::MouseCursor::hideWaitCursor(); }
};

juce::File fileOfPath (const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath (path);
}

/** The entries of one folder by name with their types as the folder reports them. Reading a folder
    once costs far less than asking the system about each of thousands of names. */
class FolderEntries
{
public:
    explicit FolderEntries (const juce::String& folderPath)
    {
        if (auto* dir = folderPath.isNotEmpty() ? ::opendir (folderPath.toRawUTF8()) : nullptr)
        {
            while (auto* entry = ::readdir (dir))
                types.emplace (DiskName::fromBytes (entry->d_name), entry->d_type);

            ::closedir (dir);
            readable = true;
        }
    }

    bool isReadable() const noexcept { return readable; }
    bool contains (const juce::String& name) const { return types.count (name) > 0; }

    /** True when the entry is a folder or a link to one; false when it is missing. */
    bool isFolder (const juce::String& name, const juce::String& path) const
    {
        const auto found = types.find (name);

        if (found == types.end())
            return false;

        if (found->second == DT_DIR)
            return true;

        return (found->second == DT_LNK || found->second == DT_UNKNOWN) && fileOfPath (path).isDirectory();
    }

private:
    std::unordered_map<juce::String, unsigned char> types;
    bool readable = false;
};

// The first reason why the sources may not go into the folder (paths, move), or an empty text.
using TransferCheck = std::function<juce::String (const juce::StringArray& paths, bool move)>;

// Checks, announces and reports one transfer; returns what it did (nothing when refused).
FileTransferResult runTransfer (AppNotificationCenter& notices, const juce::StringArray& paths,
                                const juce::File& folder, bool move, const ErrorBox& errorBox,
                                const TransferCheck& check)
{
    // What the operations would refuse for a name that is not valid UTF-8, said before anything changes.
    juce::String refusal;

    for (int i = 0; i < paths.size() && refusal.isEmpty(); ++i)
        refusal = checkNamesAreText (fileOfPath (paths[i]), folderChild (folder, fileNameOfPath (paths[i])), ! move);

    if (refusal.isEmpty())
        refusal = check (paths, move);

    if (refusal.isNotEmpty())
    {
        errorBoxOrDefault (errorBox) (refusal);
        return {};
    }

    FileTransferResult result;

    {
        const ScopedWaitCursor waitCursor;
        result = transferFiles (paths, folder, move);

        if (! result.sourcesGone.isEmpty())
            notices.notifyFilesDeleted (result.sourcesGone);

        if (! result.created.isEmpty())
            notices.notifyFilesCreated (result.created);
    }

    if (result.anyFailed)
        errorBoxOrDefault (errorBox) (fileTransferFailedMessage);

    return result;
}
} // namespace

juce::String checkFileTransfer (const juce::StringArray& sourcePaths, const juce::File& folder)
{
    // The same answers as a folder test and canCopyFileTo per source, and findSharedFileName, from
    // one reading of the target folder and of each source folder.
    const FolderEntries targets (folder.getFullPathName());
    std::unordered_map<juce::String, std::unique_ptr<FolderEntries>> sourceFolders;
    std::unordered_set<juce::String> names;
    names.reserve ((size_t) sourcePaths.size());
    juce::String parent, error;
    FolderEntries* entries = nullptr;

    for (const auto& path : sourcePaths)
    {
        const auto name = fileNameOfPath (path);
        const auto lastSlash = path.lastIndexOfChar ('/');
        const auto listable = targets.isReadable() && lastSlash > 0 && ! path.endsWithChar ('/') && isPlainFileName (name);

        if (listable && ! (lastSlash == parent.length() && path.startsWith (parent)))
        {
            parent = path.substring (0, lastSlash);
            auto& listed = sourceFolders[parent];

            if (listed == nullptr)
                listed = std::make_unique<FolderEntries> (parent);

            entries = listed->isReadable() ? listed.get() : nullptr;
        }

        if (! listable || entries == nullptr)
        {
            if (fileOfPath (path).isDirectory())
                return "Copying folders here is not allowed.";

            if (! canCopyFileTo (fileOfPath (path), folder, &error))
                return error;
        }
        else
        {
            if (entries->isFolder (name, path))
                return "Copying folders here is not allowed.";

            if (targets.contains (name))
                return "A file with the same name already exists.";
        }

        // Two sources of one name: the second would replace the first.
        if (! names.insert (name).second)
            return "A file with the same name already exists.";
    }

    return {};
}

FileTransferResult transferFiles (const juce::StringArray& sourcePaths, const juce::File& folder, bool move)
{
    FileTransferResult result;

    for (const auto& path : sourcePaths)
    {
        const auto source = fileOfPath (path);
        const auto target = folderChild (folder, fileNameOfPath (path));
        const auto done = target != juce::File()
                            && (move ? moveWithoutReplacing (source, target)
                                     : source.isDirectory() ? copyFolderWithoutReplacing (source, target)
                                                            : copyFileWithoutReplacing (source, target));

        if (done)
            result.created.add (target);
        else
            result.anyFailed = true;

        if (move)
        {
            if (fileOrLinkExists (source))
                result.sourcesLeft.add (path);
            else if (done)
                result.sourcesGone.add (source);
        }
    }

    return result;
}

namespace
{
void paste (AppClipboard& clipboard, AppNotificationCenter& notices, const juce::File& folder,
            const ErrorBox& errorBox, const TransferCheck& check)
{
    if (folder.getFullPathName().isEmpty())
        return;

    const auto list = clipboard.getFileList();

    if (list == nullptr)
        return;

    // A name that now stands for another file than the one cut or copied: that file is not the
    // user's choice.
    if (! list->findPathsNamingOtherFiles().isEmpty())
    {
        errorBoxOrDefault (errorBox) ("The specified file name is invalid.");
        return;
    }

    const auto marker = clipboard.getCutMarker();
    const auto move = marker != nullptr && marker->moveOnPaste;
    runTransfer (notices, list->paths, folder, move, errorBox, check);

    // The cut stays on what is still in place, so the user can paste the rest again; paths that
    // are gone, moved now or before, would only fail every later paste.
    if (move)
        clipboard.forgetVanishedCutPaths();
}

} // namespace

void pasteFromClipboard (AppClipboard& clipboard, AppNotificationCenter& notices,
                         const juce::File& folder, const ErrorBox& errorBox)
{
    paste (clipboard, notices, folder, errorBox,
           [&folder] (const juce::StringArray& paths, bool) { return checkFileTransfer (paths, folder); });
}

void dropFilesInto (AppNotificationCenter& notices, const juce::StringArray& paths,
                    const juce::File& folder, const ErrorBox& errorBox)
{
    if (folder.getFullPathName().isNotEmpty() && ! paths.isEmpty())
        runTransfer (notices, paths, folder, false, errorBox,
                     [&folder] (const juce::StringArray& sources, bool) { return checkFileTransfer (sources, folder); });
}

//==============================================================================
juce::String checkFolderTreeTransfer (const juce::StringArray& sourcePaths, const juce::File& folder, bool move,
                                      const FolderSourceCheck& folderCheck)
{
    juce::String error;

    for (const auto& path : sourcePaths)
    {
        const auto source = fileOfPath (path);

        if (! source.isDirectory())
        {
            if (! canCopyFileTo (source, folder, &error))
                return error;

            continue;
        }

        if (! canCopyFolderTo (source, folder, &error))
            return error;

        if (folderCheck)
            if (error = folderCheck (source); error.isNotEmpty())
                return error;

        if (move)
            if (error = checkMoveLosesNothing (source, folderChild (folder, fileNameOfPath (path))); error.isNotEmpty())
                return error;
    }

    if (findSharedFileName (sourcePaths).isNotEmpty())
        return "A file with the same name already exists.";

    return {};
}

void pasteIntoFolderTree (AppClipboard& clipboard, AppNotificationCenter& notices, const juce::File& folder,
                          const ErrorBox& errorBox, const FolderSourceCheck& folderCheck)
{
    paste (clipboard, notices, folder, errorBox, [&] (const juce::StringArray& paths, bool move)
    {
        return checkFolderTreeTransfer (paths, folder, move, folderCheck);
    });
}

void dropIntoFolderTree (AppNotificationCenter& notices, const juce::StringArray& paths,
                         const juce::File& folder, const ErrorBox& errorBox)
{
    if (folder.getFullPathName().isNotEmpty() && ! paths.isEmpty())
        runTransfer (notices, paths, folder, false, errorBox, [&folder] (const juce::StringArray& sources, bool)
        {
            return checkFolderTreeTransfer (sources, folder, false, {});
        });
}
