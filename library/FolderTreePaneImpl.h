#pragma once

#include "app/ErrorBox.h"
#include "app/LogoHeaderPane.h"
#include "app/QuestionBox.h"
#include "app/MenuHeaderPane.h"
#include "library/FolderTreePane.h"
#include "library/FolderTreeView.h"
#include "library/OwnFileDrag.h"

class AppContext;
class LibraryRepository;
class ProcessLauncher;

/** The folder tree pane: the logo and menu headers above the library's folder tree. It keeps the
    tree in step with the library, reports the selected folder, runs the folder commands 8 to 15 for
    the folder whose context menu is open (else the selected one), copies what is dropped on a
    folder and keeps the tree's openness, selection and scroll position in "FolderTreePaneState". */
class FolderTreePaneImpl : public FolderTreePane,
                           public juce::ChangeBroadcaster,
                           public juce::ChangeListener
{
public:
    /** showMenuButton is passed on to the menu header. */
    FolderTreePaneImpl (AppContext* context, LibraryRepository* libraryRepository, bool showMenuButton);
    ~FolderTreePaneImpl() override;

    int getLogoWidth() const override;
    void openSelected() override;
    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    /** Builds the items again from the library, keeping openness, selection and the menu's folder;
        the restored selection is reported again. */
    void rebuildTree();

    /** The item of the folder at or below start, or null; opens nothing. Paths compare exactly. */
    static FolderTreeViewItem* findItemForPath (juce::TreeViewItem* start, const juce::File& folder);

    /** The context menu of the folder commands for the item (null: for no folder). */
    void showItemMenu (FolderTreeViewItem* item);

    /** Renames the folder to the text, as the name editor reports it. */
    void renameFolderItem (const juce::File& folder, const juce::String& text);

    /** Copies files and folders dropped from other programs into the item's folder. The tree's own
        drag let go over the dragged folder, inside it or over its parent copies nothing. */
    void filesDroppedOnItem (FolderTreeViewItem* item, const juce::StringArray& paths);

    /** Starts a drag of the item's folder to other programs (copy only), unless one is running. */
    void startExternalDrag (FolderTreeViewItem* item);

    bool isDraggingFolderOut() const noexcept { return folderDrag.isRunning(); }

    /** Starts the operating system's drag of the URIs from the source component; false when no drag
        started. Tests put their own in place. */
    std::function<bool (const juce::StringArray& uris, juce::Component* source, std::function<void()> finished)> externalDragStarter;

    FolderTreeView& getTreeView() noexcept { return tree; }
    juce::Label& getHint() noexcept { return hint; }

    /** Where the error sentences go (tests collect them); empty restores the program's box. */
    void setErrorBox (ErrorBox box) { errorBox = errorBoxOrDefault (std::move (box)); }

    /** Where "Confirm" questions go (tests answer them); empty restores the program's box. */
    void setQuestionBox (QuestionBox box) { questionBox = box ? std::move (box) : QuestionBox (showQuestionBox); }

    /** The launcher that starts the file manager for "Reveal the location". */
    void setProcessLauncher (ProcessLauncher& launcherToUse) { launcher = &launcherToUse; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void folderSelectionChanged (FolderTreeViewItem* item);
    bool isRootPath (const juce::String& path) const;
    void putOnClipboard (const juce::String& path, bool cut);
    void paste (const juce::String& destination);
    void askAndDelete (const juce::String& path);
    void createSubfolder (FolderTreeViewItem& target);
    void renameWhenShown (const juce::File& folder, int attemptsLeft);

    AppContext* const context;
    LibraryRepository* const libraryRepository;
    LogoHeaderPane logoHeader;
    MenuHeaderPane menuHeader;
    FolderTreeView tree;
    juce::Label hint;
    OwnFileDrag folderDrag;
    juce::Time refusedDragPress;   // the press whose drag was refused: said once, not at every move
    ErrorBox errorBox = showErrorBox;
    QuestionBox questionBox = showQuestionBox;
    ProcessLauncher* launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FolderTreePaneImpl)
};
