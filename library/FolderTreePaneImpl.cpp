/*
 * Shows the library's folders as a tree rebuilt from the repository on each change, keeping
 * selection, openness and the menu item by identifier string. The commands from cut to reveal act
 * on the selected folder and go through the repository or the FileTransfer paste and drop
 * functions; cut and copy put a one-path file list on the app clipboard. The openness state, with
 * the scroll position, is saved to the settings when the pane is destroyed and restored when it is
 * made.
 */
#include "library/FolderTreePaneImpl.h"
#include "app/DiskName.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/FileManagerReveal.h"
#include "app/FolderChild.h"
#include "app/SafeFileOperations.h"
#include "app/SystemClipboardPaths.h"
#include "app/TextHelpers.h"
#include "library/FileTransfer.h"
#include "library/LibraryRepository.h"

namespace
{
// Settings key of the tree's openness XML, written by the destructor and read by the constructor.
const char* const stateKey = "FolderTreePaneState";

/** An item for the node's folder with the items of all its subfolders, built before it joins the
    tree, so the tree lays itself out once rather than once per folder. */
std::unique_ptr<FolderTreeViewItem> makeItem (const LibraryRepository::Node& node)
{
    auto item = std::make_unique<FolderTreeViewItem> (node.folder);

    // Each child item goes to its parent through release, and the parent holds it from then on.
    for (auto* child : node.children)
        item->addSubItem (makeItem (*child).release());

    return item;
}

/** Points the item and the items below it at the folder's new place. */
void repoint (FolderTreeViewItem& item, const juce::File& folder)
{
    item.setFolder (folder);

    // A child's new path is its display name under the moved folder, so /lib/old/x becomes
    // /lib/new/x, and so on down the tree.
    for (int i = 0; i < item.getNumSubItems(); ++i)
        if (auto* child = dynamic_cast<FolderTreeViewItem*> (item.getSubItem (i)))
            repoint (*child, folderChild (folder, child->getDisplayName()));
}
} // namespace

FolderTreePaneImpl::FolderTreePaneImpl (AppContext* contextToUse, LibraryRepository* repository, bool showMenuButton)
    : context (contextToUse),
      libraryRepository (repository),
      menuHeader (contextToUse, showMenuButton),
      tree (contextToUse, repository),
      launcher (&ProcessLauncher::getSystemLauncher())
{
    setOpaque (true);
    addAndMakeVisible (logoHeader);
    addAndMakeVisible (menuHeader);
    addAndMakeVisible (tree);
    // One selected folder at a time: the commands read a single selected folder.
    tree.setMultiSelectEnabled (false);
    logoHeader.lookAndFeelChanged();

    tree.onItemMenuRequested = [this] (FolderTreeViewItem* item) { showItemMenu (item); };
    tree.onSelectionChanged = [this] (FolderTreeViewItem* item) { folderSelectionChanged (item); };
    tree.onItemDragged = [this] (FolderTreeViewItem* item) { startExternalDrag (item); };
    // Drops from outside are wanted only while the library has at least one folder.
    tree.onIsInterestedInFileDrag = [this] (const juce::StringArray&) { return ! libraryRepository->getFolders().isEmpty(); };
    tree.onFilesDropped = [this] (FolderTreeViewItem* item, const juce::StringArray& paths) { filesDroppedOnItem (item, paths); };

    // Offers the files for copying only (the false argument); the member can be replaced before a
    // drag starts.
    externalDragStarter = [] (const juce::StringArray& uris, juce::Component* source, std::function<void()> finished)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, source, std::move (finished));
    };

    addChildComponent (hint);
    hint.setInterceptsMouseClicks (false, false);
    hint.setJustificationType (juce::Justification::centredTop);
    hint.setText ("To add library folders, open the Library page in the Setup Window using the [+] button above.",
                  juce::dontSendNotification);

    // The tree is filled before the listeners are added and before the saved state is restored
    // onto its items.
    rebuildTree();

    libraryRepository->addChangeListener (this);
    context->clipboard.addChangeListener (this);

    if (auto state = context->settings.getXmlValue (stateKey))
    {
        // The second argument also restores the saved selection.
        tree.restoreOpennessState (*state, true);

        // A saved selection of a folder that is gone, or none, leaves nothing selected: the first
        // root is listed, as after a rebuild.
        if (tree.getNumSelectedItems() == 0 && tree.getHiddenRoot().getNumSubItems() > 0)
            tree.getHiddenRoot().getSubItem (0)->setSelected (true, true);

        // The tree forgets a restored scroll position when it is laid out again before its items
        // stand (sizing the pane right after construction does); set it once they stand.
        if (state->hasAttribute ("scrollPos"))
        {
            // The SafePointer drops the call when the pane is gone before the queue reaches it.
            juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<FolderTreePaneImpl> (this),
                                              y = state->getIntAttribute ("scrollPos")]
            {
                if (safeThis != nullptr)
                    if (auto* viewport = safeThis->tree.getViewport())
                        viewport->setViewPosition (viewport->getViewPositionX(), y);
            });
        }
    }

    lookAndFeelChanged();
}

