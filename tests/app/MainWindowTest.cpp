/*
 * Tests the main window's behaviour as a whole: its first layout and centring, which windows
 * commands open or replace, what closing writes to the saved settings, how saved and restored
 * sizes are limited, and when quit requests go through. Each test builds a fresh AppRig, opens the
 * main window through it and drives the window mostly through the shared command manager, so
 * results depend on the window registering as the manager's first command target. Tests that need
 * it close or restart through the rig, and SafePointers show whether a child window was deleted.
 */
#include "app/AppCommands.h"
#include "app/MenuHeaderPane.h"
#include "app/ProcessLauncher.h"
#include "support/AppRig.h"
#include "support/RecordingLauncher.h"

namespace
{
using testing_support::RecordingLauncher;
using testing_support::AppRig;
using testing_support::pumpUntil;

bool invoke (AppRig& rig, juce::CommandID id)
{
    // Passing false runs the command before the call returns, so the assertion after each invoke
    // already sees its effect; the result reports whether the command was invoked.
    return rig.context->commandManager.invokeDirectly (id, false);
}
} // namespace

TEST (MainWindow, FirstStartIsCentredWithTheDefaultLayout)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();

    auto* content = window.getContentComponent();
    ASSERT_EQ (content, &window.getMainPane());
    // The content is 1280 wide: folder tree 200, split bar 5 and drawer dock 1075, as the bounds
    // checked below add up.
    EXPECT_EQ (content->getWidth(), 1280);
    EXPECT_EQ (content->getHeight(), 960);
    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "OMBRIX Wavorium");

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto centre = window.getScreenBounds().getCentre();
    EXPECT_NEAR (centre.x, display->userArea.getCentreX(), 1);
    EXPECT_NEAR (centre.y, display->userArea.getCentreY(), 1);

    auto& pane = window.getMainPane();
    EXPECT_EQ (pane.getFolderTreePane().getBounds(), juce::Rectangle<int> (0, 0, 200, 960));
    EXPECT_EQ (pane.splitBar.getBounds(), juce::Rectangle<int> (200, 0, 5, 960));

    auto& dock = pane.getDrawerDock();
    EXPECT_EQ (dock.getBounds(), juce::Rectangle<int> (205, 0, 1075, 960));
    EXPECT_EQ (dock.getDockSide(), 2);
    EXPECT_TRUE (dock.isOpen());
    // The player pane is 186 high inside a drawer of depth 200, and the file list starts at y 200,
    // just under the drawer.
    EXPECT_EQ (dock.getDrawerDepth(), 200);
    EXPECT_EQ (pane.getPlayerPane().getBounds(), juce::Rectangle<int> (0, 0, 1075, 186));
    EXPECT_EQ (pane.getFileListPane().getBounds(), juce::Rectangle<int> (0, 200, 1075, 760));

    // The command manager knows the window as its first target.
    EXPECT_EQ (rig.context->commandManager.getFirstCommandTarget (0), &window);
    // Counts every command the window registered, so adding or removing a command changes this
    // number.
    EXPECT_EQ (rig.context->commandManager.getNumCommands(), 38);
}

TEST (MainWindow, SetupOpensOneWindowAndSetupLibrarySelectsTheLibraryTab)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();

    ASSERT_TRUE (invoke (rig, AppCommandIDs::setup));
    juce::Component::SafePointer<AppSetupWindow> first (window.getSetupWindow());
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "OMBRIX Wavorium - Setup");
    EXPECT_TRUE (first->isVisible());

    // Tab 2 is a page other than the library page at 0, so the test can tell whether a second
    // setup command resets the tab.
    first->selectTab (2);
    ASSERT_TRUE (invoke (rig, AppCommandIDs::setup));
    EXPECT_EQ (window.getSetupWindow(), first.getComponent()) << "one settings window only";
    EXPECT_EQ (first->getCurrentTabIndex(), 2) << "an open window keeps its tab";

    ASSERT_TRUE (invoke (rig, AppCommandIDs::setupLibrary));
    EXPECT_EQ (window.getSetupWindow(), first.getComponent());
    EXPECT_EQ (first->getCurrentTabIndex(), 0);

    // Its close button deletes it; the next command makes a new one.
    first->closeButtonPressed();
    // A SafePointer reads null once its component is deleted, which proves the close button
    // deleted the window rather than hiding it.
    EXPECT_EQ (first, nullptr);
    EXPECT_EQ (window.getSetupWindow(), nullptr);
    ASSERT_TRUE (invoke (rig, AppCommandIDs::setupLibrary));
    ASSERT_NE (window.getSetupWindow(), nullptr);
    EXPECT_EQ (window.getSetupWindow()->getCurrentTabIndex(), 0);
}

