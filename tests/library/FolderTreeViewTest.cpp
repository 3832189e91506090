// The folder tree view over a real library: order, names and box widths, painting with cut dimming,
// the mouse rules of an item's layer, selection reports, and file drags: outline, hover-open,
// auto-scroll and drops on a box only.

#include "app/AppLookAndFeel.h"
#include "library/FolderTreeTestSupport.h"
#include "support/ComponentTestSupport.h"

namespace
{
using namespace folder_tree_test;
using testing_support::pumpFor;
using testing_support::pumpUntil;

class FolderTreeViewTest : public FolderTreeFixture
{
protected:
    /** Replaces the pane's callbacks with recorders. */
    void recordCallbacks()
    {
        view().onSelectionChanged = [this] (FolderTreeViewItem* i) { reports.add (i != nullptr ? describe (i->getFolder()) : "null"); };
        view().onItemMenuRequested = [this] (FolderTreeViewItem* i) { menus.add (i != nullptr ? describe (i->getFolder()) : "null"); };
        view().onItemDragged = [this] (FolderTreeViewItem* i) { drags.add (describe (i->getFolder())); };
        view().onFilesDropped = [this] (FolderTreeViewItem* i, const juce::StringArray& paths)
        {
            drops.add (describe (i->getFolder()) + " <- " + paths.joinIntoString (";"));
        };
    }

    /** The item's box painted on its own. */
    juce::Image paintBox (FolderTreeViewItem& treeItem)
    {
        const auto width = treeItem.getItemWidth();
        juce::Image image (juce::Image::ARGB, width, 20, true);
        juce::Graphics g (image);
        treeItem.paintItem (g, width, 20);
        return image;
    }

    juce::StringArray reports, menus, drags, drops;
};

TEST_F (FolderTreeViewTest, ItemsFollowTheLibraryWithNamesAndBoxWidths)
{
    addRootToLibrary();
    makeFolders ({ "Take 10", "take 2", "Take 1", "Day 1/Mic", "~home", "a\\b" });
    rig->libraryRepository->refresh();
    makePane();

    auto& rootItems = view().getHiddenRoot();
    ASSERT_EQ (rootItems.getNumSubItems(), 1);
    auto* rec = dynamic_cast<FolderTreeViewItem*> (rootItems.getSubItem (0));
    ASSERT_NE (rec, nullptr);
    EXPECT_EQ (rec->getFolder(), root);
    EXPECT_EQ (rec->getUniqueName(), root.getFullPathName());
    EXPECT_FALSE (rec->isOpen());   // closed by default
    EXPECT_FALSE (view().isRootItemVisible());
    EXPECT_EQ (rootItems.getUniqueName(), "root");

    juce::StringArray names;

    for (int i = 0; i < rec->getNumSubItems(); ++i)
        names.add (dynamic_cast<FolderTreeViewItem*> (rec->getSubItem (i))->getDisplayName());

    EXPECT_EQ (names.joinIntoString ("|"), "~home|a\\b|Day 1|Take 1|take 2|Take 10");
    EXPECT_TRUE (item ("Day 1")->mightContainSubItems());
    EXPECT_FALSE (item ("Take 1")->mightContainSubItems());
    EXPECT_EQ (item ("~home")->getFolder().getParentDirectory(), root);

    const auto font = AppLookAndFeel::pointFont (14.0f);

    for (auto* name : { "Day 1", "a\\b", "take 2" })
        EXPECT_EQ (item (name)->getItemWidth(), juce::roundToInt (font.getStringWidthFloat (name)) + 24) << name;

    // The box is laid out as wide as its item, after the indent of its depth.
    auto* day = shownItem ("Day 1");
    auto* layer = layerOf (day);
    ASSERT_NE (layer, nullptr);
    EXPECT_EQ (layer->getWidth(), day->getItemWidth());
    EXPECT_EQ (layer->getHeight(), 20);
    EXPECT_EQ (view().getBoxBounds (*day).getX(), 2 * view().getIndentSize());
}

TEST_F (FolderTreeViewTest, PaintingDimsOnlyTheExactPathThatWasCut)
{
    addRootToLibrary();
    makeFolders ({ "x/Take", "x/take" });
    rig->libraryRepository->refresh();
    makePane();

    auto* upper = shownItem ("x/Take");
    auto* lower = shownItem ("x/take");
    const auto upperBefore = paintBox (*upper);
    const auto lowerBefore = paintBox (*lower);

    // A copy dims nothing.
    auto& clipboard = rig->context->clipboard;
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (folder ("x/Take").getFullPathName())));
    settle();
    EXPECT_TRUE (testing_support::samePixels (paintBox (*upper), upperBefore));

    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    settle();
    EXPECT_FALSE (testing_support::samePixels (paintBox (*upper), upperBefore));
    EXPECT_TRUE (testing_support::samePixels (paintBox (*lower), lowerBefore));

    clipboard.clear();
    settle();
    EXPECT_TRUE (testing_support::samePixels (paintBox (*upper), upperBefore));

    // Selected boxes draw in the menu's highlight colour.
    upper->setSelected (true, true);
    const auto selected = paintBox (*upper);
    EXPECT_EQ (selected.getPixelAt (upper->getItemWidth() / 2, 1).withAlpha (1.0f),
               view().findColour (juce::PopupMenu::highlightedBackgroundColourId).withAlpha (1.0f));
}

