/*
 * The library's folder tree under a hidden root. It passes its items' selection, context menu and
 * drag events on to the owner's callbacks, and it follows file drags from the operating system.
 * During a file drag, updateDragHover outlines the box under the mouse, times how long the mouse
 * rests there so the folder opens, and scrolls near the edges. A drop reaches onFilesDropped only
 * over a box. selectedItem, menuItem and the hovered item are raw pointers into the items, so
 * forgetItems must run before the owner deletes them.
 */
#include "library/FolderTreeView.h"
#include "app/AppContext.h"

namespace
{
// How long a file drag must rest on one folder's box before it opens; moving to another box starts
// the wait again.
constexpr int hoverOpenDelayMs = 500;
} // namespace

//==============================================================================
FolderTreeView::ItemHighlighter::ItemHighlighter()
{
    // The outline lies over the rows, so it lets every click through to them and to the tree.
    setInterceptsMouseClicks (false, false);
}

void FolderTreeView::ItemHighlighter::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::TreeView::dragAndDropIndicatorColourId));
    // The one-pixel inset keeps the 2-pixel stroke inside the component, and jmax keeps tiny boxes
    // at zero size.
    g.drawRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (getWidth() - 2, 0), (float) juce::jmax (getHeight() - 2, 0),
                            3.0f, 2.0f);
}

void FolderTreeView::HoverDetector::timerCallback()
{
    // The item is cleared and the timer stopped before the callback runs, so each rest opens a
    // folder only once.
    auto* item = hoveredItem;
    hoveredItem = nullptr;
    stopTimer();

    if (item != nullptr && onHover)
        onHover (item);
}

//==============================================================================
FolderTreeView::FolderTreeView (AppContext* contextToUse, LibraryRepository* repository)
    : context (contextToUse),
      libraryRepository (repository),
      hiddenRoot (std::make_unique<HiddenRootTVItem>())
{
    setRootItemVisible (false);
    setDefaultOpenness (false);
    setMultiSelectEnabled (false);
    setRootItem (hiddenRoot.get());
    addChildComponent (highlighter);

    // This callback only opens folders; it never closes one, and it changes no selection.
    hoverDetector.onHover = [] (FolderTreeViewItem* item) { item->setOpen (true); };

    // Right clicks on empty space reach the viewport's components, not the view.
    getViewport()->addMouseListener (this, true);

    clipboardChanged();
    lookAndFeelChanged();
}

FolderTreeView::~FolderTreeView()
{
    // The timer and the pending update are stopped first so neither can run while the items are
    // torn down; the root is detached before it is deleted.
    hoverDetector.stopTimer();
    cancelPendingUpdate();
    getViewport()->removeMouseListener (this);
    forgetItems();
    setRootItem (nullptr);
    hiddenRoot.reset();
}

FolderTreeViewItem* FolderTreeView::getSelectedFolderItem() const
{
    // The menu's folder wins, so commands chosen from a context menu act on the right-clicked
    // folder even while another one is selected.
    if (menuItem != nullptr)
        return menuItem;

    return dynamic_cast<FolderTreeViewItem*> (getSelectedItem (0));
}

juce::String FolderTreeView::getSelectedFolderPath() const
{
    if (auto* item = getSelectedFolderItem())
        return item->getFolder().getFullPathName();

    return {};
}

void FolderTreeView::setMenuItem (FolderTreeViewItem* item)
{
    menuItem = item;
    outline (item);

    // The tree places its items from the message queue; follow once they stand.
    if (item != nullptr)
        triggerAsyncUpdate();
}

void FolderTreeView::handleAsyncUpdate()
{
    // Outlines the folder again once the tree has placed its rows, so the box matches the row's
    // final place.
    if (menuItem != nullptr)
        outline (menuItem);
}

juce::Rectangle<int> FolderTreeView::getBoxBounds (const FolderTreeViewItem& item) const
{
    // The position of an open item spans its subfolders too; the box is its own row.
    return item.getItemPosition (true).withHeight (item.getItemHeight());
}

void FolderTreeView::forgetItems()
{
    // All of these point into items; clearing them and stopping the timer keeps a pending hover
    // from opening a deleted item.
    selectedItem = nullptr;
    menuItem = nullptr;
    hoverDetector.stopTimer();
    hoverDetector.hoveredItem = nullptr;
    highlighter.setVisible (false);
}

void FolderTreeView::clipboardChanged()
{
    // The set is rebuilt from scratch. Paths count only when the clipboard marks a cut
    // (moveOnPaste) and holds a file list; after a copy the set stays empty and no folder is
    // dimmed.
    cutPaths.clear();
    const auto marker = context->clipboard.getCutMarker();
    const auto list = context->clipboard.getFileList();

    if (marker != nullptr && marker->moveOnPaste && list != nullptr)
        for (auto& path : list->paths)
            cutPaths.insert (path);

    // Every painted item asks isCutFolder again, so the dimming follows the new set.
    repaint();
}

