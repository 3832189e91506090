#pragma once

#include "library/FileListPane.h"

class AppContext;
class FileListModel;

/** The file list pane: the filter and rename bars above the table of the model's rows. */
class FileListPaneImpl : public FileListPane
{
public:
    FileListPaneImpl (AppContext* context, FileListModel* model);
    ~FileListPaneImpl() override;

    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    void paint (juce::Graphics& g) override;

private:
    AppContext* const ctx;
    FileListModel* const model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListPaneImpl)
};
