#pragma once

#include "app/InlineRenameLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class AppContext;

/** One folder of the folder tree: a rounded box with the folder icon and the folder's name, dimmed
    while the folder is cut to the file clipboard. Its Layer handles the mouse; what the mouse asks
    for goes to the owner tree through OwnerMethods. The full path is the item's unique name. */
class FolderTreeViewItem : public juce::TreeViewItem
{
public:
    /** What an item asks of its tree; the tree implements it. */
    class OwnerMethods
    {
    public:
        virtual ~OwnerMethods() = default;

        virtual AppContext* getAppContext() = 0;
        virtual void itemMenuRequested (FolderTreeViewItem* item) = 0;
        virtual void itemSelectionChanged (FolderTreeViewItem* item, bool isNowSelected) = 0;
        virtual void itemDragged (FolderTreeViewItem* item) = 0;

        /** True when the folder's path is on the file clipboard after a cut (paths compare exactly). */
        virtual bool isCutFolder (const juce::String& path) = 0;
    };

    /** The icon and the font every item draws with; made on first use, shared by all items. */
    class SharedResources
    {
    public:
        SharedResources();
        ~SharedResources();

        /** The look and feel's default folder image in 18 x 18 pixels; invalid when there is none. */
        const juce::Image& getFolderIcon();

        /** The 14-point font of the names. */
        const juce::Font& getItemFont();

    private:
        juce::Image folderIcon;
        juce::Font itemFont;
        bool iconMade = false, fontMade = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedResources)
    };

    /** The item's component: transparent over the box, it turns the mouse into selection, menu and
        drag requests. */
    class Layer : public juce::Component
    {
    public:
        explicit Layer (FolderTreeViewItem& item);

        FolderTreeViewItem& getItem() const noexcept { return item; }

        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

    private:
        FolderTreeViewItem& item;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Layer)
    };

    /** Told the folder the editor was opened for and the text, from the message queue after the
        editor closed (Escape gives the old name). */
    using RenameCallback = std::function<void (const juce::File& folder, const juce::String& text)>;

    explicit FolderTreeViewItem (const juce::File& folder);
    ~FolderTreeViewItem() override;

    const juce::File& getFolder() const noexcept { return folder; }

    /** Points the item at another folder (after a rename). */
    void setFolder (const juce::File& newFolder);

    /** The folder's own name, the text after the last separator of the path. */
    juce::String getDisplayName() const;

    /** Opens the name editor on the item's row, from right of the icon to the right edge of what is
        visible, when the row is on screen; an editor still open is closed first. */
    void startRename (RenameCallback callback);

    /** The open name editor, or null. */
    InlineRenameLabel* getRenameEditor() const noexcept { return renameEditor; }

    /** The tree as the item's owner, or null while the item is in no tree. */
    OwnerMethods* getOwnerMethods() const;

    //==============================================================================
    bool mightContainSubItems() override;
    juce::String getUniqueName() const override;
    int getItemWidth() const override;
    bool canBeSelected() const override;
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics& g, int width, int height) override;
    void itemSelectionChanged (bool isNowSelected) override;

private:
    juce::File folder;
    juce::SharedResourcePointer<SharedResources> resources;
    juce::Component::SafePointer<InlineRenameLabel> renameEditor;
    mutable int cachedWidth = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreeViewItem)
};