TEST (MainWindow, AboutReplacesAnOpenBoxWithAFreshOne)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();

    ASSERT_TRUE (invoke (rig, AppCommandIDs::about));
    juce::Component::SafePointer<AboutDialog> first (window.getAboutDialog());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isCurrentlyModal());
    // The About box is modal yet the main window is not blocked, which is what lets a quit through
    // later.
    EXPECT_FALSE (window.isCurrentlyBlockedByAnotherModalComponent()) << "the About box lets events through";

    ASSERT_TRUE (invoke (rig, AppCommandIDs::about));
    // A second About command deletes the open box and shows a new one instead of reusing it.
    EXPECT_EQ (first, nullptr) << "the old box is closed";
    ASSERT_NE (window.getAboutDialog(), nullptr);
    EXPECT_TRUE (window.getAboutDialog()->isCurrentlyModal());
}

TEST (MainWindow, DestroyingTheWindowClosesItsWindowsAndWritesItsKeys)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();
    ASSERT_TRUE (invoke (rig, AppCommandIDs::setup));
    ASSERT_TRUE (invoke (rig, AppCommandIDs::about));
    juce::Component::SafePointer<AppSetupWindow> setup (window.getSetupWindow());
    juce::Component::SafePointer<AboutDialog> about (window.getAboutDialog());

    rig.closeMainWindow();
    EXPECT_EQ (rig.mainWindow, nullptr);
    EXPECT_EQ (setup, nullptr);
    EXPECT_EQ (about, nullptr);
    // No modal component may outlive the window, or later tests would start blocked.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (rig.context->commandManager.getFirstCommandTarget (0), nullptr);

    // These settings come from the saved file rather than from memory, so the keys must have been
    // written during the close.
    auto saved = rig.readSavedSettings();
    EXPECT_TRUE (saved->getValue ("MainWindowState").isNotEmpty());
    EXPECT_EQ (saved->getIntValue ("FolderTreePaneDepth", -1), 200);
    EXPECT_EQ (saved->getIntValue ("AudioPlayerDrawerDepth", -1), 200);
}

TEST (MainWindow, SavedDepthsAreKeptWithinTheLayoutsLimits)
{
    WAVORIUM_REQUIRE_DISPLAY();

    struct Case
    {
        // The saved depths written before opening, followed by the widths the layout is expected
        // to use.
        int savedTree, savedDrawer;
        int tree, drawer;
    };

    // Traced: a tree of 50 is raised to 200 and a tree of 400 is kept; a drawer of 0 is raised to
    // 14, a drawer of 5000 is cut to the content height 960, and drawers of 100 and 300 are kept.
    const Case cases[] = {
        { 50, 100, 200, 100 },
        { 400, 300, 400, 300 },
        { 200, 0, 200, 14 },
        { 200, 5000, 200, 960 },
    };

    for (auto& c : cases)
    {
        // Labels any failure with the saved pair so the failing case can be told apart.
        SCOPED_TRACE (juce::String (c.savedTree) + " " + juce::String (c.savedDrawer));
        AppRig rig;
        rig.context->settings.setValue ("FolderTreePaneDepth", c.savedTree);
        rig.context->settings.setValue ("AudioPlayerDrawerDepth", c.savedDrawer);
        auto& pane = rig.openMainWindow().getMainPane();

        EXPECT_EQ (pane.getFolderTreePane().getWidth(), c.tree);
        // The dock starts after the tree and the 5-pixel split bar, so a tree of 400 puts the dock
        // at x 405.
        EXPECT_EQ (pane.getDrawerDock().getX(), c.tree + 5);
        EXPECT_EQ (pane.getDrawerDock().getDrawerDepth(), c.drawer);
        EXPECT_TRUE (pane.getDrawerDock().isOpen());
        EXPECT_EQ (pane.getFileListPane().getY(), c.drawer);
    }
}

TEST (MainWindow, ASecondStartRestoresSizePlaceAndDepths)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();
    window.setBounds (100, 80, 1000, 700);
    // Item 1 is moved to 300 and resized() applies it; without the resize the tree width would
    // stay at its old value when the window saves its state.
    window.getMainPane().layout.setItemPosition (1, 300);
    window.getMainPane().resized();
    window.getMainPane().getDrawerDock().setDrawerDepth (250);
    const auto bounds = window.getBounds();

    // The second window must rebuild these bounds, the 300 tree width and the 250 drawer depth
    // from the settings the first one wrote.
    rig.restart();
    auto& again = rig.openMainWindow();
    EXPECT_EQ (again.getBounds(), bounds);
    EXPECT_EQ (again.getMainPane().getFolderTreePane().getWidth(), 300);
    EXPECT_EQ (again.getMainPane().getDrawerDock().getDrawerDepth(), 250);
}

TEST (MainWindow, F5ThroughTheWindowsPeerRefreshesTheLibrary)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    testing_support::TempFolder root;
    juce::String error;
    ASSERT_TRUE (rig.libraryRepository->addFolder (root.getFolder(), &error)) << error;
    auto& window = rig.openMainWindow();

    ASSERT_TRUE (root["Day 1"].createDirectory());
    // The new folder must be unknown before the key press, or finding it afterwards would not
    // prove a refresh.
    ASSERT_EQ (LibraryRepository::findNode (rig.libraryRepository->getFolders(), root["Day 1"]), nullptr);

    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    // The key goes through the peer as a real key press would, so this checks the key mapping and
    // not just the command.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::F5Key));
    EXPECT_NE (LibraryRepository::findNode (rig.libraryRepository->getFolders(), root["Day 1"]), nullptr);
}

