/*
 * Builds the main window's panes and joins them: a folder chosen in the tree goes to the file list
 * model, and files chosen in the list go to the player. The tree fills the split's left side; the
 * dock on the right holds the file list, with the player pane as its drawer.
 */
#include "app/MainPane.h"
#include "app/AppContext.h"
#include "editor/WaveCutListPlayer.h"
#include "library/FileListModel.h"

MainPane::MainPane (AppContext* contextToUse, LibraryRepository* libraryRepository, FileListModel* model,
                    WaveCutListDocument* document, WaveCutListPlayer* playerToUse, bool showMenuButton)
    : context (contextToUse), fileListModel (model), player (playerToUse)
{
    setOpaque (true);

    folderTreePane = std::make_unique<FolderTreePaneImpl> (context, libraryRepository, showMenuButton);
    folderTreePane->onFolderSelected = [this] (const juce::File& folder) { showFolderInFileList (folder); };

    fileListPane = std::make_unique<FileListPaneImpl> (context, fileListModel);
    fileListPane->onFilesChosen = [this] (const juce::Array<juce::File>& files, bool play) { openFilesInPlayer (files, play); };

    // The folder selected when the program last ran is listed again.
    if (fileListModel->getFolder() == juce::File())
        folderTreePane->openSelected();

    playerPane = std::make_unique<WaveCutListPlayerPaneImpl> (context, document, player);

    // The tree's minimum size is at least the logo's width, so a logo 260 wide gives a minimum of
    // 260, not 200.
    layout.setItemLayout (0, juce::jmax (200, folderTreePane->getLogoWidth()), -1.0, 200);
    // Item 2 may grow to the whole width (-1.0) and prefers 1080 less the bar's width.
    layout.setItemLayout (2, 4, -1.0, 1080 - barWidth);

    setLeftComponent (folderTreePane.get());
    setRightComponent (&drawerDock);

    setSize (1280, 960);

    drawerDock.setDrawerDepth (200);
    drawerDock.setDockSide (2);
    drawerDock.setOpen (true);

    drawerDock.setMainComponent (fileListPane.get());
    drawerDock.setDrawerComponent (playerPane.get());
}

MainPane::~MainPane()
{
    // Clamped to zero or more, because MainWindowImpl reapplies a stored depth only when it is at
    // least 0.
    context->settings.setValue ("FolderTreePaneDepth", juce::jmax (0, layout.getItemCurrentAbsoluteSize (0)));
    context->settings.setValue ("AudioPlayerDrawerDepth", drawerDock.getDrawerDepth());

    // The dock lets go of the panes before they go.
    drawerDock.setMainComponent (nullptr);
    // The panes are owned by unique_ptr members, so the dock and split give up their pointers
    // before those members destroy the panes.
    drawerDock.setDrawerComponent (nullptr);
    setLeftComponent (nullptr);
    setRightComponent (nullptr);
}

void MainPane::showFolderInFileList (const juce::File& folder)
{
    fileListModel->setFolder (folder);
}

void MainPane::openFilesInPlayer (const juce::Array<juce::File>& files, bool play)
{
    player->loadFiles (files, play);
}

void MainPane::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

void MainPane::lookAndFeelChanged()
{
    repaint();
}
