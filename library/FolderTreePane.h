#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The left pane of the main window: the library's folders as a tree, with the folder commands. */
class FolderTreePane : public juce::Component
{
public:
    ~FolderTreePane() override = default;

    /** Told the selected folder, or an empty file when none is selected; set by the owner. */
    std::function<void (const juce::File& folder)> onFolderSelected;

    /** The logo header's logo width; the owner keeps the pane at least this wide. */
    virtual int getLogoWidth() const = 0;

    /** Calls onFolderSelected (when set) with the selected folder, empty when none is selected. */
    virtual void openSelected() = 0;

    /** Refines the flags of the commands this pane answers; false for any other id. */
    virtual bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) = 0;

    /** Performs a command this pane answers; false for any other id. */
    virtual bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) = 0;
};
