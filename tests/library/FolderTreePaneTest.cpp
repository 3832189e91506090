// The folder tree pane over a real library: layout and hint, rebuilding with openness, selection and
// the menu's folder kept, finding items by path, the saved state, the command targets and the
// commands that only touch the clipboards and the file manager.

#include "app/AppCommands.h"
#include "app/ProcessLauncher.h"
#include "library/FolderTreeTestSupport.h"
#include "support/RecordingLauncher.h"

namespace
{
using testing_support::RecordingLauncher;
using namespace folder_tree_test;
using testing_support::pumpUntil;

/** Registers the program's commands, as the main window does, so menus can list them. */
struct CommandTable : juce::ApplicationCommandTarget
{
    // Registering asks this table for every command id and its info, so menus built from the
    // manager can list them.
    explicit CommandTable (juce::ApplicationCommandManager& manager) { manager.registerAllCommandsForTarget (this); }

    // No further target: the table gives command info only and carries out nothing.
    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { AppCommands::getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { AppCommands::fillCommandInfo (id, info); }
    bool perform (const InvocationInfo&) override { return false; }
};

using FolderTreePaneTest = FolderTreeFixture;

TEST_F (FolderTreePaneTest, EmptyLibraryShowsTheHintAndOffersNothing)
{
    auto& p = makePane (300, 600);

    // The hint fills the pane below its top 68 pixels, 600 − 68 = 532 high, and the tree has the
    // same bounds beneath it.
    EXPECT_EQ (p.getHint().getBounds(), juce::Rectangle<int> (0, 68, 300, 532));
    EXPECT_EQ (view().getBounds(), p.getHint().getBounds());
    EXPECT_TRUE (p.getHint().isVisible());
    EXPECT_EQ (p.getHint().getText(),
               "To add library folders, open the Library page in the Setup Window using the [+] button above.");
    // Both start true, so false afterwards proves the hint lets clicks through to the tree.
    bool clicks = true, childClicks = true;
    p.getHint().getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_FALSE (view().isInterestedInFileDrag (juce::StringArray ("/tmp/x.wav")));
    EXPECT_EQ (view().getSelectedFolderItem(), nullptr);

    // Every command from cut through reveal is off without a folder.
    for (int id = AppCommandIDs::cut; id <= AppCommandIDs::reveal; ++id)
        EXPECT_FALSE (isActive (id)) << id;

    juce::ApplicationCommandInfo info (AppCommandIDs::refresh);
    // The pane claims neither refresh nor playback, so another target can answer for them.
    EXPECT_FALSE (p.updateCommandInfo (AppCommandIDs::refresh, info));
    EXPECT_FALSE (p.updateCommandInfo (AppCommandIDs::playback, info));
    EXPECT_FALSE (perform (AppCommandIDs::cut));   // no path: the next pane may take it
    EXPECT_FALSE (perform (AppCommandIDs::playback));

    // openSelected and a rebuild report that no folder is selected.
    selections.clear();
    p.openSelected();
    p.rebuildTree();
    EXPECT_EQ (selections, juce::StringArray ("", ""));

    // A small pane squeezes the tree first.
    p.setSize (300, 50);
    // The tree shrinks to zero height before the area above it gives way.
    EXPECT_EQ (view().getBounds(), juce::Rectangle<int> (0, 50, 300, 0));
}

TEST_F (FolderTreePaneTest, AFirstRootIsSelectedAndTheHintHides)
{
    addRootToLibrary();
    auto& p = makePane();

    EXPECT_FALSE (p.getHint().isVisible());
    EXPECT_EQ (selectedPath(), "Rec");
    EXPECT_TRUE (view().isInterestedInFileDrag (juce::StringArray ("/tmp/x.wav")));

    // Selected while the pane was built, before its owner listened: the owner asks for it.
    p.openSelected();
    EXPECT_EQ (selections.joinIntoString (","), "Rec");
}

TEST_F (FolderTreePaneTest, RebuildKeepsOpennessSelectionAndMenuFolder)
{
    addRootToLibrary();
    makeFolders ({ "A/A1/deep", "A/A2", "B", "C" });
    rig->libraryRepository->refresh();
    auto& p = makePane();

    // shownItem opens A so A/A1 can be selected and opened.
    shownItem ("A/A1")->setSelected (true, true);
    item ("A/A1")->setOpen (true);
    view().setMenuItem (item ("B"));
    // Kept to show the rebuild made new items rather than reusing the old.
    const auto* oldSelected = item ("A/A1");
    selections.clear();

    // A new folder makes the refresh rebuild the tree.
    makeFolders ({ "A/A0" });
    rig->libraryRepository->refresh();
    ASSERT_TRUE (pumpUntil ([&] { return item ("A/A0") != nullptr; }));
    settle();

    EXPECT_NE (item ("A/A1"), oldSelected);                  // new items...
    EXPECT_TRUE (item ("A/A1")->isSelected());               // ...in the old state
    EXPECT_TRUE (item ("")->isOpen());
    EXPECT_TRUE (item ("A")->isOpen());
    EXPECT_TRUE (item ("A/A1")->isOpen());
    EXPECT_FALSE (item ("B")->isOpen());
    EXPECT_EQ (view().getReportedSelection(), item ("A/A1"));
    EXPECT_EQ (selections.joinIntoString (","), "Rec/A/A1");   // reported again
    EXPECT_EQ (view().getMenuItem(), item ("B"));
    EXPECT_TRUE (view().getHighlighter().isVisible());
    // The outline keeps drawing around B's box after the rebuild.
    EXPECT_EQ (view().getHighlighter().getBounds(), view().getBoxBounds (*item ("B")));

    // The selected folder and the menu's folder vanish: the first root is selected, the outline goes.
    ASSERT_TRUE (folder ("A").deleteRecursively());
    ASSERT_TRUE (folder ("B").deleteRecursively());
    selections.clear();
    rig->libraryRepository->refresh();
    ASSERT_TRUE (pumpUntil ([&] { return item ("A") == nullptr; }));
    EXPECT_EQ (selectedPath(), "Rec");
    EXPECT_EQ (view().getMenuItem(), nullptr);
    EXPECT_FALSE (view().getHighlighter().isVisible());
    EXPECT_EQ (selections.joinIntoString (","), "Rec");

    // Without roots: nothing selected, reported as an empty folder; the hint shows.
    selections.clear();
    // Removing every root leaves an empty tree.
    rig->libraryRepository->clear();
    ASSERT_TRUE (pumpUntil ([&] { return view().getHiddenRoot().getNumSubItems() == 0; }));
    EXPECT_EQ (selections, juce::StringArray (""));
    EXPECT_TRUE (p.getHint().isVisible());
    EXPECT_EQ (view().getReportedSelection(), nullptr);
}

TEST_F (FolderTreePaneTest, FindItemForPathComparesExactlyAndOpensNothing)
{
    addRootToLibrary();
    // "Take 1" and "take 1" differ only in letter case, and "Day 2" starts like "Day", so only an
    // exact comparison finds the right folder.
    makeFolders ({ "Day/Take 1/x", "Day/take 1", "Day 2" });
    rig->libraryRepository->refresh();
    makePane();

    auto* rootItem = &view().getHiddenRoot();
    auto* deep = FolderTreePaneImpl::findItemForPath (rootItem, folder ("Day/Take 1/x"));
    ASSERT_NE (deep, nullptr);
    EXPECT_EQ (deep->getFolder(), folder ("Day/Take 1/x"));
    // The search walks the items without opening any of them.
    EXPECT_FALSE (item ("")->isOpen());
    EXPECT_FALSE (item ("Day")->isOpen());

    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (rootItem, folder ("Day/take 1"))->getFolder(), folder ("Day/take 1"));
    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (rootItem, folder ("day")), nullptr);
    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (rootItem, folder ("Day/Take 1/x/missing")), nullptr);
    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (rootItem, files["elsewhere"]), nullptr);
    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (item ("Day"), folder ("Day 2")), nullptr);   // only below the start
    EXPECT_EQ (FolderTreePaneImpl::findItemForPath (item ("Day"), folder ("Day")), item ("Day"));
}

