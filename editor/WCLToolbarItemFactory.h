#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Makes the wave editor's toolbar buttons. Every item id is the id of the application command the
    button triggers, so its enabled state, its tick (its "on" icon) and its tooltip come from the
    command manager. The icons are drawn in the look and feel's button text colour.

    Kind 0 fills the transport, select-mode, save and undo toolbar, kind 1 the clipboard toolbar and
    kind 2 the edits and mixer toolbar. A short-lived value: one per toolbar rebuild. */
class WCLToolbarItemFactory : public juce::ToolbarItemFactory
{
public:
    WCLToolbarItemFactory (juce::LookAndFeel& lookAndFeel, juce::ApplicationCommandManager* commandManager, int kind);
    ~WCLToolbarItemFactory() override;

    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;
    /** A button for a command of the item table; null for any other id. */
    juce::ToolbarItemComponent* createItem (int itemId) override;

private:
    juce::LookAndFeel& lookAndFeel;
    juce::ApplicationCommandManager* commandManager;
    int kind;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WCLToolbarItemFactory)
};
