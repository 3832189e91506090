/*
 * Drives the setup window and the About dialog through a full application rig with the main window
 * open: commands open them, and the tests click tabs, send mouse and key events through peers, and
 * read results back from settings and renders. The setup window stores its last tab and state in
 * settings when it closes and restores them on the next open, and a colour scheme picked on its
 * Misc. page must reach every open window. The About dialog is modal and closes on Escape or
 * Return with any modifiers, on a release outside it and on a close request.
 */
#include "app/AboutBox.h"
#include "app/AboutDialog.h"
#include "app/AppCommands.h"
#include "app/AppSetupWindow.h"
#include "app/KeyMapSettingsPane.h"
#include "app/LibraryRepositorySettingsPane.h"
#include "app/LogoHeaderPane.h"
#include "app/MiscSettingsPane.h"
#include "support/AppRig.h"
#include "support/ComponentTestSupport.h"

using namespace testing_support;

namespace
{
// Runs a command at once through the command manager and fails the test, tagged with the id, if
// nothing handles it.
void invoke (AppRig& rig, juce::CommandID id)
{
    EXPECT_TRUE (rig.context->commandManager.invokeDirectly (id, false)) << id;
}

juce::Image render (juce::Component& component)
{
    // At least 1 x 1, so a component not yet laid out still gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()), true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, false);
    return image;
}

juce::TabbedComponent& tabsOf (AppSetupWindow& window)
{
    // Dereferences the first TabbedComponent found in the window, which the setup window must
    // have.
    return *findComponent<juce::TabbedComponent> (window);
}

/** Closes the settings window as its close button does. */
void closeSetup (MainWindowImpl& main)
{
    ASSERT_NE (main.getSetupWindow(), nullptr);
    // Pressing the close button must leave the main window with no setup window.
    main.getSetupWindow()->closeButtonPressed();
    EXPECT_EQ (main.getSetupWindow(), nullptr);
}
} // namespace

TEST (AppSetupWindow, OpensCentredOnLibraryAndRemembersItsTabAndPlace)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();

    invoke (rig, AppCommandIDs::setup);
    auto* window = main.getSetupWindow();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "OMBRIX Wavorium - Setup");
    EXPECT_EQ (window->getCurrentTabIndex(), 0);
    auto& tabs = tabsOf (*window);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ("Library", "Keymap", "Device", "Misc."));
    EXPECT_EQ (window->getContentComponent(), &tabs);
    EXPECT_EQ (tabs.getWidth(), 640);
    EXPECT_EQ (tabs.getHeight(), 480);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    // Centred on the display that holds it, within one pixel for odd sizes.
    const auto centre = window->getScreenBounds().getCentre();
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
    EXPECT_NEAR (centre.x, area.getCentreX(), 1);
    EXPECT_NEAR (centre.y, area.getCentreY(), 1);

    // the pages, and the device page's fixed arguments
    EXPECT_NE (dynamic_cast<LibraryRepositorySettingsPane*> (tabs.getTabContentComponent (0)), nullptr);
    EXPECT_NE (dynamic_cast<KeyMapSettingsPane*> (tabs.getTabContentComponent (1)), nullptr);
    auto* device = dynamic_cast<juce::AudioDeviceSelectorComponent*> (tabs.getTabContentComponent (2));
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getItemHeight(), 24);
    EXPECT_NE (dynamic_cast<MiscSettingsPane*> (tabs.getTabContentComponent (3)), nullptr);

    // left on "Device" by a click on its tab, moved and resized, then closed
    clickThroughPeer (*tabs.getTabbedButtonBar().getTabButton (2));
    EXPECT_EQ (window->getCurrentTabIndex(), 2);
    window->setBounds (60, 80, 700, 560);
    const auto placed = window->getBounds();
    closeSetup (main);
    // Closing stores the current tab index under AppSetupWindowLastTab.
    EXPECT_EQ (rig.context->settings.getIntValue ("AppSetupWindowLastTab", -1), 2);

    invoke (rig, AppCommandIDs::setup);
    ASSERT_NE (main.getSetupWindow(), nullptr);
    EXPECT_EQ (main.getSetupWindow()->getCurrentTabIndex(), 2);
    // Reopened on the stored tab and at the stored bounds.
    EXPECT_EQ (main.getSetupWindow()->getBounds(), placed);
    closeSetup (main);

    // The library command opens on tab 0 whatever tab was stored, and closing then stores 0.
    invoke (rig, AppCommandIDs::setupLibrary);
    ASSERT_NE (main.getSetupWindow(), nullptr);
    EXPECT_EQ (main.getSetupWindow()->getCurrentTabIndex(), 0);
    closeSetup (main);
    EXPECT_EQ (rig.context->settings.getIntValue ("AppSetupWindowLastTab", -1), 0);

    // a tab index beyond the four shows no tab
    rig.context->settings.setValue ("AppSetupWindowLastTab", 7);
    invoke (rig, AppCommandIDs::setup);
    ASSERT_NE (main.getSetupWindow(), nullptr);
    // Index 7 selects nothing: the current index is -1 and no page is shown.
    EXPECT_EQ (main.getSetupWindow()->getCurrentTabIndex(), -1);
    EXPECT_EQ (tabsOf (*main.getSetupWindow()).getCurrentContentComponent(), nullptr);

    // still open when the main window goes: deleted with it, its keys written
    rig.closeMainWindow();
    EXPECT_EQ (findOnDesktop<AppSetupWindow>(), nullptr);
    // Closing the main window deletes the setup window and still writes its keys: the tab as
    // shown, -1, and a non-empty window state.
    EXPECT_EQ (rig.context->settings.getIntValue ("AppSetupWindowLastTab", -2), -1);
    EXPECT_TRUE (rig.context->settings.getValue ("AppSetupWindowState").isNotEmpty());
}