FolderTreePaneImpl::~FolderTreePaneImpl()
{
    // getOpennessState (true) writes the scrollPos attribute that the constructor reads; with no
    // root item nothing is saved and the earlier setting stays.
    if (tree.getRootItem() != nullptr)
        if (auto state = tree.getOpennessState (true))
            context->settings.setValue (stateKey, state.get());

    context->clipboard.removeChangeListener (this);
    libraryRepository->removeChangeListener (this);
}

int FolderTreePaneImpl::getLogoWidth() const
{
    return logoHeader.getLogoWidth();
}

void FolderTreePaneImpl::openSelected()
{
    if (onFolderSelected)
        onFolderSelected (juce::File (tree.getSelectedFolderPath()));
}

//==============================================================================
void FolderTreePaneImpl::rebuildTree()
{
    auto& root = tree.getHiddenRoot();
    // Records which items are open now and sets the same openness on the new items when it goes
    // out of scope at the end of this method.
    const juce::TreeViewItem::OpennessRestorer openness (root);

    // The selection and the menu item are noted by identifier string, since the items themselves
    // are about to be deleted.
    const auto* selected = tree.getSelectedItem (0);
    const auto selectedId = selected != nullptr ? selected->getItemIdentifierString() : juce::String();
    const auto menuId = tree.getMenuItem() != nullptr ? tree.getMenuItem()->getItemIdentifierString() : juce::String();

    tree.forgetItems();
    root.clearSubItems();

    for (auto* node : libraryRepository->getFolders())
        root.addSubItem (makeItem (*node).release());

    if (selectedId.isNotEmpty())
        if (auto* item = tree.findItemFromIdentifierString (selectedId))
            item->setSelected (true, true);

    if (menuId.isNotEmpty())
        tree.setMenuItem (dynamic_cast<FolderTreeViewItem*> (tree.findItemFromIdentifierString (menuId)));

    // When the old selection is gone, the first root is selected; with no roots the owner is told
    // an empty file instead.
    if (tree.getNumSelectedItems() == 0 && root.getNumSubItems() > 0)
        root.getSubItem (0)->setSelected (true, true);

    if (tree.getNumSelectedItems() == 0 && onFolderSelected)
        onFolderSelected (juce::File());

    // The hint fills the tree's area only while the library has no folders.
    hint.setVisible (libraryRepository->getFolders().isEmpty());
}

FolderTreeViewItem* FolderTreePaneImpl::findItemForPath (juce::TreeViewItem* start, const juce::File& folder)
{
    // Goes down one level per pass, into the first child whose folder holds the target: for
    // /lib/a/b from the hidden root it passes /lib and /lib/a and returns /lib/a/b. Returns
    // nullptr once no child at a level equals or holds the folder.
    auto* current = start;

    while (current != nullptr)
    {
        if (auto* item = dynamic_cast<FolderTreeViewItem*> (current); item != nullptr && item->getFolder() == folder)
            return item;

        juce::TreeViewItem* next = nullptr;

        for (int i = 0; i < current->getNumSubItems() && next == nullptr; ++i)
        {
            if (auto* child = dynamic_cast<FolderTreeViewItem*> (current->getSubItem (i)))
            {
                if (child->getFolder() == folder)
                    return child;

                if (folder.isAChildOf (child->getFolder()))
                    next = child;
            }
        }

        current = next;
    }

    return nullptr;
}

void FolderTreePaneImpl::folderSelectionChanged (FolderTreeViewItem* item)
{
    // A folder whose name is not valid UTF-8 goes to the file list too, which says why it lists nothing.
    if (onFolderSelected)
        onFolderSelected (item != nullptr ? item->getFolder() : juce::File());

    // The command manager asks updateCommandInfo again, so the folder commands follow the new
    // selection.
    context->commandManager.commandStatusChanged();
}