TEST_F (FolderTreeViewTest, LayerMouseRules)
{
    addRootToLibrary();
    makeFolders ({ "A", "B" });
    rig->libraryRepository->refresh();
    makePane();
    recordCallbacks();

    auto* a = shownItem ("A");
    auto* b = shownItem ("B");
    auto* layerA = layerOf (a);
    auto* layerB = layerOf (b);
    ASSERT_NE (layerA, nullptr);
    ASSERT_NE (layerB, nullptr);

    const juce::Point<int> press { 10, 10 };
    const auto left = juce::ModifierKeys::leftButtonModifier;
    const auto right = juce::ModifierKeys::rightButtonModifier;

    struct Case
    {
        const char* what;
        juce::Point<int> release;
        juce::ModifierKeys mods;
        bool selects;
        bool asksForMenu;
    };

    const Case cases[] {
        { "still", { 10, 10 }, left, true, false },
        { "3 px across", { 13, 10 }, left, true, false },
        { "3 px down", { 10, 13 }, left, true, false },
        { "4 px across", { 14, 10 }, left, false, false },
        { "4 px up", { 10, 6 }, left, false, false },
        { "right button", { 10, 10 }, right, false, true },
    };

    for (auto& c : cases)
    {
        view().clearSelectedItems();
        menus.clear();
        layerA->mouseUp (mouseEvent (*layerA, press, c.release, c.mods));
        EXPECT_EQ (a->isSelected(), c.selects) << c.what;
        EXPECT_EQ (menus.joinIntoString (","), c.asksForMenu ? "Rec/A" : "") << c.what;
    }

    // A to B: null first, then B.
    a->setSelected (true, true);
    reports.clear();
    layerB->mouseUp (mouseEvent (*layerB, press, press, left));
    EXPECT_EQ (reports.joinIntoString (","), "null,Rec/B");
    EXPECT_EQ (view().getReportedSelection(), b);

    // Clicking the selected folder again reports nothing.
    layerB->mouseUp (mouseEvent (*layerB, press, press, left));
    EXPECT_EQ (reports.size(), 2);

    // Drags: with the left button once the mouse moved, each drag event; never with the right one.
    layerA->mouseDrag (mouseEvent (*layerA, press, press, left));
    layerA->mouseDrag (mouseEvent (*layerA, press, { 30, 10 }, right));
    EXPECT_TRUE (drags.isEmpty());
    layerA->mouseDrag (mouseEvent (*layerA, press, { 11, 10 }, left));
    layerA->mouseDrag (mouseEvent (*layerA, press, { 20, 10 }, left));
    EXPECT_EQ (drags.joinIntoString (","), "Rec/A,Rec/A");

    // A right click on empty space below the items asks for a menu without a folder.
    auto* content = view().getViewport()->getViewedComponent();
    menus.clear();
    view().mouseUp (mouseEvent (*content, { 5, 500 }, { 5, 500 }, right).getEventRelativeTo (&view()));
    EXPECT_EQ (menus.joinIntoString (","), "null");

    // ... but not a right click that began on an item's layer.
    view().mouseUp (mouseEvent (*layerA, press, press, right));
    EXPECT_EQ (menus.size(), 1);
}