TEST (AppSetupWindow, ColourSchemeReachesEveryWindowTabAndPage)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();
    invoke (rig, AppCommandIDs::setup);
    invoke (rig, AppCommandIDs::about);
    auto* setup = main.getSetupWindow();
    ASSERT_NE (setup, nullptr);
    ASSERT_NE (main.getAboutDialog(), nullptr);

    auto& tabs = tabsOf (*setup);
    // Selecting Misc. makes its page, with the combo box the scheme is picked from.
    setup->selectTab (3);
    auto* combo = findComponent<juce::ComboBox> (*tabs.getTabContentComponent (3));
    ASSERT_NE (combo, nullptr);
    auto* keyEditor = findComponent<juce::KeyMappingEditorComponent> (*tabs.getTabContentComponent (1));
    ASSERT_NE (keyEditor, nullptr);
    auto* logo = findComponent<LogoHeaderPane> (main);
    ASSERT_NE (logo, nullptr);
    auto& lf = rig.context->lookAndFeel;

    struct Case { const char* name; int scheme; juce::uint32 background; juce::Colour logoFace; };

    for (auto c : { Case { "Light", 3, 0xffefefef, juce::Colours::white }, Case { "Dark", 0, 0xff323e44, juce::Colours::black } })
    {
        SCOPED_TRACE (c.name);
        // Item ids are the scheme index plus one, so Light, 3, is id 4; the synchronous
        // notification applies the pick before the checks.
        combo->setSelectedId (c.scheme + 1, juce::sendNotificationSync);   // as a pick in the list does
        EXPECT_EQ (lf.getColourScheme(), c.scheme);
        // The pick is stored in settings as the scheme index.
        EXPECT_EQ (rig.context->settings.getIntValue ("ColourScheme", -1), c.scheme);

        const juce::Colour background (c.background);
        EXPECT_EQ (main.findColour (juce::ResizableWindow::backgroundColourId), background);
        EXPECT_EQ (setup->findColour (juce::ResizableWindow::backgroundColourId), background);
        EXPECT_EQ (setup->getBackgroundColour(), background);

        // Every tab's background follows the window background as well.
        for (int i = 0; i < tabs.getNumTabs(); ++i)
            EXPECT_EQ (tabs.getTabBackgroundColour (i), background) << "tab " << i;

        // the key page was not shown when the scheme changed
        EXPECT_EQ (keyEditor->findColour (juce::KeyMappingEditorComponent::backgroundColourId),
                   lf.findColour (juce::KeyMappingEditorComponent::backgroundColourId));
        // The logo header's face, sampled near its top right corner, is white under Light and
        // black under Dark.
        EXPECT_EQ (render (*logo).getPixelAt (logo->getWidth() - 2, 1), c.logoFace);

        auto* about = main.getAboutDialog();
        ASSERT_NE (about, nullptr);
        EXPECT_EQ (render (*about).getPixelAt (4, 4), juce::Colour (0xffffffff)) << "the About face stays white";
    }
}

