#pragma once

#include "library/FolderTreeViewItem.h"

#include <functional>
#include <unordered_set>

class AppContext;
class LibraryRepository;

/** The library's folders as a tree under a hidden root. It reports selection changes, context menu
    requests, drags of a folder and files dropped on a folder's box through its callbacks; the owner
    builds the items and acts on the reports. During a file drag it outlines the folder under the
    mouse, opens a folder the mouse rests on for 500 ms and scrolls near the edges. */
class FolderTreeView : public juce::TreeView,
                       public FolderTreeViewItem::OwnerMethods,
                       private juce::AsyncUpdater
{
public:
    /** The root of the tree, never shown; the library's root folders are its children. */
    class HiddenRootTVItem : public juce::TreeViewItem
    {
    public:
        bool mightContainSubItems() override { return true; }
        juce::String getUniqueName() const override { return "root"; }
    };

    /** The outline around the folder under a file drag or under the context menu. */
    class ItemHighlighter : public juce::Component
    {
    public:
        ItemHighlighter();
        void paint (juce::Graphics& g) override;
    };

    /** Waits while a file drag rests on one folder, then hands that folder to its callback once. */
    class HoverDetector : public juce::Timer
    {
    public:
        FolderTreeViewItem* hoveredItem = nullptr;
        std::function<void (FolderTreeViewItem*)> onHover;

        void timerCallback() override;
    };

    FolderTreeView (AppContext* context, LibraryRepository* libraryRepository);
    ~FolderTreeView() override;

    HiddenRootTVItem& getHiddenRoot() noexcept { return *hiddenRoot; }

    /** The folder whose context menu is open, else the first selected folder; null when neither. */
    FolderTreeViewItem* getSelectedFolderItem() const;

    /** The path of getSelectedFolderItem, or an empty text. */
    juce::String getSelectedFolderPath() const;

    /** The folder whose context menu is open, or null. */
    FolderTreeViewItem* getMenuItem() const noexcept { return menuItem; }

    /** Sets the menu's folder and outlines it; null hides the outline. */
    void setMenuItem (FolderTreeViewItem* item);

    /** The item last reported as selected, or null. */
    FolderTreeViewItem* getReportedSelection() const noexcept { return selectedItem; }

    FolderTreeViewItem* getHoveredItem() const noexcept { return hoverDetector.hoveredItem; }
    const HoverDetector& getHoverDetector() const noexcept { return hoverDetector; }
    ItemHighlighter& getHighlighter() noexcept { return highlighter; }

    /** The area of the item's box relative to the view's top left. */
    juce::Rectangle<int> getBoxBounds (const FolderTreeViewItem& item) const;

    /** Lets go of every item it refers to (selection, menu folder, hovered folder); the owner calls
        it before it deletes the items. */
    void forgetItems();

    /** Reads the cut folders from the file clipboard again and repaints. */
    void clipboardChanged();

    /** Follows a file drag at (x, y) relative to the view; inactive when the drag left or ended. */
    void updateDragHover (int x, int y, bool active);

    std::function<void (FolderTreeViewItem*)> onItemMenuRequested;
    std::function<void (FolderTreeViewItem*)> onSelectionChanged;
    std::function<void (FolderTreeViewItem*)> onItemDragged;
    std::function<bool (const juce::StringArray&)> onIsInterestedInFileDrag;
    std::function<void (FolderTreeViewItem*, const juce::StringArray&)> onFilesDropped;

    //==============================================================================
    void lookAndFeelChanged() override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    AppContext* getAppContext() override;
    void itemMenuRequested (FolderTreeViewItem* item) override;
    void itemSelectionChanged (FolderTreeViewItem* item, bool isNowSelected) override;
    void itemDragged (FolderTreeViewItem* item) override;
    bool isCutFolder (const juce::String& path) override;

private:
    void handleAsyncUpdate() override;
    FolderTreeViewItem* findBoxAt (int x, int y) const;
    void outline (FolderTreeViewItem* item);

    AppContext* const context;
    LibraryRepository* const libraryRepository;
    ItemHighlighter highlighter;
    HoverDetector hoverDetector;
    std::unique_ptr<HiddenRootTVItem> hiddenRoot;
    FolderTreeViewItem* selectedItem = nullptr;
    FolderTreeViewItem* menuItem = nullptr;
    std::unordered_set<juce::String> cutPaths;   // paths on the clipboard after a cut, asked for by every painted item

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreeView)
};
