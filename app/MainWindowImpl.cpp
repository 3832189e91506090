#include "app/MainWindowImpl.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/ProductManual.h"
#include "library/FileListModel.h"
#include "library/LibraryRepository.h"

MainWindowImpl::MainWindowImpl (const juce::String& title, AppContext* contextToUse, LibraryRepository* repository,
                                FileListModel* model, WaveCutListDocument* document, WaveCutListPlayer* playerToUse)
    : MainWindow (title, juce::Colours::white, juce::DocumentWindow::allButtons, false),
      launcher (&ProcessLauncher::getSystemLauncher()),
      context (contextToUse),
      libraryRepository (repository),
      fileListModel (model),
      player (playerToUse),
      commandKeys (*contextToUse->commandManager.getKeyMappings())
{
    quitRequested = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };

    lookAndFeelChanged();
    setUsingNativeTitleBar (true);
    setResizable (true, true);
    // Made before the window is on the desktop: there, the title bar's change would recreate it and
    // show a blank one at once, which the next change takes away again (a flash that takes the focus).
    addToDesktop();

    mainPane = std::make_unique<MainPane> (context, libraryRepository, fileListModel, document, player, false);
    const auto contentSize = mainPane->getBounds();
    setContentNonOwned (mainPane.get(), true);

    auto& commands = context->commandManager;
    setApplicationCommandManagerToWatch (&commands);
    commands.registerAllCommandsForTarget (this);
    commands.setFirstCommandTarget (this);
    addKeyListener (&commandKeys);
    addKeyListener (&focusReturningKeys);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    // Presses that matter are in the panes, all in this window: a listener on the window hears them
    // without the desktop's pointer poll, which a global mouse listener keeps running.
    addMouseListener (&pressListener, true);
    setMenuBar (this);

    // The menu bar took its height from the content: the pane's own size sets the window's first size.
    setContentComponentSize (contentSize.getWidth(), contentSize.getHeight());

    const auto state = context->settings.getValue ("MainWindowState");

    if (state.isEmpty() || ! restoreWindowStateFromString (state))
        centreWithSize (getWidth(), getHeight());

    if (const int treeDepth = context->settings.getIntValue ("FolderTreePaneDepth", -1); treeDepth >= 0)
    {
        mainPane->layout.setItemPosition (1, treeDepth);
        mainPane->resized();
    }

    if (const int drawerDepth = context->settings.getIntValue ("AudioPlayerDrawerDepth", -1); drawerDepth >= 0)
        mainPane->getDrawerDock().setDrawerDepth (drawerDepth);

    setVisible (true);
}

MainWindowImpl::~MainWindowImpl()
{
    if (setupWindow != nullptr)
        delete setupWindow.getComponent();

    if (aboutDialog != nullptr)
        aboutDialog->close();

    context->settings.setValue ("MainWindowState", getWindowStateAsString());

    // The command manager keeps its first target as a plain pointer.
    auto& commands = context->commandManager;
    if (commands.getFirstCommandTarget (0) == this)
        commands.setFirstCommandTarget (nullptr);

    removeMouseListener (&pressListener);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    removeKeyListener (&focusReturningKeys);
    removeKeyListener (&commandKeys);
    setMenuBar (nullptr);
    setApplicationCommandManagerToWatch (nullptr);
    clearContentComponent();
    mainPane.reset();
}

void MainWindowImpl::closeWindow()
{
    delete this;
}

void MainWindowImpl::closeButtonPressed()
{
    requestQuit();
}

void MainWindowImpl::requestQuit()
{
    // The window manager still delivers the close button, and menus and buttons queue their
    // commands, while a modal dialog blocks the window: a quit then would pull the document from
    // under a running job.
    if (isCurrentlyBlockedByAnotherModalComponent())
        return;

    if (quitRequested)
        quitRequested();
}

