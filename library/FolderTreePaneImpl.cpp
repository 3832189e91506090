#include "library/FolderTreePaneImpl.h"
#include "app/AppCommands.h"

FolderTreePaneImpl::FolderTreePaneImpl (AppContext* contextToUse, LibraryRepository* repository, bool showMenuButton)
    : context (contextToUse),
      libraryRepository (repository),
      menuHeader (contextToUse, showMenuButton)
{
    setOpaque (true);
    addAndMakeVisible (logoHeader);
    addAndMakeVisible (menuHeader);
    logoHeader.lookAndFeelChanged();
}

FolderTreePaneImpl::~FolderTreePaneImpl() = default;

int FolderTreePaneImpl::getLogoWidth() const
{
    return logoHeader.getLogoWidth();
}

void FolderTreePaneImpl::openSelected()
{
    // No tree yet, so nothing is selected.
    if (onFolderSelected)
        onFolderSelected (juce::File());
}

bool FolderTreePaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id < AppCommandIDs::cut || id > AppCommandIDs::reveal)
        return false;

    info.setActive (false);
    return true;
}

bool FolderTreePaneImpl::perform (const juce::ApplicationCommandTarget::InvocationInfo&)
{
    return false;
}

void FolderTreePaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void FolderTreePaneImpl::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const int logoH = juce::jmin (h, 32);
    const int menuH = juce::jmin (h - logoH, 32);
    logoHeader.setBounds (0, 0, w, logoH);
    menuHeader.setBounds (0, logoH, w, menuH);
}
