#pragma once

#include "app/DrawerDockLayoutComponent.h"
#include "app/HorizontalSplitLayoutComponent.h"
#include "editor/WaveCutListPlayerPaneImpl.h"
#include "library/FileListPaneImpl.h"
#include "library/FolderTreePaneImpl.h"

#include <memory>

class AppContext;
class FileListModel;
class LibraryRepository;
class WaveCutListDocument;
class WaveCutListPlayer;

/** The main window's content: the folder tree on the left; on the right the file list with the
    player pane in a drawer docked on top. It lists the folder chosen in the tree and opens the
    files chosen in the list in the player. */
class MainPane : public HorizontalSplitLayoutComponent
{
public:
    MainPane (AppContext* context, LibraryRepository* libraryRepository, FileListModel* fileListModel,
              WaveCutListDocument* document, WaveCutListPlayer* player, bool showMenuButton);
    ~MainPane() override;

    FolderTreePane& getFolderTreePane() noexcept { return *folderTreePane; }
    FileListPane& getFileListPane() noexcept { return *fileListPane; }
    WaveCutListPlayerPane& getPlayerPane() noexcept { return *playerPane; }
    DrawerDockLayoutComponent& getDrawerDock() noexcept { return drawerDock; }

    /** Lists the folder in the file list. */
    void showFolderInFileList (const juce::File& folder);

    /** Hands the files to the player, to play them or only to load them. */
    void openFilesInPlayer (const juce::Array<juce::File>& files, bool play);

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    AppContext* const context;
    FileListModel* const fileListModel;
    WaveCutListPlayer* const player;
    std::unique_ptr<FolderTreePaneImpl> folderTreePane;
    std::unique_ptr<FileListPaneImpl> fileListPane;
    std::unique_ptr<WaveCutListPlayerPaneImpl> playerPane;
    DrawerDockLayoutComponent drawerDock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainPane)
};