void MainWindowImpl::lookAndFeelChanged()
{
    MainWindow::lookAndFeelChanged();
    setColour (juce::ResizableWindow::backgroundColourId,
               getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MainWindowImpl::activeWindowStatusChanged()
{
    MainWindow::activeWindowStatusChanged();

    if (isActiveWindow())
    {
        const auto* focused = juce::Component::getCurrentlyFocusedComponent();

        if (focused == nullptr || focused == this || findPaneOf (focused) == nullptr)
            returnFocusToLastPane();
    }
}

const juce::Component* MainWindowImpl::findPaneOf (const juce::Component* component) const
{
    if (mainPane == nullptr || component == nullptr)
        return nullptr;

    for (const juce::Component* pane : { static_cast<juce::Component*> (&mainPane->getFolderTreePane()),
                                         static_cast<juce::Component*> (&mainPane->getFileListPane()),
                                         static_cast<juce::Component*> (&mainPane->getPlayerPane()) })
        if (component == pane || pane->isParentOf (component))
            return pane;

    return nullptr;
}

void MainWindowImpl::globalFocusChanged (juce::Component* focusedComponent)
{
    const auto* pane = findPaneOf (focusedComponent);

    // The window got the system's focus back after a press and the framework handed the focus to
    // the component that held it before, or to the window itself (it does not know of the press);
    // the press wins.
    if (staleFocus != nullptr && focusedComponent == staleFocus.getComponent())
    {
        auto* target = pressedFocus.getComponent();
        pressedFocus = nullptr;
        staleFocus = nullptr;

        if (target != nullptr && target->isShowing() && target->getWantsKeyboardFocus()
            && findPaneOf (target) != nullptr && ! isCurrentlyBlockedByAnotherModalComponent())
        {
            target->grabKeyboardFocus();

            if (target->hasKeyboardFocus (false))
                return;
        }
    }

    if (pane == nullptr)
    {
        if (focusedComponent == nullptr || focusedComponent->getTopLevelComponent() != this)
        {
            focusIsElsewhere = true;
            pressedFocus = nullptr;
            staleFocus = nullptr;
        }

        return;
    }

    focusIsElsewhere = false;

    // With its parents up to the pane: a field's editor goes away when the field closes (as it does
    // when a menu opens), and the focus then returns to the field, the pane staying the same.
    lastFocused.clearQuick();

    for (auto* c = focusedComponent; c != nullptr; c = c->getParentComponent())
    {
        lastFocused.add (c);

        if (c == pane)
            break;
    }
}

void MainWindowImpl::pressed (const juce::MouseEvent& e)
{
    auto* pressedComponent = e.originalComponent;
    const auto* pane = findPaneOf (pressedComponent);

    if (pane == nullptr || isCurrentlyBlockedByAnotherModalComponent())
        return;

    // A press that took no focus (a disabled button, a part that takes none) still moves the user
    // into its pane; a menu or a box it opened keeps the focus.
    auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if (findPaneOf (focused) != pane && (focused == nullptr || focused->getTopLevelComponent() == this))
    {
        const_cast<juce::Component*> (pane)->grabKeyboardFocus();
        focused = juce::Component::getCurrentlyFocusedComponent();
    }

    if (findPaneOf (focused) != pane)
        return;

    // Without the system's focus the press asked for it; when that arrives, the framework gives the
    // focus to the component it noted when the window lost the focus, or, when it noted none that
    // is still there, to the window itself.
    auto* peer = getPeer();
    auto* stale = peer != nullptr ? peer->getLastFocusedSubcomponent() : nullptr;

    if (stale != nullptr && ! stale->getWantsKeyboardFocus())
        stale = this;

    if (focusIsElsewhere && stale != nullptr && stale != focused)
    {
        pressedFocus = focused;
        staleFocus = stale;
    }
    else
    {
        pressedFocus = nullptr;
        staleFocus = nullptr;
    }
}

const juce::Component* MainWindowImpl::getLastFocusedPane() const
{
    return lastFocused.isEmpty() ? nullptr : lastFocused.getLast().getComponent();
}

bool MainWindowImpl::returnFocusToLastPane()
{
    if (isCurrentlyBlockedByAnotherModalComponent())
        return false;

    for (auto& entry : lastFocused)
    {
        auto* target = entry.getComponent();

        if (target != nullptr && target->isShowing() && target->getWantsKeyboardFocus()
            && findPaneOf (target) == getLastFocusedPane())
        {
            target->grabKeyboardFocus();
            return target->hasKeyboardFocus (false);
        }
    }

    return false;
}

bool MainWindowImpl::FocusReturningKeys::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Without a window manager nothing gives the window its focus back after a menu or another
    // window closed, and a late focus return whose component is gone leaves it on the window
    // itself; the keys still arrive here.
    const auto* focused = juce::Component::getCurrentlyFocusedComponent();

    if ((focused != nullptr && focused != &window) || ! window.returnFocusToLastPane())
        return false;

    auto* peer = window.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}

//==============================================================================
juce::ApplicationCommandTarget* MainWindowImpl::getNextCommandTarget()
{
    return juce::JUCEApplication::getInstance();
}

void MainWindowImpl::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    AppCommands::getAllCommands (commands);
}