TEST (AppSetupWindow, KeyPageListsTheCommandsTheUserMayMap)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();
    invoke (rig, AppCommandIDs::setup);
    ASSERT_NE (main.getSetupWindow(), nullptr);
    main.getSetupWindow()->selectTab (1);

    auto* editor = findComponent<juce::KeyMappingEditorComponent> (*main.getSetupWindow());
    ASSERT_NE (editor, nullptr);
    // The editor works on the command manager's own key mappings.
    EXPECT_EQ (&editor->getMappings(), rig.context->commandManager.getKeyMappings());
    auto* tree = findComponent<juce::TreeView> (*editor);
    ASSERT_NE (tree, nullptr);
    auto* root = tree->getRootItem();
    ASSERT_NE (root, nullptr);

    juce::StringArray listed;

    // Opens each category so its command items exist, then names each command from its item's
    // unique name read as a command id.
    for (int c = 0; c < root->getNumSubItems(); ++c)
    {
        auto* category = root->getSubItem (c);
        category->setOpen (true);

        for (int i = 0; i < category->getNumSubItems(); ++i)
            listed.add (rig.context->commandManager.getNameOfCommand (category->getSubItem (i)->getUniqueName().getIntValue()));
    }

    // Exactly 36 commands are listed; on failure the joined names show which.
    EXPECT_EQ (listed.size(), 36) << listed.joinIntoString (", ");

    // These commands stay off the key page.
    for (auto* hidden : { "Setup Library...", "Show Menu", "Fadein", "Fadeout" })
        EXPECT_FALSE (listed.contains (hidden)) << hidden;

    EXPECT_TRUE (listed.contains ("Setup..."));
    EXPECT_TRUE (listed.contains ("Mixer"));
}

TEST (AppSetupWindow, LibraryPageEditsTheProgramsLibrary)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();
    auto a = rig.folder["A"], b = rig.folder["B"];
    a.createDirectory();
    b.createDirectory();
    ASSERT_TRUE (rig.libraryRepository->addFolder (a, nullptr));
    ASSERT_TRUE (rig.libraryRepository->addFolder (b, nullptr));

    invoke (rig, AppCommandIDs::setupLibrary);
    ASSERT_NE (main.getSetupWindow(), nullptr);
    auto* page = findComponent<LibraryRepositorySettingsPane> (*main.getSetupWindow());
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->getShownPaths(), juce::StringArray (a.getFullPathName(), b.getFullPathName()));

    auto* list = findComponent<LibraryRepositorySettingsPane::FileDroppableListBox> (*page);
    // A press and release on the first row selects folder a.
    sendMouse (*list, { 20, list->getRowHeight() / 2 }, true);
    sendMouse (*list, { 20, list->getRowHeight() / 2 }, false);
    auto* down = findComponent<juce::DrawableButton> (*page, [] (auto& button) { return button.getName() == "down"; });
    clickThroughPeer (*down);
    // down moves a from index 0 to 1; the shown list catches up later, so the test pumps until it
    // does.
    EXPECT_EQ (rig.libraryRepository->indexOfFolder (a), 1);
    EXPECT_TRUE (pumpUntil ([&] { return page->getShownPaths()[0] == b.getFullPathName(); }));

    // command keys work while the settings window has the focus: F5 rescans the library
    ASSERT_TRUE (a.getChildFile ("Day 2").createDirectory().wasOk());
    // F5 pressed on the setup window runs as a command, and the rescan finds Day 2 as a's only
    // child.
    EXPECT_TRUE (pressKeyThroughPeer (*main.getSetupWindow(), juce::KeyPress (juce::KeyPress::F5Key)));
    auto* root = LibraryRepository::findNode (rig.libraryRepository->getFolders(), a);
    ASSERT_NE (root, nullptr);
    ASSERT_EQ (root->children.size(), 1);
    EXPECT_EQ (root->children[0]->folder.getFileName(), "Day 2");
}

