#include "library/FolderTreePaneImpl.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/FileManagerReveal.h"
#include "library/LibraryRepository.h"

namespace
{
const char* const stateKey = "FolderTreePaneState";

/** An item for the node's folder with the items of all its subfolders, built before it joins the
    tree, so the tree lays itself out once rather than once per folder. */
std::unique_ptr<FolderTreeViewItem> makeItem (const LibraryRepository::Node& node)
{
    auto item = std::make_unique<FolderTreeViewItem> (node.folder);

    for (auto* child : node.children)
        item->addSubItem (makeItem (*child).release());

    return item;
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
    tree.setMultiSelectEnabled (false);
    logoHeader.lookAndFeelChanged();

    tree.onItemMenuRequested = [this] (FolderTreeViewItem* item) { showItemMenu (item); };
    tree.onSelectionChanged = [this] (FolderTreeViewItem* item) { folderSelectionChanged (item); };
    tree.onIsInterestedInFileDrag = [this] (const juce::StringArray&) { return ! libraryRepository->getFolders().isEmpty(); };

    addChildComponent (hint);
    hint.setInterceptsMouseClicks (false, false);
    hint.setJustificationType (juce::Justification::centredTop);
    hint.setText ("To add library folders, open the Library page in the Setup Window using the [+] button above.",
                  juce::dontSendNotification);

    rebuildTree();

    libraryRepository->addChangeListener (this);
    context->clipboard.addChangeListener (this);

    if (auto state = context->settings.getXmlValue (stateKey))
    {
        tree.restoreOpennessState (*state, true);

        // The tree forgets a restored scroll position when it is laid out again before its items
        // stand (sizing the pane right after construction does); set it once they stand.
        if (state->hasAttribute ("scrollPos"))
        {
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
    const juce::TreeViewItem::OpennessRestorer openness (root);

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

    if (tree.getNumSelectedItems() == 0 && root.getNumSubItems() > 0)
        root.getSubItem (0)->setSelected (true, true);

    if (tree.getNumSelectedItems() == 0 && onFolderSelected)
        onFolderSelected (juce::File());

    hint.setVisible (libraryRepository->getFolders().isEmpty());
}

FolderTreeViewItem* FolderTreePaneImpl::findItemForPath (juce::TreeViewItem* start, const juce::File& folder)
{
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
    if (onFolderSelected)
        onFolderSelected (item != nullptr ? item->getFolder() : juce::File());

    context->commandManager.commandStatusChanged();
}

void FolderTreePaneImpl::showItemMenu (FolderTreeViewItem* item)
{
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
    return path.isNotEmpty() && libraryRepository->isRootFolder (juce::File (path));
}

bool FolderTreePaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id < AppCommandIDs::cut || id > AppCommandIDs::reveal)
        return false;

    const auto* target = tree.getSelectedFolderItem();
    const auto path = tree.getSelectedFolderPath();
    const auto isMovable = path.isNotEmpty() && ! isRootPath (path);

    switch (id)
    {
        case AppCommandIDs::cut:    info.setActive (target != nullptr && isMovable); break;
        case AppCommandIDs::paste:  info.setActive (false); break;
        case AppCommandIDs::del:    info.setActive (false); break;
        case AppCommandIDs::rename: info.setActive (false); break;
        case AppCommandIDs::newSubfolder: info.setActive (false); break;
        default:                    info.setActive (target != nullptr); break;
    }

    return true;
}

bool FolderTreePaneImpl::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    const auto* target = tree.getSelectedFolderItem();
    const auto path = tree.getSelectedFolderPath();

    switch (info.commandID)
    {
        case AppCommandIDs::cut:
        case AppCommandIDs::copy:
            if (path.isEmpty())
                return false;

            putOnClipboard (path, info.commandID == AppCommandIDs::cut);
            return true;

        case AppCommandIDs::copyPath:
            if (target != nullptr)
                juce::SystemClipboard::copyTextToClipboard (path);

            return true;

        case AppCommandIDs::reveal:
            if (target != nullptr)
                revealInFileManager (target->getFolder(), *launcher);

            return true;

        default:
            return false;
    }
}

void FolderTreePaneImpl::putOnClipboard (const juce::String& path, bool cut)
{
    auto& clipboard = context->clipboard;
    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (path)));

    if (cut)
        clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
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
    const int logoH = juce::jmin (h, 32);
    const int menuH = juce::jmin (h - logoH, 32);
    const int gap = juce::jmin (h - logoH - menuH, 4);
    logoHeader.setBounds (0, 0, w, logoH);
    menuHeader.setBounds (0, logoH, w, menuH);

    const juce::Rectangle<int> treeArea (0, logoH + menuH + gap, w, h - logoH - menuH - gap);
    tree.setBounds (treeArea);
    hint.setBounds (treeArea);
}

void FolderTreePaneImpl::lookAndFeelChanged()
{
    hint.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 0x80));
    repaint();
}

void FolderTreePaneImpl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == libraryRepository)
        rebuildTree();
    else if (source == &context->clipboard)
        tree.clipboardChanged();
}