TEST_F (FolderTreeViewTest, AClickThroughTheWindowSelectsTheFolderAndListsIt)
{
    WAVORIUM_REQUIRE_DISPLAY();
    addRootToLibrary();
    makeFolders ({ "A", "B" });
    rig->libraryRepository->refresh();

    auto& window = rig->openMainWindow();
    ASSERT_TRUE (pumpUntil ([&] { return window.isShowing(); }));
    auto* tree = testing_support::findComponent<FolderTreeView> (window);
    ASSERT_NE (tree, nullptr);

    auto* rec = dynamic_cast<FolderTreeViewItem*> (tree->getHiddenRoot().getSubItem (0));
    ASSERT_NE (rec, nullptr);
    rec->setOpen (true);
    auto* b = FolderTreePaneImpl::findItemForPath (rec, folder ("B"));
    ASSERT_TRUE (pumpUntil ([&] { return tree->getItemComponent (b) != nullptr; }));

    const auto centre = tree->getBoxBounds (*b).getCentre();
    testing_support::sendMouse (*tree, centre, true);
    testing_support::sendMouse (*tree, centre, false);

    EXPECT_TRUE (b->isSelected());
    EXPECT_TRUE (pumpUntil ([&] { return rig->fileListModel->getFolder() == folder ("B"); }));
}

TEST_F (FolderTreeViewTest, FileDragOutlinesAndOpensAFolderRestedOn)
{
    addRootToLibrary();
    makeFolders ({ "A/a1", "B/b1", "C/c1" });
    rig->libraryRepository->refresh();
    makePane();
    recordCallbacks();

    auto* a = shownItem ("A");
    auto* b = shownItem ("B");
    auto* c = shownItem ("C");
    const juce::StringArray dragged ("/tmp/x.wav");
    const auto centreOf = [this] (FolderTreeViewItem* i) { return view().getBoxBounds (*i).getCentre(); };

    EXPECT_TRUE (view().isInterestedInFileDrag (dragged));   // the library has a root

    view().fileDragEnter (dragged, centreOf (a).x, centreOf (a).y);
    EXPECT_TRUE (view().getHighlighter().isVisible());
    EXPECT_EQ (view().getHighlighter().getBounds(), view().getBoxBounds (*a));
    EXPECT_EQ (view().getHoveredItem(), a);

    // Moving within the same box does not restart the wait.
    view().fileDragMove (dragged, centreOf (a).x + 2, centreOf (a).y);
    ASSERT_TRUE (pumpUntil ([&] { return a->isOpen(); }, 5000));
    EXPECT_EQ (view().getHoveredItem(), nullptr);
    EXPECT_FALSE (view().getHoverDetector().isTimerRunning());

    // Each rest opens once: closed again, it stays closed while the drag rests without moving.
    a->setOpen (false);
    pumpFor (700);
    EXPECT_FALSE (a->isOpen());

    // Onto B, then C before B's wait ends: only C opens.
    view().fileDragMove (dragged, centreOf (b).x, centreOf (b).y);
    EXPECT_EQ (view().getHoveredItem(), b);
    pumpFor (250);
    view().fileDragMove (dragged, centreOf (c).x, centreOf (c).y);
    EXPECT_EQ (view().getHoveredItem(), c);
    EXPECT_EQ (view().getHighlighter().getBounds(), view().getBoxBounds (*c));
    ASSERT_TRUE (pumpUntil ([&] { return c->isOpen(); }, 5000));
    EXPECT_FALSE (b->isOpen());

    // Beside the box: no outline, no wait.
    const auto boxB = view().getBoxBounds (*b);
    view().fileDragMove (dragged, boxB.getRight() + 5, boxB.getCentreY());
    EXPECT_FALSE (view().getHighlighter().isVisible());
    EXPECT_EQ (view().getHoveredItem(), nullptr);

    // Leaving hides the outline and stops the wait.
    view().fileDragMove (dragged, centreOf (b).x, centreOf (b).y);
    view().fileDragExit (dragged);
    EXPECT_FALSE (view().getHighlighter().isVisible());
    EXPECT_FALSE (view().getHoverDetector().isTimerRunning());
    pumpFor (700);
    EXPECT_FALSE (b->isOpen());
}