void FolderTreePaneImpl::showItemMenu (FolderTreeViewItem* item)
{
    // Marks the item the menu was opened on, until the reset below.
    tree.setMenuItem (item);

    auto* commands = &context->commandManager;
    juce::PopupMenu menu;
    menu.addCommandItem (commands, AppCommandIDs::refresh);
    menu.addSeparator();

    for (auto id : { AppCommandIDs::cut, AppCommandIDs::copy, AppCommandIDs::paste, AppCommandIDs::del, AppCommandIDs::rename })
        menu.addCommandItem (commands, id);

    menu.addSeparator();
    menu.addCommandItem (commands, AppCommandIDs::newSubfolder);
    menu.addSeparator();
    menu.addCommandItem (commands, AppCommandIDs::copyPath);
    menu.addCommandItem (commands, AppCommandIDs::reveal);

    // The chosen command arrives from the message queue before this reset, so it still acts on
    // the menu's folder.
    menu.showMenuAsync (juce::PopupMenu::Options(), [safeThis = juce::Component::SafePointer<FolderTreePaneImpl> (this)] (int)
    {
        juce::MessageManager::callAsync ([safeThis]
        {
            if (safeThis != nullptr)
                safeThis->tree.setMenuItem (nullptr);
        });
    });
}

//==============================================================================
bool FolderTreePaneImpl::isRootPath (const juce::String& path) const
{
    // An empty path is never a root, and the repository is not asked.
    return path.isNotEmpty() && libraryRepository->isRootFolder (juce::File (path));
}

bool FolderTreePaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    // Only ids from cut to reveal are this pane's; any id in that range not named below is active
    // whenever a folder item is selected.
    if (id < AppCommandIDs::cut || id > AppCommandIDs::reveal)
        return false;

    const auto* target = tree.getSelectedFolderItem();
    const auto path = tree.getSelectedFolderPath();
    // Library roots may be copied and pasted into, but never cut, deleted or renamed.
    const auto isMovable = path.isNotEmpty() && ! isRootPath (path);

    switch (id)
    {
        case AppCommandIDs::cut:    info.setActive (target != nullptr && isMovable); break;
        case AppCommandIDs::paste:  info.setActive (target != nullptr && context->clipboard.hasFileList()); break;
        case AppCommandIDs::del:
        // Delete and rename ask only for a movable path, not for a selected item.
        case AppCommandIDs::rename: info.setActive (isMovable); break;
        default:                    info.setActive (target != nullptr); break;
    }

    return true;
}

bool FolderTreePaneImpl::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    auto* target = tree.getSelectedFolderItem();
    const auto path = tree.getSelectedFolderPath();
    const auto isMovable = path.isNotEmpty() && ! isRootPath (path);

    // Each case tests its own conditions again before it acts; an id not handled here returns
    // false.
    switch (info.commandID)
    {
        case AppCommandIDs::paste:
            // With nothing selected the destination is empty, and pasteIntoFolderTree returns
            // without doing anything.
            paste (path);
            return true;

        case AppCommandIDs::del:
            if (isMovable)
                askAndDelete (path);

            return true;

        case AppCommandIDs::rename:
            if (isMovable && target != nullptr)
            {
                tree.scrollToKeepItemVisible (target);
                target->startRename ([safeThis = juce::Component::SafePointer<FolderTreePaneImpl> (this)] (const juce::File& folder, const juce::String& text)
                {
                    if (safeThis != nullptr)
                        safeThis->renameFolderItem (folder, text);
                });
            }

            return true;

        case AppCommandIDs::newSubfolder:
            if (target != nullptr)
                createSubfolder (*target);

            return true;

        case AppCommandIDs::cut:
        case AppCommandIDs::copy:
            // With nothing selected, false leaves the command to another target.
            if (path.isEmpty())
                return false;

            putOnClipboard (path, info.commandID == AppCommandIDs::cut);
            return true;

        case AppCommandIDs::copyPath:
            // The error box opens only when the failure comes with a reason.
            if (juce::String refusal; target != nullptr && ! copyPathsToSystemClipboard ({ target->getFolder() }, &refusal)
                                      && refusal.isNotEmpty())
                errorBox (refusal);

            return true;

        case AppCommandIDs::reveal:
            if (juce::String refusal; target != nullptr && ! revealInFileManager (target->getFolder(), *launcher, &refusal)
                                      && refusal.isNotEmpty())
                errorBox (refusal);

            return true;

        default:
            return false;
    }
}

