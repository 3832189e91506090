#include "app/AppSetupWindow.h"
#include "app/AppContext.h"

AppSetupWindow::AppSetupWindow (const juce::String& title, AppContext* contextToUse,
                                LibraryRepository*, FileListModel*)
    : juce::DocumentWindow (title,
                            juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::closeButton, true),
      context (contextToUse)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);

    const auto tabColour = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    for (auto* name : { "Library", "Keymap", "Device", "Misc." })
        tabs.addTab (name, tabColour, new juce::Component(), true);

    tabs.setSize (640, 480);
    setContentNonOwned (&tabs, true);
    centreWithSize (getWidth(), getHeight());
    lookAndFeelChanged();

    // Command keys keep working while this window has the focus.
    addKeyListener (context->commandManager.getKeyMappings());
    setVisible (true);
}

AppSetupWindow::~AppSetupWindow()
{
    removeKeyListener (context->commandManager.getKeyMappings());
    clearContentComponent();
}

void AppSetupWindow::selectTab (int index)
{
    tabs.setCurrentTabIndex (index, true);
}

int AppSetupWindow::getCurrentTabIndex() const
{
    return tabs.getCurrentTabIndex();
}

void AppSetupWindow::lookAndFeelChanged()
{
    juce::DocumentWindow::lookAndFeelChanged();
    const auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);
    setColour (juce::ResizableWindow::backgroundColourId, background);

    for (int i = 0; i < tabs.getNumTabs(); ++i)
        tabs.setTabBackgroundColour (i, background);
}

void AppSetupWindow::closeButtonPressed()
{
    delete this;
}