FolderTreeViewItem* FolderTreeView::findBoxAt (int x, int y) const
{
    // getItemAt goes by y alone; the box test rejects the indent and the blank space right of the
    // name.
    if (auto* item = dynamic_cast<FolderTreeViewItem*> (getItemAt (y)))
        if (getBoxBounds (*item).contains (x, y))
            return item;

    return nullptr;
}

void FolderTreeView::outline (FolderTreeViewItem* item)
{
    if (item == nullptr)
    {
        highlighter.setVisible (false);
        return;
    }

    // Raised without taking focus, so it stays above rows the tree has added since.
    highlighter.toFront (false);
    highlighter.setVisible (true);
    highlighter.setBounds (getBoxBounds (*item));
}

void FolderTreeView::updateDragHover (int x, int y, bool active)
{
    // found means there is any row at y and drives the scrolling; target needs the point inside
    // that row's box, so the indent scrolls but outlines nothing.
    FolderTreeViewItem* target = nullptr;
    bool found = false;

    if (active)
    {
        if (auto* item = dynamic_cast<FolderTreeViewItem*> (getItemAt (y)))
        {
            found = true;

            if (getBoxBounds (*item).contains (x, y))
                target = item;
        }
    }

    outline (target);

    // The wait restarts only when the target changes; small moves inside one box keep it running.
    if (target != hoverDetector.hoveredItem)
    {
        hoverDetector.stopTimer();
        hoverDetector.hoveredItem = target;

        if (target != nullptr)
            hoverDetector.startTimer (hoverOpenDelayMs);
    }

    // Keeping x out of the right-hand border band scrolls up, down and left, never right.
    if (found)
        getViewport()->autoScroll (juce::jmin (x, getWidth() - 30), y, 20, 10);
}

//==============================================================================
void FolderTreeView::lookAndFeelChanged()
{
    // The same colour that unselected items fill their boxes with.
    setColour (juce::TreeView::backgroundColourId, findColour (juce::ListBox::backgroundColourId));
    repaint();
}

void FolderTreeView::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu())
        return;

    // Only clicks outside every row: a row's own clicks belong to its item and the tree.
    auto* content = getViewport()->getViewedComponent();
    auto* origin = e.originalComponent;
    const bool outsideRows = origin == this || origin == getViewport() || origin == content
                          || (content != nullptr && origin == content->getParentComponent());

    // Null asks for the menu with no folder.
    if (outsideRows && onItemMenuRequested)
        onItemMenuRequested (nullptr);
}

bool FolderTreeView::isInterestedInFileDrag (const juce::StringArray& files)
{
    // With no callback, every file drag is refused.
    return onIsInterestedInFileDrag ? onIsInterestedInFileDrag (files) : false;
}

void FolderTreeView::fileDragEnter (const juce::StringArray&, int x, int y)
{
    updateDragHover (x, y, true);
}

void FolderTreeView::fileDragMove (const juce::StringArray&, int x, int y)
{
    updateDragHover (x, y, true);
}

void FolderTreeView::fileDragExit (const juce::StringArray&)
{
    updateDragHover (0, 0, false);
}

void FolderTreeView::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The outline and the hover wait end first, so a drop never leaves an outline behind or opens
    // a folder later.
    updateDragHover (0, 0, false);

    // A drop outside every box is ignored.
    if (auto* item = findBoxAt (x, y); item != nullptr && onFilesDropped)
        onFilesDropped (item, files);
}

//==============================================================================
AppContext* FolderTreeView::getAppContext()
{
    return context;
}

void FolderTreeView::itemMenuRequested (FolderTreeViewItem* item)
{
    if (onItemMenuRequested)
        onItemMenuRequested (item);
}

void FolderTreeView::itemSelectionChanged (FolderTreeViewItem* item, bool isNowSelected)
{
    // Only changes are reported, and a deselection is reported as null. If B becomes selected
    // while A is the one reported, a later deselection of A finds B stored and reports nothing.
    if (isNowSelected && item != selectedItem)
    {
        selectedItem = item;

        if (onSelectionChanged)
            onSelectionChanged (item);
    }
    else if (! isNowSelected && item == selectedItem)
    {
        selectedItem = nullptr;

        if (onSelectionChanged)
            onSelectionChanged (nullptr);
    }
}

void FolderTreeView::itemDragged (FolderTreeViewItem* item)
{
    if (onItemDragged)
        onItemDragged (item);
}

bool FolderTreeView::isCutFolder (const juce::String& path)
{
    // The empty check skips the lookup for every painted item while nothing is cut.
    return ! cutPaths.empty() && cutPaths.count (path) > 0;
}