void FolderTreePaneImpl::putOnClipboard (const juce::String& path, bool cut)
{
    auto& clipboard = context->clipboard;
    // Clearing first removes any cut marker from an earlier cut, so after a copy the paste copies.
    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (path)));

    if (cut)
        clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
}

void FolderTreePaneImpl::paste (const juce::String& destination)
{
    const auto marker = context->clipboard.getCutMarker();
    // The move flag is read here only for the root check below; pasteIntoFolderTree reads the
    // marker again itself.
    const auto move = marker != nullptr && marker->moveOnPaste;

    pasteIntoFolderTree (context->clipboard, context->notificationCenter, juce::File (destination), errorBox,
                         [this, move] (const juce::File& sourceFolder) -> juce::String
                         {
                             // A root cut before it became a root would leave the library with a missing root.
                             if (move && libraryRepository->isRootFolder (sourceFolder))
                                 return "Deleting the repository root is not allowed.";

                             return {};
                         });
}

void FolderTreePaneImpl::askAndDelete (const juce::String& path)
{
    const juce::File folder (path);
    const auto* selected = dynamic_cast<FolderTreeViewItem*> (tree.getSelectedItem (0));
    auto next = selected != nullptr ? selected->getFolder() : juce::File();

    // When the selection is the folder or lies inside it, the parent is selected before the
    // delete, so the rebuild keeps a folder that remains.
    if (next == folder || next.isAChildOf (folder))
        next = folder.getParentDirectory();

    questionBox ("Confirm", "Delete selected folder.\n" + DiskName::shown (path).quoted() + "\nAre you sure?",
                 { "Move to trashbin", "Delete", "Cancel" },
                 [safeThis = juce::Component::SafePointer<FolderTreePaneImpl> (this), folder, next] (int answer)
                 {
                     // Answer 0 does nothing; deleteFolder gets true as its second argument only
                     // for answer 1.
                     if (safeThis == nullptr || answer == 0)
                         return;

                     juce::MouseCursor::showWaitCursor();

                     if (auto* item = findItemForPath (&safeThis->tree.getHiddenRoot(), next))
                         item->setSelected (true, true);

                     juce::String error;
                     const auto done = safeThis->libraryRepository->deleteFolder (folder, answer == 1, &error);

                     // After a failure the folder is selected again, since the selection had
                     // already moved to next.
                     if (done)
                         safeThis->rebuildTree();
                     else if (auto* item = findItemForPath (&safeThis->tree.getHiddenRoot(), folder))
                         item->setSelected (true, true);   // nothing changed: the folder stays chosen

                     // The wait cursor is hidden before the error box opens.
                     juce::MouseCursor::hideWaitCursor();

                     if (! done && safeThis != nullptr)
                         safeThis->errorBox (error);
                 });
}

void FolderTreePaneImpl::createSubfolder (FolderTreeViewItem& target)
{
    const auto parent = target.getFolder();
    juce::String name ("new folder");

    // Takes the first free name: "new folder", then "new folder(2)", "new folder(3)" and so on.
    for (int number = 2; fileOrLinkExists (folderChild (parent, name)); ++number)
        name = "new folder(" + juce::String (number) + ")";

    if (juce::String error; ! libraryRepository->createFolder (parent, name, &error))
    {
        errorBox (error);
        return;
    }

    // Opened before the rebuild, so the openness it records shows the new child.
    target.setOpen (true);
    rebuildTree();
    // Three retries: up to four passes through the message queue before the editor opens.
    renameWhenShown (folderChild (parent, name), 3);
}

void FolderTreePaneImpl::renameWhenShown (const juce::File& folder, int attemptsLeft)
{
    // The tree lays out its new items from the message queue; the editor needs the item's row.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<FolderTreePaneImpl> (this), folder, attemptsLeft]
    {
        if (safeThis == nullptr)
            return;

        auto& view = safeThis->tree;
        auto* item = findItemForPath (&view.getHiddenRoot(), folder);

        if (item == nullptr)
            return;

        item->setSelected (true, true);
        // Scrolling brings the item into view so the tree can give it a row component.
        view.scrollToKeepItemVisible (item);

        // Without a row component the item is tried again on a later pass; once the tries run out
        // the editor is started anyway.
        if (view.getItemComponent (item) == nullptr && attemptsLeft > 0)
        {
            safeThis->renameWhenShown (folder, attemptsLeft - 1);
            return;
        }

        item->startRename ([safeThis] (const juce::File& renamed, const juce::String& text)
        {
            if (safeThis != nullptr)
                safeThis->renameFolderItem (renamed, text);
        });
    });
}

