#pragma once

#include "app/CommandKeyListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AppContext;
class FileListModel;
class LibraryRepository;

/** The settings window: four tabs ("Library", "Keymap", "Device", "Misc."). It shows itself and
    deletes itself when its close button is pressed; owners track it with a safe pointer. */
class AppSetupWindow : public juce::DocumentWindow
{
public:
    AppSetupWindow (const juce::String& title, AppContext* context,
                    LibraryRepository* libraryRepository, FileListModel* fileListModel);
    ~AppSetupWindow() override;

    /** Shows the tab of that index with a change message. */
    void selectTab (int index);

    /** The index of the tab shown, -1 for none. */
    int getCurrentTabIndex() const;

    void lookAndFeelChanged() override;
    void closeButtonPressed() override;

private:
    AppContext* const context;
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtTop };
    CommandKeyListener commandKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSetupWindow)
};