//==============================================================================
TEST (AboutDialog, BorderlessWhiteFaceWithoutTheCreditOnThisPlatform)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();
    invoke (rig, AppCommandIDs::about);
    auto* about = main.getAboutDialog();
    ASSERT_NE (about, nullptr);

    ASSERT_NE (about->getPeer(), nullptr);
    EXPECT_EQ (about->getPeer()->getStyleFlags(), 256) << "drop shadow only: no border, no taskbar entry";
    EXPECT_EQ (about->getName(), "About");
    ASSERT_NE (about->getContentComponent(), nullptr);
    EXPECT_EQ (about->getContentComponent()->getBounds(), about->getLocalBounds().reduced (1))
        << "the face, 600 x 400, inside the window's one-pixel border";
    EXPECT_FALSE (about->isResizable());
    EXPECT_TRUE (about->isCurrentlyModal());
    // Centred exactly on the main window.
    EXPECT_EQ (about->getScreenBounds().getCentre(), main.getScreenBounds().getCentre());

    auto* box = dynamic_cast<AboutBox*> (about->getContentComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getWidth(), 600);
    EXPECT_EQ (box->getHeight(), 400);
    // The credit label is hidden.
    EXPECT_FALSE (box->getCreditLabel().isVisible());
    ASSERT_NE (box->getLogo().getDrawable(), nullptr) << "the product logo";
    EXPECT_EQ (box->getNameLabel().getText(), "OMBRIX Wavorium");

    // the logo draws black on the white face
    const auto image = render (*about);
    EXPECT_EQ (image.getPixelAt (4, 4), juce::Colour (0xffffffff));
    int black = 0;
    // Counts dark pixels in the 128 x 128 square from (236, 56); more than 500 means the logo was
    // drawn black there.
    for (int y = 56; y < 184; ++y)
        for (int x = 236; x < 364; ++x)
            black += image.getPixelAt (x, y).getBrightness() < 0.2f ? 1 : 0;
    EXPECT_GT (black, 500);
}

TEST (AboutDialog, EscapeOrReturnCloseItWhateverTheModifiersOtherKeysDoNot)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();

    struct Case { juce::KeyPress key; bool closes; };
    const Case cases[] = {
        { juce::KeyPress (juce::KeyPress::escapeKey), true },
        { juce::KeyPress (juce::KeyPress::returnKey), true },
        { juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), true },
        { juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 0), true },
        { juce::KeyPress ('a'), false },
        { juce::KeyPress (juce::KeyPress::spaceKey), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        invoke (rig, AppCommandIDs::about);
        // SafePointer becomes null when the dialog is deleted, showing whether the key closed it.
        juce::Component::SafePointer<AboutDialog> about (main.getAboutDialog());
        ASSERT_NE (about, nullptr);
        // handleKeyPress reports whether the key was used: Escape and Return are used with any
        // modifiers, 'a' and space are not.
        EXPECT_EQ (about->getPeer()->handleKeyPress (c.key), c.closes);
        EXPECT_EQ (about == nullptr, c.closes);
        EXPECT_EQ (main.getAboutDialog() == nullptr, c.closes);
    }
}

TEST (AboutDialog, ReleaseOutsideClosesItAndTheClickStillArrives)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppRig rig;
    auto& main = rig.openMainWindow();

    struct Ups : juce::MouseListener
    {
        void mouseUp (const juce::MouseEvent&) override { ++count; }
        int count = 0;
    } mainUps;
    // Counts mouse-ups anywhere in the main window, its children included.
    main.addMouseListener (&mainUps, true);

    invoke (rig, AppCommandIDs::about);
    juce::Component::SafePointer<AboutDialog> about (main.getAboutDialog());
    ASSERT_NE (about, nullptr);

    // a click inside keeps it
    clickThroughPeer (*about);
    // A click inside keeps the dialog open and sends nothing to the main window.
    sendMouse (*about, { 2, 2 }, true);
    sendMouse (*about, { 2, 2 }, false);
    EXPECT_NE (about, nullptr);
    EXPECT_EQ (mainUps.count, 0);

    // a click on the main window, outside the box: the window gets it, then the box closes
    sendMouse (main, { 10, 40 }, true);
    // The release outside reaches the main window and also closes the dialog.
    sendMouse (main, { 10, 40 }, false);
    EXPECT_EQ (about, nullptr);
    EXPECT_EQ (main.getAboutDialog(), nullptr);
    EXPECT_EQ (mainUps.count, 1);

    // pressed inside, released outside
    invoke (rig, AppCommandIDs::about);
    about = main.getAboutDialog();
    ASSERT_NE (about, nullptr);
    sendMouse (*about, { 300, 200 }, true);
    // Pressed inside and released 40 pixels left of the dialog still closes it.
    sendMouse (*about, { -40, 200 }, false);
    EXPECT_EQ (about, nullptr);

    // a close request from the window system
    invoke (rig, AppCommandIDs::about);
    about = main.getAboutDialog();
    ASSERT_NE (about, nullptr);
    // A close request from the window system closes it the same way.
    about->userTriedToCloseWindow();
    EXPECT_EQ (about, nullptr);

    main.removeMouseListener (&mainUps);
}
