/*
 * Keeps the library's root folders as scanned node trees, saves their paths under "Library", and
 * rescans every root when the notification hub reports a matching change. Every change of the
 * roots goes through rootsChanged, which writes the settings unless restoring and then broadcasts.
 * createFolder, renameFolder and deleteFolder change only the disk and notify the hub; the trees
 * follow through the callbacks at the end.
 */
#include "library/LibraryRepositoryImpl.h"
#include "app/ErrorBox.h"
#include "app/FolderChild.h"
#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"

LibraryRepositoryImpl::LibraryRepositoryImpl (AppContext* contextToUse)
    : context (contextToUse)
{
    jassert (context != nullptr);

    // Without a "Library" setting restoreFromXml is not called, so construction neither writes the
    // settings nor sends a change message.
    if (auto xml = context->settings.getXmlValue ("Library"))
        restoreFromXml (xml.get());

    // The hub lists a listener once; adding again changes nothing.
    context->notificationCenter.addListener (this);
}

LibraryRepositoryImpl::~LibraryRepositoryImpl()
{
    context->notificationCenter.removeListener (this);
    // Written before roots.clear, since createXml reads the roots.
    storeLibrary();
    roots.clear();
}

const juce::OwnedArray<LibraryRepository::Node>& LibraryRepositoryImpl::getFolders() const
{
    return roots;
}

void LibraryRepositoryImpl::clear()
{
    // Outside a restore this also saves the empty list, wiping the stored library.
    roots.clear();
    rootsChanged();
}

void LibraryRepositoryImpl::rootsChanged()
{
    // Written with every change, as the other settings are, so a quit the program never sees (a
    // crash, a power cut) loses no folder added or removed before the settings file was saved.
    if (! restoring)
        storeLibrary();

    sendChangeMessage();
}

void LibraryRepositoryImpl::storeLibrary()
{
    // createXml always gives an element, so an empty library is stored as an empty FolderTreeList.
    if (auto xml = createXml())
        context->settings.setValue ("Library", xml.get());
}

void LibraryRepositoryImpl::refresh()
{
    juce::Array<juce::File> paths;

    // Paths are copied first because roots.clear deletes the nodes holding them; order is kept and
    // a repeated path is rebuilt once.
    for (auto* root : roots)
        paths.addIfNotAlreadyThere (root->folder);

    roots.clear();

    for (auto& path : paths)
        roots.add (buildNode (path).release());

    sendChangeMessage();
}

bool LibraryRepositoryImpl::canAddFolder (const juce::File& folder, juce::String* error) const
{
    // Its path names another folder, or none: neither scanned nor written through.
    if (! namesAreText (checkNameIsText (folder, false), error))
        return false;

    for (auto* root : roots)
    {
        if (root->folder == folder)
        {
            if (error != nullptr)
                *error = "The given folder already exists in the library.";
            return false;
        }

        // Nesting either way is refused: with root /a, both /a/b and / conflict, as one tree would
        // hold the other.
        if (folder.isAChildOf (root->folder) || root->folder.isAChildOf (folder))
        {
            if (error != nullptr)
                *error = "The given folder conflicts with an existing folder in the library.";
            return false;
        }
    }

    return true;
}

bool LibraryRepositoryImpl::addFolder (const juce::File& folder, juce::String* error)
{
    if (! canAddFolder (folder, error))
        return false;

    roots.add (buildNode (folder).release());
    rootsChanged();
    return true;
}

bool LibraryRepositoryImpl::removeFolder (const juce::File& folder)
{
    const auto index = indexOfFolder (folder);

    if (index < 0)
        return false;

    roots.remove (index);
    rootsChanged();
    return true;
}

bool LibraryRepositoryImpl::moveFolder (int from, int to)
{
    // Both indices must name existing roots; from == to still broadcasts.
    if (! juce::isPositiveAndBelow (from, roots.size()) || ! juce::isPositiveAndBelow (to, roots.size()))
        return false;

    roots.move (from, to);
    rootsChanged();
    return true;
}

bool LibraryRepositoryImpl::isRootFolder (const juce::File& folder) const
{
    return indexOfFolder (folder) >= 0;
}

int LibraryRepositoryImpl::indexOfFolder (const juce::File& folder) const
{
    for (int i = 0; i < roots.size(); ++i)
        if (roots.getUnchecked (i)->folder == folder)
            return i;

    return -1;
}

namespace
{
/** False, with the refusal the operation gave, or else the sentence given, as the error. */
bool failWith (juce::String* error, const juce::String& refusal, const juce::String& otherwise)
{
    if (error != nullptr)
        *error = refusal.isNotEmpty() ? refusal : otherwise;

    return false;
}
} // namespace