TEST_F (FolderTreePaneTest, StateRoundTripsThroughTheSettings)
{
    addRootToLibrary();

    // Forty subfolders make the list taller than the 400-pixel pane, so it can scroll to 300.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE (folder ("A/Take " + juce::String (i)).createDirectory().wasOk());

    makeFolders ({ "A/Take 30/inner", "B/b1" });
    rig->libraryRepository->refresh();
    makePane (300, 400);

    shownItem ("A/Take 30/inner");
    item ("A/Take 30")->setSelected (true, true);
    settle();
    view().getViewport()->setViewPosition (0, 300);
    settle();
    ASSERT_EQ (view().getViewport()->getViewPositionY(), 300);

    // The pane is destroyed before the settings are read; the checks below show the state was
    // saved by then.
    pane.reset();
    const auto saved = rig->context->settings.getValue ("FolderTreePaneState");
    // Stored as one line of XML in the settings.
    EXPECT_FALSE (saved.containsChar ('\n'));

    auto xml = juce::parseXML (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_TRUE (xml->hasTagName ("OPEN"));
    EXPECT_EQ (xml->getStringAttribute ("id"), "root");
    EXPECT_EQ (xml->getIntAttribute ("scrollPos"), 300);
    auto* recState = xml->getChildByName ("OPEN");
    ASSERT_NE (recState, nullptr);
    EXPECT_EQ (recState->getStringAttribute ("id"), root.getFullPathName());
    auto* selectedState = xml->getChildByName ("SELECTED");
    ASSERT_NE (selectedState, nullptr);
    // Tree item ids start with "/root/".
    EXPECT_TRUE (selectedState->getStringAttribute ("id").startsWith ("/root/"));

    // The next start reads it back: openness, selection and scroll position.
    rig->restart();
    selections.clear();
    makePane (300, 400);
    // The scroll position is restored asynchronously after the tree is built.
    ASSERT_TRUE (pumpUntil ([&] { return view().getViewport()->getViewPositionY() == 300; }));
    EXPECT_TRUE (item ("")->isOpen());
    EXPECT_TRUE (item ("A")->isOpen());
    EXPECT_TRUE (item ("A/Take 30")->isOpen());
    EXPECT_FALSE (item ("B")->isOpen());
    EXPECT_EQ (selectedPath(), "Rec/A/Take 30");

    selections.clear();
    pane->openSelected();
    EXPECT_EQ (selections.joinIntoString (","), "Rec/A/Take 30");
}

TEST_F (FolderTreePaneTest, ASavedSelectionThatIsGoneOrMissingSelectsTheFirstRoot)
{
    addRootToLibrary();
    makeFolders ({ "A", "Gone" });
    rig->libraryRepository->refresh();
    // Builds a saved item id: "/root/" followed by the path with each "/" turned into a backslash,
    // e.g. "/r/Gone" becomes "/root/\r\Gone".
    const auto idOf = [] (const juce::File& f) { return "/root/" + f.getFullPathName().replaceCharacter ('/', '\\'); };

    struct Case { const char* name; juce::String selected; };
    const Case cases[] = {
        { "the saved folder was deleted", idOf (folder ("Gone")) },
        { "no folder saved as selected", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::XmlElement state ("OPEN");
        state.setAttribute ("id", "root");
        state.createNewChildElement ("OPEN")->setAttribute ("id", root.getFullPathName());

        if (c.selected.isNotEmpty())
            state.createNewChildElement ("SELECTED")->setAttribute ("id", c.selected);

        rig->context->settings.setValue ("FolderTreePaneState", &state);
        // Gone is deleted before the pane reads the state, so the saved selection names a missing
        // folder; it is made again at the end of each pass.
        ASSERT_TRUE (folder ("Gone").deleteRecursively());
        rig->libraryRepository->refresh();
        makePane();

        EXPECT_EQ (selectedPath(), "Rec");
        EXPECT_TRUE (item ("")->isOpen()) << "the rest of the state is restored";
        selections.clear();
        pane->openSelected();
        EXPECT_EQ (selections.joinIntoString (","), "Rec");
        makeFolders ({ "Gone" });
    }
}

TEST_F (FolderTreePaneTest, CommandTargetsAndClipboardCommands)
{
    addRootToLibrary();
    makeFolders ({ "A", "B" });
    rig->libraryRepository->refresh();
    auto& p = makePane();
    RecordingLauncher launcher;
    p.setProcessLauncher (launcher);
    auto& clipboard = rig->context->clipboard;

    // On a root: Cut is off; Copy, Copy path and Reveal are on.
    EXPECT_EQ (selectedPath(), "Rec");
    EXPECT_FALSE (isActive (AppCommandIDs::cut));
    EXPECT_TRUE (isActive (AppCommandIDs::copy));
    EXPECT_TRUE (isActive (AppCommandIDs::copyPath));
    EXPECT_TRUE (isActive (AppCommandIDs::reveal));

    // Copy works on a root and sets no cut marker.
    EXPECT_TRUE (perform (AppCommandIDs::copy));
    ASSERT_NE (clipboard.getFileList(), nullptr);
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray (root.getFullPathName()));
    EXPECT_EQ (clipboard.getCutMarker(), nullptr);

    // On a subfolder: Cut puts the one path and the marker there; the folder dims.
    shownItem ("A")->setSelected (true, true);
    EXPECT_TRUE (isActive (AppCommandIDs::cut));
    EXPECT_TRUE (perform (AppCommandIDs::cut));
    EXPECT_EQ (clipboard.getFileList()->paths, juce::StringArray (folder ("A").getFullPathName()));
    ASSERT_NE (clipboard.getCutMarker(), nullptr);
    EXPECT_TRUE (clipboard.getCutMarker()->moveOnPaste);
    // The cut folder is shown dimmed once the view catches up.
    ASSERT_TRUE (pumpUntil ([&] { return view().isCutFolder (folder ("A").getFullPathName()); }));

    // A copy replaces the cut.
    EXPECT_TRUE (perform (AppCommandIDs::copy));
    EXPECT_EQ (clipboard.getCutMarker(), nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return ! view().isCutFolder (folder ("A").getFullPathName()); }));

    // The menu's folder is the target while its menu is open.
    view().setMenuItem (item ("B"));
    EXPECT_TRUE (perform (AppCommandIDs::reveal));
    view().setMenuItem (nullptr);
    EXPECT_TRUE (perform (AppCommandIDs::reveal));
    ASSERT_EQ (launcher.started.size(), 2);
    EXPECT_EQ (launcher.started[0], juce::StringArray ("xdg-open", root.getFullPathName()));   // B lies in Rec
    EXPECT_EQ (launcher.started[1], juce::StringArray ("xdg-open", root.getFullPathName()));
}