TEST (MainWindow, ShowMenuPopsUpTheFourMenus)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    rig.openMainWindow();

    ASSERT_TRUE (invoke (rig, AppCommandIDs::showMenu));
    // Dismissing returns true only if a menu was open; pumping afterwards lets the dismissal
    // finish before the rig is destroyed.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus()) << "a popup menu was showing";
    testing_support::pumpFor (50);
}

TEST (MainWindow, ManualStartsTheBrowserWithTheManualsAddress)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();
    RecordingLauncher launcher;
    // With the recording launcher in place, the command records its call and no browser process
    // starts.
    window.launcher = &launcher;

    ASSERT_TRUE (invoke (rig, AppCommandIDs::manual));
    // Each recorded call is one string, the program and its argument joined by a bar.
    EXPECT_EQ (launcher.calls(), juce::StringArray ("xdg-open|https://ombrix.example/wavorium/manual"));
}

TEST (MainWindow, TheAddButtonAloneShowsAndOpensTheLibraryPage)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();

    MenuHeaderPane* header = nullptr;
    // The header is found among the tree pane's children by type; the last match wins.
    for (auto* child : window.getMainPane().getFolderTreePane().getChildren())
        if (auto* h = dynamic_cast<MenuHeaderPane*> (child))
            header = h;

    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getBounds(), juce::Rectangle<int> (0, 32, 200, 32));
    EXPECT_FALSE (header->getMenuButton().isShowing());
    EXPECT_TRUE (header->getAddButton().isShowing());
    EXPECT_EQ (header->getAddButton().getX(), 2);

    // The button takes its tooltip and its state from the command manager's update.
    auto& add = header->getAddButton();
    // The button is enabled only once the command manager's update reaches it, so the test pumps
    // until then before reading the tooltip.
    ASSERT_TRUE (pumpUntil ([&] { return add.isEnabled(); }, 5000));
    EXPECT_EQ (add.getTooltip(), "setup library");
    add.triggerClick();
    // The click's command does not complete within triggerClick, so the test waits for the setup
    // window to appear.
    ASSERT_TRUE (pumpUntil ([&] { return window.getSetupWindow() != nullptr; }, 5000));
    EXPECT_EQ (window.getSetupWindow()->getCurrentTabIndex(), 0);
}

TEST (MainWindow, QuitRequestsWaitForABlockingModalComponentButNotForTheAboutBox)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& window = rig.openMainWindow();

    ASSERT_TRUE (invoke (rig, AppCommandIDs::exit));
    window.closeButtonPressed();
    // The Exit command and the close button each add one quit request.
    EXPECT_EQ (rig.quitRequests, 2) << "no modal component: both quit";

    {
        SCOPED_TRACE ("a blocking modal component (a job's dialog, a question)");
        juce::Component dialog;
        dialog.setBounds (10, 10, 100, 100);
        dialog.addToDesktop (0);
        dialog.setVisible (true);
        // A modal component entered without focus is enough to block the main window.
        dialog.enterModalState (false);
        ASSERT_TRUE (window.isCurrentlyBlockedByAnotherModalComponent());

        // The command still reports that it ran, but the count stays at 2 because a modal
        // component is blocking.
        EXPECT_TRUE (invoke (rig, AppCommandIDs::exit));
        window.closeButtonPressed();
        EXPECT_EQ (rig.quitRequests, 2);

        dialog.exitModalState (0);
        // Pumping lets the modal exit be fully handled before the next block opens another dialog.
        testing_support::pumpFor (20);
    }
    {
        SCOPED_TRACE ("an Exit queued by a menu that lands after a dialog opened");
        // Passing true queues the Exit, so it is handled only after the dialog below has become
        // modal.
        ASSERT_TRUE (rig.context->commandManager.invokeDirectly (AppCommandIDs::exit, true));
        juce::Component dialog;
        dialog.setBounds (10, 10, 100, 100);
        dialog.addToDesktop (0);
        dialog.setVisible (true);
        dialog.enterModalState (false);
        testing_support::pumpFor (100);
        EXPECT_EQ (rig.quitRequests, 2);
        dialog.exitModalState (0);
        testing_support::pumpFor (20);
    }
    {
        SCOPED_TRACE ("the About box lets the quit through and closes with the window");
        ASSERT_TRUE (invoke (rig, AppCommandIDs::about));
        juce::Component::SafePointer<AboutDialog> about (window.getAboutDialog());
        ASSERT_NE (about, nullptr);
        ASSERT_TRUE (invoke (rig, AppCommandIDs::exit));
        // The About box does not block, so this Exit counts, bringing the total to 3.
        EXPECT_EQ (rig.quitRequests, 3);
        rig.closeMainWindow();
        // Closing the main window also deletes the open About box.
        EXPECT_EQ (about, nullptr);
    }
}