bool LibraryRepositoryImpl::createFolder (const juce::File& parent, const juce::String& name, juce::String* error)
{
    const auto failed = "A new folder could not be created in " + parent.getFullPathName().quoted() + ".";

    // findNode searches the scanned trees, so the parent must be a root or subfolder there.
    if (findNode (roots, parent) == nullptr)
        return failWith (error, {}, failed);

    // Only a name of its own: "..", "." or a separator would put the folder somewhere else.
    if (! isPlainFileName (name))
        return failWith (error, {}, failed);

    const auto folder = folderChild (parent, name);
    juce::String refusal;

    // Any refusal fails; without one, the call still succeeds when a directory stands at the path
    // afterwards.
    if (! createNewFolder (folder, &refusal) && (refusal.isNotEmpty() || ! folder.isDirectory()))
        return failWith (error, refusal, failed);

    // The tree is not changed here; filesCreated refreshes it when the hub reports the directory.
    context->notificationCenter.notifyFilesCreated ({ folder });
    return true;
}

bool LibraryRepositoryImpl::renameFolder (const juce::File& from, const juce::File& to, juce::String* error)
{
    const auto failed = "The folder " + from.getFullPathName().quoted() + " could not be renamed to "
                      + to.getFileName().quoted() + ".";

    // Only a rename in place: /lib/a to /lib/b passes, while /lib/a to /x/b or to itself fails.
    if (from.getParentDirectory() != to.getParentDirectory() || from == to)
        return failWith (error, {}, failed);

    if (findNode (roots, from) == nullptr || fileOrLinkExists (to))
        return failWith (error, {}, failed);

    if (juce::String refusal; ! moveWithoutReplacing (from, to, &refusal))
        return failWith (error, refusal, failed);

    juce::Array<AppNotificationCenter::FilePair> moves;
    moves.add ({ from, to });
    context->notificationCenter.notifyFilesMoved (moves);
    return true;
}

bool LibraryRepositoryImpl::deleteFolder (const juce::File& folder, bool toTrash, juce::String* error)
{
    const juce::String failed (toTrash ? "The folder could not be moved to the trashbin." : "The folder could not be deleted.");
    auto* node = findNode (roots, folder);

    // A root has no parent, so roots are refused: taking a root out of the library is
    // removeFolder, which leaves the disk alone.
    if (node == nullptr || node->parent == nullptr || folder.getFullPathName().isEmpty() || ! fileOrLinkExists (folder))
        return failWith (error, {}, failed);

    juce::String refusal;
    const auto done = toTrash ? moveToRecycleBin (folder, &refusal)
                              : deleteForGood (folder, &refusal);

    if (! done)
        return failWith (error, refusal, failed);

    // On this notice filesDeleted finds the folder in the trees not yet rescanned, and refreshes.
    context->notificationCenter.notifyFilesDeleted ({ folder });
    return true;
}

bool LibraryRepositoryImpl::restoreFromXml (const juce::XmlElement* xml)
{
    {
        // Held for the whole block, so clear and each addFolder skip the settings write; reset
        // before the one rootsChanged below.
        const juce::ScopedValueSetter<bool> whileRestoring (restoring, true);
        clear();

        if (xml != nullptr)
        {
            for (auto* path : xml->getChildWithTagNameIterator ("Path"))
            {
                const auto text = path->getAllSubText();

                // Only an absolute path names a folder; anything else would depend on the working directory.
                if (! text.startsWithChar ('/'))
                    continue;

                // Kept in the library as the user set it, never scanned (buildNode), and said once.
                const auto folder = juce::File::createFileWithoutCheckingPath (text);

                if (const auto refusal = checkNameIsText (folder, false); refusal.isNotEmpty())
                {
                    roots.add (buildNode (folder).release());
                    showErrorBox (refusal);
                }
                else
                {
                    // No error is passed, so a duplicate or nested path from the settings is
                    // dropped without a message.
                    addFolder (juce::File (text), nullptr);
                }
            }
        }
    }

    // Runs even for a null element, saving and broadcasting an empty library.
    rootsChanged();
    return true;
}

std::unique_ptr<juce::XmlElement> LibraryRepositoryImpl::createXml() const
{
    auto xml = std::make_unique<juce::XmlElement> ("FolderTreeList");

    for (auto* root : roots)
        xml->createNewChildElement ("Path")->addTextElement (root->folder.getFullPathName());

    return xml;
}

void LibraryRepositoryImpl::filesCreated (const juce::Array<juce::File>& files)
{
    for (auto& file : files)
    {
        // Any new directory, in the library or not, rescans every root once; new plain files
        // change nothing.
        if (file.isDirectory())
        {
            refresh();
            return;
        }
    }
}

void LibraryRepositoryImpl::filesDeleted (const juce::Array<juce::File>& files)
{
    for (auto& file : files)
    {
        // Checked against the trees from before the deletion; other deleted files change nothing.
        if (findNode (roots, file) != nullptr)
        {
            refresh();
            return;
        }
    }
}

void LibraryRepositoryImpl::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    for (auto& move : moves)
    {
        // The destination is tested, since after a move the source is gone.
        if (move.second.isDirectory())
        {
            refresh();
            return;
        }
    }
}
