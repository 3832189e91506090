#pragma once

#include "app/AboutDialog.h"
#include "app/AppCommandRouting.h"
#include "app/AppSetupWindow.h"
#include "app/CommandKeyListener.h"
#include "app/MainPane.h"
#include "app/MainWindow.h"
#include "app/QueuedXEventDispatcher.h"

#include <functional>
#include <memory>

class AppContext;
class FileListModel;
class LibraryRepository;
class ProcessLauncher;
class WaveCutListDocument;
class WaveCutListPlayer;

/** The main window: menu bar, application commands and the main pane. It is the command manager's
    first target, performs the frame commands (1 to 7) and hands every other command to the panes.

    It remembers the component of the three panes that last held the keyboard focus: commands go to
    that pane while no component holds the focus (after a menu, a dialog or another window closed),
    and the focus returns to it when the window is active again or, without a window manager, when
    a key arrives while nothing (or the window itself) holds the focus. When that component is gone
    (the editor of a field that closed meanwhile), its nearest parent in the pane that takes the
    focus gets it.

    A press in a pane makes that pane the one the user works in: when the window lacked the system's
    keyboard focus at the press (after a menu, a box or another window; always so without a window
    manager), the framework's late focus return would put the focus back on the component that held
    it before; the window gives it back to the pressed one. */
class MainWindowImpl : public MainWindow,
                       public juce::MenuBarModel,
                       public juce::ApplicationCommandTarget,
                       private juce::FocusChangeListener
{
public:
    MainWindowImpl (const juce::String& title, AppContext* context, LibraryRepository* libraryRepository,
                    FileListModel* fileListModel, WaveCutListDocument* document, WaveCutListPlayer* player);
    ~MainWindowImpl() override;

    void closeWindow() override;
    void closeButtonPressed() override;
    void lookAndFeelChanged() override;
    void activeWindowStatusChanged() override;

    /** The quit request of the close button and "Exit": does nothing while a modal component blocks
        the window (a running job or a question), else calls quitRequested. */
    void requestQuit();

    /** What a quit request does; the application's systemRequestedQuit unless replaced (tests). */
    std::function<void()> quitRequested;

    /** Where "Manual..." starts the browser; the system's unless replaced (tests). */
    ProcessLauncher* launcher;

    MainPane& getMainPane() noexcept { return *mainPane; }
    AppSetupWindow* getSetupWindow() const noexcept { return setupWindow.getComponent(); }
    AboutDialog* getAboutDialog() const noexcept { return aboutDialog.getComponent(); }

    //==============================================================================
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int topLevelMenuIndex, const juce::String& menuName) override;
    void menuItemSelected (int menuItemID, int topLevelMenuIndex) override;

private:
    void openSetupWindow (bool onLibraryTab);
    void showAbout();
    void showMenuPopup (const InvocationInfo& info);
    void refresh();
    AppCommandRouting getRouting() const;
    const juce::Component* findPaneOf (const juce::Component* component) const;
    void globalFocusChanged (juce::Component* focusedComponent) override;
    const juce::Component* getLastFocusedPane() const;
    bool returnFocusToLastPane();
    void pressed (const juce::MouseEvent& e);

    /** Runs before the command keys: a key that arrives while nothing holds the focus first gives
        the focus back to the last focused pane and goes there. */
    struct FocusReturningKeys : juce::KeyListener
    {
        explicit FocusReturningKeys (MainWindowImpl& w) : window (w) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        MainWindowImpl& window;
    };

    /** Every press in the window: the window notes the presses in its panes. */
    struct PressListener : juce::MouseListener
    {
        explicit PressListener (MainWindowImpl& w) : window (w) {}
        void mouseDown (const juce::MouseEvent& e) override { window.pressed (e); }
        MainWindowImpl& window;
    };

    AppContext* const context;
    LibraryRepository* const libraryRepository;
    FileListModel* const fileListModel;
    WaveCutListPlayer* const player;
    std::unique_ptr<MainPane> mainPane;
    juce::Component::SafePointer<AppSetupWindow> setupWindow;
    juce::Component::SafePointer<AboutDialog> aboutDialog;
    /** The component that last held the focus in one of the panes, then its parents up to the pane. */
    juce::Array<juce::Component::SafePointer<juce::Component>> lastFocused;
    CommandKeyListener commandKeys;
    FocusReturningKeys focusReturningKeys { *this };
    PressListener pressListener { *this };
    QueuedXEventDispatcher queuedXEvents;
    /** The focus is outside the window's panes (a menu, a box or another window holds it, or none). */
    bool focusIsElsewhere = false;
    /** After a press while the focus was elsewhere: the component the press gave the focus to, and
        the one the framework's late focus return will hand it to instead. */
    juce::Component::SafePointer<juce::Component> pressedFocus, staleFocus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindowImpl)
};
