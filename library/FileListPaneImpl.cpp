#include "library/FileListPaneImpl.h"
#include "app/AppCommands.h"

FileListPaneImpl::FileListPaneImpl (AppContext* context, FileListModel* fileListModel)
    : ctx (context), model (fileListModel)
{
    setOpaque (true);
}

FileListPaneImpl::~FileListPaneImpl() = default;

bool FileListPaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    const bool answers = (id >= AppCommandIDs::cut && id <= AppCommandIDs::rename)
                      || (id >= AppCommandIDs::copyPath && id <= AppCommandIDs::showRenameBar);

    if (! answers)
        return false;

    info.setActive (false);
    return true;
}

bool FileListPaneImpl::perform (const juce::ApplicationCommandTarget::InvocationInfo&)
{
    return false;
}

void FileListPaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}