AppCommandRouting MainWindowImpl::getRouting() const
{
    if (mainPane == nullptr)
        return {};

    return { &mainPane->getFolderTreePane(), &mainPane->getFileListPane(), &mainPane->getPlayerPane(),
             this, getLastFocusedPane() };
}

void MainWindowImpl::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (! AppCommands::fillCommandInfo (commandID, result))
        return;

    getRouting().updateCommandInfo (juce::Component::getCurrentlyFocusedComponent(), commandID, result);
}

bool MainWindowImpl::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case AppCommandIDs::setup:        openSetupWindow (false); return true;
        case AppCommandIDs::setupLibrary: openSetupWindow (true); return true;
        case AppCommandIDs::about:        showAbout(); return true;
        case AppCommandIDs::manual:       openProductManual (*launcher); return true;
        case AppCommandIDs::exit:         requestQuit(); return true;
        case AppCommandIDs::showMenu:     showMenuPopup (info); return true;
        case AppCommandIDs::refresh:      refresh(); return true;
        default: break;
    }

    if (mainPane == nullptr)
        return false;

    return getRouting().perform (juce::Component::getCurrentlyFocusedComponent(), info);
}

void MainWindowImpl::openSetupWindow (bool onLibraryTab)
{
    if (setupWindow == nullptr)
        setupWindow = new AppSetupWindow (getName() + " - Setup", context, libraryRepository, fileListModel);

    if (onLibraryTab)
        setupWindow->selectTab (0);

    setupWindow->toFront (true);
}

void MainWindowImpl::showAbout()
{
    if (aboutDialog != nullptr)
        aboutDialog->close();

    aboutDialog = AboutDialog::showAsync (this);
}

void MainWindowImpl::showMenuPopup (const InvocationInfo& info)
{
    juce::PopupMenu menu;
    const auto names = getMenuBarNames();

    for (int i = 0; i < names.size(); ++i)
        menu.addSubMenu (names[i], getMenuForIndex (i, names[i]));

    auto options = juce::PopupMenu::Options().withStandardItemHeight (32);

    if (info.originatingComponent != nullptr)
        options = options.withTargetComponent (info.originatingComponent);
    else
        options = options.withMousePosition();

    menu.showMenuAsync (options);
}

void MainWindowImpl::refresh()
{
    libraryRepository->refresh();
    fileListModel->refresh();
}

juce::StringArray MainWindowImpl::getMenuBarNames()
{
    return AppCommands::getMenuBarNames();
}

juce::PopupMenu MainWindowImpl::getMenuForIndex (int topLevelMenuIndex, const juce::String&)
{
    return AppCommands::createMenu (topLevelMenuIndex, context->commandManager);
}

void MainWindowImpl::menuItemSelected (int, int)
{
}
