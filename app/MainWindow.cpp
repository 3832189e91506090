#include "app/MainWindow.h"

MainWindow::MainWindow (const juce::String& title, AppContext* contextToUse)
    : juce::DocumentWindow (title,
                            contextToUse->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons),
      context (contextToUse)
{
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    centreWithSize (1024, 700);
    setVisible (true);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeWindow()
{
    delete this;
}

void MainWindow::closeButtonPressed()
{
    // On this platform the window manager still delivers the close button while a modal
    // dialog blocks the window; a quit then would pull the document from under a running job.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
