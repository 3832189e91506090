#include "app/AppCommands.h"
#include "app/ProcessLauncher.h"
#include "support/AppRig.h"

namespace
{
using testing_support::AppRig;
using testing_support::pumpUntil;

struct RecordingLauncher : ProcessLauncher
{
    bool startDetached (const juce::StringArray& arguments) override
    {
        calls.add (arguments.joinIntoString ("|"));
        return true;
    }

    juce::StringArray calls;
};

bool invoke (AppRig& rig, juce::CommandID id)
{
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
    EXPECT_EQ (dock.getDrawerDepth(), 200);
    EXPECT_EQ (pane.getPlayerPane().getBounds(), juce::Rectangle<int> (0, 0, 1075, 186));
    EXPECT_EQ (pane.getFileListPane().getBounds(), juce::Rectangle<int> (0, 200, 1075, 760));

    // The command manager knows the window as its first target.
    EXPECT_EQ (rig.context->commandManager.getFirstCommandTarget (0), &window);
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

    first->selectTab (2);
    ASSERT_TRUE (invoke (rig, AppCommandIDs::setup));
    EXPECT_EQ (window.getSetupWindow(), first.getComponent()) << "one settings window only";
    EXPECT_EQ (first->getCurrentTabIndex(), 2) << "an open window keeps its tab";

    ASSERT_TRUE (invoke (rig, AppCommandIDs::setupLibrary));
    EXPECT_EQ (window.getSetupWindow(), first.getComponent());
    EXPECT_EQ (first->getCurrentTabIndex(), 0);

    // Its close button deletes it; the next command makes a new one.
    first->closeButtonPressed();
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
    EXPECT_FALSE (window.isCurrentlyBlockedByAnotherModalComponent()) << "the About box lets events through";

    ASSERT_TRUE (invoke (rig, AppCommandIDs::about));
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
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    EXPECT_EQ (rig.context->commandManager.getFirstCommandTarget (0), nullptr);

    auto saved = rig.readSavedSettings();
    EXPECT_TRUE (saved->getValue ("MainWindowState").isNotEmpty());
    EXPECT_EQ (saved->getIntValue ("FolderTreePaneDepth", -1), 200);
    EXPECT_EQ (saved->getIntValue ("AudioPlayerDrawerDepth", -1), 200);
}
