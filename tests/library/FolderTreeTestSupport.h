#pragma once

#include "app/FolderChild.h"
#include "library/FolderTreePaneImpl.h"
#include "support/AppRig.h"
#include "support/ComponentTestSupport.h"

#include <memory>

namespace folder_tree_test
{
/** The program's services, a library of one root folder "Rec" in a temporary folder, and the folder
    tree pane on them. Selections the pane reports are logged as paths relative to the root's
    parent ("Rec/A", "" for none). */
class FolderTreeFixture : public ::testing::Test
{
protected:
    void TearDown() override
    {
        pane.reset();
        rig.reset();
    }

    /** Creates the folders (relative to the root, '/' separated) on disk. */
    void makeFolders (std::initializer_list<const char*> relativePaths)
    {
        for (auto* path : relativePaths)
            ASSERT_TRUE (folder (path).createDirectory().wasOk());
    }

    /** A path relative to the root ("" for the root itself). */
    juce::File folder (const juce::String& relativePath) const
    {
        auto result = root;

        for (auto& name : juce::StringArray::fromTokens (relativePath, "/", {}))
            result = folderChild (result, name);

        return result;
    }

    void addRootToLibrary()
    {
        ASSERT_TRUE (root.createDirectory().wasOk());
        ASSERT_TRUE (rig->libraryRepository->addFolder (root, nullptr));
    }

    FolderTreePaneImpl& makePane (int width = 300, int height = 600)
    {
        pane.reset();
        pane = std::make_unique<FolderTreePaneImpl> (rig->context.get(), rig->libraryRepository.get(), false);
        pane->setBounds (0, 0, width, height);
        pane->onFolderSelected = [this] (const juce::File& f) { selections.add (describe (f)); };
        pane->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
        settle();
        return *pane;
    }

    /** Puts the pane in a window of its own (editors take the keyboard focus only on screen). */
    void putOnScreen()
    {
        // At the right of the shared screen, clear of other tests' windows.
        pane->setTopLeftPosition (1280 - pane->getWidth(), 1024 - pane->getHeight());
        pane->addToDesktop (0);
        pane->setVisible (true);
        settle();
    }

    /** Lets the library's change message and the tree's layout run. */
    static void settle() { testing_support::pumpFor (30); }

    juce::String describe (const juce::File& f) const
    {
        return f == juce::File() ? juce::String() : f.getRelativePathFrom (root.getParentDirectory());
    }

    FolderTreeView& view() { return pane->getTreeView(); }

    FolderTreeViewItem* item (const juce::String& relativePath)
    {
        return FolderTreePaneImpl::findItemForPath (&view().getHiddenRoot(), folder (relativePath));
    }

    /** The item with every folder above it opened, laid out. */
    FolderTreeViewItem* shownItem (const juce::String& relativePath)
    {
        auto* found = item (relativePath);

        if (found != nullptr)
        {
            for (auto* parent = found->getParentItem(); parent != nullptr; parent = parent->getParentItem())
                parent->setOpen (true);

            settle();
        }

        // A library change may have rebuilt the items meanwhile.
        return item (relativePath);
    }

    FolderTreeViewItem::Layer* layerOf (FolderTreeViewItem* treeItem)
    {
        if (auto* row = view().getItemComponent (treeItem))
            for (auto* child : row->getChildren())
                if (auto* layer = dynamic_cast<FolderTreeViewItem::Layer*> (child))
                    return layer;

        return nullptr;
    }

    juce::String selectedPath() { return describe (juce::File (view().getSelectedFolderPath())); }

    bool isActive (juce::CommandID id)
    {
        juce::ApplicationCommandInfo info (id);
        EXPECT_TRUE (pane->updateCommandInfo (id, info));
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    }

    bool perform (juce::CommandID id)
    {
        return pane->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    }

    std::unique_ptr<testing_support::AppRig> rig = std::make_unique<testing_support::AppRig>();
    testing_support::TempFolder files;
    juce::File root = files["Rec"];
    std::unique_ptr<FolderTreePaneImpl> pane;
    juce::StringArray selections;
    juce::StringArray errors;
};

/** A mouse event on the component: pressed at down, now at position. */
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<int> down, juce::Point<int> position,
                                    juce::ModifierKeys mods)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position.toFloat(), mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &component, &component, now, down.toFloat(), now, 1, down != position };
}
} // namespace folder_tree_test
