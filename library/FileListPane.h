#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The table of the listed folder's recordings, with the file commands. */
class FileListPane : public juce::Component
{
public:
    ~FileListPane() override = default;

    /** Refines the flags of the commands this pane answers; false for any other id. */
    virtual bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) = 0;

    /** Performs a command this pane answers; false for any other id. */
    virtual bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) = 0;

    /** Told the files of a row to open, and whether to play them; empty until the owner sets it. */
    std::function<void (const juce::Array<juce::File>& files, bool play)> onFilesChosen;
};
