/*
 * Builds the settings window with its four tab panes, restores its position and last tab from the
 * settings when it opens, and saves both in its destructor. Key presses go through a command key
 * listener to the application's key mappings, and tab colours follow each look-and-feel change.
 */
#include "app/AppSetupWindow.h"
#include "app/AppContext.h"
#include "app/KeyMapSettingsPane.h"
#include "app/LibraryRepositorySettingsPane.h"
#include "app/MiscSettingsPane.h"

namespace
{
const char* const stateKey = "AppSetupWindowState";
const char* const lastTabKey = "AppSetupWindowLastTab";
} // namespace

AppSetupWindow::AppSetupWindow (const juce::String& title, AppContext* contextToUse,
                                LibraryRepository* libraryRepository, FileListModel* fileListModel)
    : juce::DocumentWindow (title,
                            juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, false),
      context (contextToUse),
      commandKeys (*contextToUse->commandManager.getKeyMappings())
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    // Made before the window is on the desktop: there, the title bar's change would recreate it and
    // show a blank one at once, which the next change takes away again (a flash that takes the focus).
    addToDesktop();

    const auto tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    // The last argument makes the tabs delete each pane along with themselves.
    tabs.addTab ("Library", tabColour, new LibraryRepositorySettingsPane (libraryRepository), true);
    tabs.addTab ("Keymap", tabColour, new KeyMapSettingsPane (*context->commandManager.getKeyMappings()), true);
    // No input channels, two output channels shown as a stereo pair, and no MIDI choices.
    tabs.addTab ("Device", tabColour,
                 new juce::AudioDeviceSelectorComponent (context->deviceManager, 0, 0, 2, 2, false, false, true, false), true);
    tabs.addTab ("Misc.", tabColour, new MiscSettingsPane (context, fileListModel), true);

    tabs.setSize (640, 480);
    // Not owned, since the tabs are a member; true sizes the window to the tabs' 640 by 480.
    setContentNonOwned (&tabs, true);

    const auto state = context->settings.getValue (stateKey);

    // A missing or unreadable saved state leaves the window centred at that size.
    if (state.isEmpty() || ! restoreWindowStateFromString (state))
        centreWithSize (getWidth(), getHeight());

    const int lastTab = context->settings.getIntValue (lastTabKey, -1);

    // The -1 default skips this when no tab was saved; false sends no change message.
    if (lastTab >= 0)
        tabs.setCurrentTabIndex (lastTab, false);

    lookAndFeelChanged();
    addKeyListener (&commandKeys);
    setVisible (true);
}

AppSetupWindow::~AppSetupWindow()
{
    context->settings.setValue (stateKey, getWindowStateAsString());
    context->settings.setValue (lastTabKey, tabs.getCurrentTabIndex());
    removeKeyListener (&commandKeys);
    // Detaches the member tabs before they are destroyed, ahead of the base window's own
    // destructor.
    clearContentComponent();
}

void AppSetupWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();

    // The look and feel's colour: this window's own findColour would give back what was set before.
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    setColour (juce::ResizableWindow::backgroundColourId, background);

    for (int i = 0; i < tabs.getNumTabs(); ++i)
        if (tabs.getTabBackgroundColour (i) != background)
            tabs.setTabBackgroundColour (i, background);
}

void AppSetupWindow::closeButtonPressed()
{
    // Nothing may use the window after this; owners see it go through their safe pointers.
    delete this;
}

void AppSetupWindow::selectTab (int index)
{
    tabs.setCurrentTabIndex (index, true);
}

int AppSetupWindow::getCurrentTabIndex() const
{
    return tabs.getCurrentTabIndex();
}