TEST_F (FolderTreeViewTest, DropsCountOnlyOnABox)
{
    addRootToLibrary();
    makeFolders ({ "A", "B" });
    rig->libraryRepository->refresh();
    makePane();
    recordCallbacks();

    auto* a = shownItem ("A");
    const auto box = view().getBoxBounds (*a);
    const juce::StringArray dropped ("/tmp/one.wav", "/tmp/two");

    view().fileDragEnter (dropped, box.getCentreX(), box.getCentreY());
    view().filesDropped (dropped, box.getRight() + 5, box.getCentreY());   // on the row, beside the box
    view().filesDropped (dropped, 5, view().getHeight() - 5);             // below the last item
    EXPECT_TRUE (drops.isEmpty());
    EXPECT_FALSE (view().getHighlighter().isVisible());
    EXPECT_FALSE (view().getHoverDetector().isTimerRunning());

    view().filesDropped (dropped, box.getX() + 1, box.getCentreY());
    EXPECT_EQ (drops.joinIntoString ("|"), "Rec/A <- /tmp/one.wav;/tmp/two");
}

TEST_F (FolderTreeViewTest, ALibraryChangeDuringAHoverLeavesNoStaleItem)
{
    addRootToLibrary();
    makeFolders ({ "A/a1", "B" });
    rig->libraryRepository->refresh();
    makePane();

    auto* a = shownItem ("A");
    const auto centre = view().getBoxBounds (*a).getCentre();
    view().fileDragEnter (juce::StringArray ("/tmp/x.wav"), centre.x, centre.y);
    ASSERT_EQ (view().getHoveredItem(), a);

    // The library rebuilds the tree before the wait ends: the hovered item is gone.
    makeFolders ({ "C" });
    rig->libraryRepository->refresh();
    ASSERT_TRUE (pumpUntil ([&] { return item ("C") != nullptr; }));
    EXPECT_EQ (view().getHoveredItem(), nullptr);
    pumpFor (700);
    EXPECT_FALSE (item ("A")->isOpen());

    // A drop after the rebuild lands on the new item.
    juce::StringArray dropped;
    view().onFilesDropped = [&] (FolderTreeViewItem* i, const juce::StringArray&) { dropped.add (describe (i->getFolder())); };
    auto* again = item ("A");
    ASSERT_TRUE (pumpUntil ([&] { return view().getItemComponent (again) != nullptr; }));
    const auto box = view().getBoxBounds (*again);
    view().filesDropped (juce::StringArray ("/tmp/x.wav"), box.getCentreX(), box.getCentreY());
    EXPECT_EQ (dropped.joinIntoString (","), "Rec/A");
}

TEST_F (FolderTreeViewTest, DragsNearTheEdgesScrollDownAndLeftButNeverRight)
{
    addRootToLibrary();

    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE (folder ("A rather long folder name that does not fit " + juce::String (i)).createDirectory().wasOk());

    rig->libraryRepository->refresh();
    makePane (160, 300);
    shownItem ("A rather long folder name that does not fit 0");
    auto& viewport = *view().getViewport();
    ASSERT_GT (viewport.getViewedComponent()->getWidth(), viewport.getViewWidth());

    const juce::StringArray dragged ("/tmp/x.wav");
    const auto bottom = viewport.getViewHeight() - 3;

    for (int i = 0; i < 5; ++i)
        view().fileDragMove (dragged, 40, bottom);

    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_EQ (viewport.getViewPositionX(), 0);

    // At the right edge: the pointer counts as 30 px inside, so nothing scrolls sideways.
    const auto y = viewport.getViewPositionY();
    view().fileDragMove (dragged, view().getWidth() - 2, viewport.getViewHeight() / 2);
    EXPECT_EQ (viewport.getViewPositionX(), 0);
    EXPECT_EQ (viewport.getViewPositionY(), y);

    // At the left edge after a scroll to the right: it scrolls back.
    viewport.setViewPosition (40, y);
    view().fileDragMove (dragged, 2, viewport.getViewHeight() / 2);
    EXPECT_LT (viewport.getViewPositionX(), 40);

    view().fileDragExit (dragged);
}
} // namespace