TEST_F (FolderTreePaneTest, CopyFileSystemPathPutsThePathOnTheSystemClipboard)
{
    // The system clipboard needs a display.
    WAVORIUM_REQUIRE_DISPLAY();
    addRootToLibrary();
    makeFolders ({ "Take #1 50%" });
    rig->libraryRepository->refresh();
    makePane();

    shownItem ("Take #1 50%")->setSelected (true, true);
    EXPECT_TRUE (perform (AppCommandIDs::copyPath));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), folder ("Take #1 50%").getFullPathName());
}

TEST_F (FolderTreePaneTest, ContextMenuOutlinesItsFolderUntilItCloses)
{
    WAVORIUM_REQUIRE_DISPLAY();
    addRootToLibrary();
    makeFolders ({ "A", "B" });
    rig->libraryRepository->refresh();
    // Registers the program's commands so the context menu can list them.
    CommandTable commands (rig->context->commandManager);
    auto& p = makePane (300, 400);
    putOnScreen();

    auto* a = shownItem ("A");
    auto* b = shownItem ("B");
    a->setSelected (true, true);
    auto* layerB = layerOf (b);
    ASSERT_NE (layerB, nullptr);

    // A right click on B makes B the menu's folder and the command target, while A stays selected.
    layerB->mouseUp (mouseEvent (*layerB, { 5, 5 }, { 5, 5 }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (view().getMenuItem(), b);
    EXPECT_TRUE (view().getHighlighter().isVisible());
    EXPECT_EQ (view().getHighlighter().getBounds(), view().getBoxBounds (*b));
    EXPECT_EQ (view().getSelectedFolderItem(), b);
    EXPECT_TRUE (a->isSelected());
    EXPECT_TRUE (isActive (AppCommandIDs::cut));

    // Repeats until a menu is there to be dismissed, which lets the menu open first.
    ASSERT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    ASSERT_TRUE (pumpUntil ([&] { return view().getMenuItem() == nullptr; }));
    EXPECT_FALSE (view().getHighlighter().isVisible());
    EXPECT_EQ (view().getSelectedFolderItem(), a);

    // A right click on empty space opens the menu for no folder.
    view().mouseUp (mouseEvent (*view().getViewport()->getViewedComponent(), { 5, 500 }, { 5, 500 },
                                juce::ModifierKeys::rightButtonModifier).getEventRelativeTo (&view()));
    EXPECT_EQ (view().getMenuItem(), nullptr);
    EXPECT_EQ (view().getSelectedFolderItem(), a);
    EXPECT_TRUE (pumpUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    testing_support::pumpFor (50);
    // Taken off the desktop before the pane is destroyed.
    p.removeFromDesktop();
}
} // namespace