void FolderTreePaneImpl::renameFolderItem (const juce::File& folder, const juce::String& text)
{
    // The editor showed the name as the tree does: given back unchanged (Escape), it renames nothing.
    if (text == DiskName::shown (folder.getFileName()))
        return;

    // Checked before any target path is built from the text.
    if (text.isEmpty() || containsIllegalFileNameCharacters (text) || ! isPlainFileName (text))
    {
        errorBox ("New file name is not valid.");
        return;
    }

    const auto renamed = siblingFile (folder, text);

    // Escape or the same name. Names are case-sensitive here: another letter case is another name.
    if (renamed == folder)
        return;

    // An existing entry at the new path stops the rename; nothing is replaced.
    if (fileOrLinkExists (renamed))
    {
        errorBox ("A file with the same name already exists.");
        return;
    }

    if (juce::String error; ! libraryRepository->renameFolder (folder, renamed, &error))
    {
        errorBox (error);
        return;
    }

    // The rebuild keeps the selection and openness by the items' new paths.
    if (auto* item = findItemForPath (&tree.getHiddenRoot(), folder))
        repoint (*item, renamed);

    rebuildTree();
}

void FolderTreePaneImpl::filesDroppedOnItem (FolderTreeViewItem* item, const juce::StringArray& paths)
{
    if (item == nullptr)
        return;

    const auto destination = item->getFolder();

    // The tree's own drag let go where the folder is already: a click that became a drag, not a copy.
    if (folderDrag.isDropOfOwnFiles (paths))
        for (const auto& dragged : folderDrag.getFiles())
            if (destination == dragged || destination.isAChildOf (dragged) || destination == dragged.getParentDirectory())
                return;

    // Dropped items are always copied, never moved.
    dropIntoFolderTree (context->notificationCenter, paths, destination, errorBox);
}

void FolderTreePaneImpl::startExternalDrag (FolderTreeViewItem* item)
{
    if (item == nullptr || folderDrag.isRunning() || ! externalDragStarter)
        return;

    juce::Component* source = tree.getItemComponent (item);

    // When the item's row has a Layer child, the drag starts from the last such child instead of
    // the row itself.
    if (source != nullptr)
        for (auto* child : source->getChildren())
            if (dynamic_cast<FolderTreeViewItem::Layer*> (child) != nullptr)
                source = child;

    juce::String refusal;
    const auto started = folderDrag.start ({ item->getFolder() }, [this, source] (const juce::StringArray& uris, std::function<void()> finished)
    {
        return externalDragStarter (uris, source, std::move (finished));
    }, &refusal);

    // The item asks again at every move of a refused drag: said once for its press.
    const auto press = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();

    // std::exchange stores this press and gives back the last refused one; the box opens only when
    // they differ, so later moves of the same press stay silent.
    if (! started && refusal.isNotEmpty() && std::exchange (refusedDragPress, press) != press)
        errorBox (refusal);
}

//==============================================================================
void FolderTreePaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ListBox::backgroundColourId));
}

void FolderTreePaneImpl::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // Each band takes what height is left: at h 50 the logo gets 32, the menu 18, the gap 0 and
    // the tree 0; at h 100 the tree starts at 68 and is 32 high.
    const int logoH = juce::jmin (h, 32);
    const int menuH = juce::jmin (h - logoH, 32);
    const int gap = juce::jmin (h - logoH - menuH, 4);
    logoHeader.setBounds (0, 0, w, logoH);
    menuHeader.setBounds (0, logoH, w, menuH);

    const juce::Rectangle<int> treeArea (0, logoH + menuH + gap, w, h - logoH - menuH - gap);
    tree.setBounds (treeArea);
    // The hint lies over the tree in the same area.
    hint.setBounds (treeArea);
}

void FolderTreePaneImpl::lookAndFeelChanged()
{
    // The hint text uses the label colour at half opacity.
    hint.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 0x80));
    repaint();
}

void FolderTreePaneImpl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Repository changes rebuild the tree; clipboard changes are only passed on to the tree,
    // without a rebuild.
    if (source == libraryRepository)
        rebuildTree();
    else if (source == &context->clipboard)
        tree.clipboardChanged();
}
