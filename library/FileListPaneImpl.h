#pragma once

#include "app/ErrorBox.h"
#include "app/InlineRenameLabel.h"
#include "app/ProcessLauncher.h"
#include "app/QuestionBox.h"
#include "library/BatchRenamePane.h"
#include "library/FileListPane.h"
#include "library/FilterBarPane.h"
#include "library/OwnFileDrag.h"

#include <unordered_set>

class AppContext;
class FileListModel;
struct FileListRow;

/** The file list pane: the filter and rename bars above the table of the model's rows. It turns
    selections, double clicks and Return into requests to open a row's files, and offers the file
    commands in a context menu. */
class FileListPaneImpl : public FileListPane,
                         public juce::ChangeListener,
                         public juce::TableListBoxModel,
                         public juce::FileDragAndDropTarget,
                         private AppNotificationCenter::NotificationListener
{
public:
    FileListPaneImpl (AppContext* context, FileListModel* model);
    ~FileListPaneImpl() override;

    bool updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    /** The context menu of the file commands, at the mouse. */
    void showPopupMenu();

    /** The row's member files in member order. */
    static juce::Array<juce::File> getRowFiles (const FileListRow& row);

    /** True when the row's first file is audio some format could read. */
    static bool isReadableAudio (const FileListRow& row);

    /** The text of a column's cell; empty for the waveform and for audio columns of unreadable rows. */
    static juce::String getCellText (const FileListRow& row, int columnId);

    //==============================================================================
    // File commands (cut, copy, paste, delete, rename, copy path, reveal) and their helpers.

    /** Opens the inline name editor over the row's Name cell (the row must be on screen). When the
        editor closes with another name, the completion gets the index of the row that holds exactly
        the files the row held when it opened; when no row does (a file joined or left it, or it is
        gone), nothing is renamed and the error box says so. */
    void showRenameEditor (int row, std::function<void (int row, const juce::String& text)> completion);

    /** The refusal of an inline rename whose row changed while its name was edited. */
    static constexpr const char* rowChangedWhileRenamingMessage
        = "The files of this row changed while its name was edited; nothing was renamed.";

    /** Renames the row's files so that its name without extension becomes the text. */
    void commitInlineRename (int row, const juce::String& text);

    /** The index of the row whose files are exactly these paths, in member order; -1 when none is. */
    int findRowHolding (const juce::StringArray& memberPaths) const;

    /** The open inline name editor, or null. */
    InlineRenameLabel* getRenameEditor() const noexcept { return renameEditor.getComponent(); }

    void setErrorBox (ErrorBox box) { errorBox = errorBoxOrDefault (std::move (box)); }
    void setQuestionBox (QuestionBox box) { questionBox = box ? std::move (box) : QuestionBox (showQuestionBox); }
    void setLauncher (ProcessLauncher& launcherToUse) { launcher = &launcherToUse; }

    /** Starts the operating system's drag of the given URIs with the table as its source; returns
        false when no drag started. Tests put their own in place. */
    std::function<bool (const juce::StringArray& uris, std::function<void()> finished)> startExternalDrag;

    bool isDraggingFilesOut() const noexcept { return filesDrag.isRunning(); }

    // juce::FileDragAndDropTarget
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    //==============================================================================
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int rowNumber, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int rowNumber, int columnId, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int rowNumber, int columnId, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void cellDoubleClicked (int rowNumber, int columnId, const juce::MouseEvent&) override;
    void backgroundClicked (const juce::MouseEvent&) override;
    void sortOrderChanged (int newSortColumnId, bool isForwards) override;
    int getColumnAutoSizeWidth (int columnId) override;
    juce::String getCellTooltip (int rowNumber, int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe) override;

    /** The table: keys with modifiers, Delete and Backspace are left to the key mappings. */
    class FLPTableListBox : public juce::TableListBox
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
    };

    /** Gives the row area right of the last column, where the table reports no cell click, the
        context menu; it listens to the mouse-ups of the table and all its parts. */
    class TableMarginClickHook : public juce::MouseListener
    {
    public:
        explicit TableMarginClickHook (FLPTableListBox* table);
        ~TableMarginClickHook() override;

        void mouseUp (const juce::MouseEvent&) override;

    private:
        FLPTableListBox* const table;
    };

    FLPTableListBox& getTable() noexcept { return table; }
    FilterBarPane& getFilterBar() noexcept { return filterBar; }
    BatchRenamePane& getRenameBar() noexcept { return renameBar; }
    juce::Label& getEmptyHint() noexcept { return emptyHint; }
    const juce::Font& getListFont() const noexcept { return listFont; }

    /** Called in place of showing the context menu (tests count the menus). */
    std::function<void()> onPopupMenu;

    /** Brings the table up to the model's rows and selects again the rows of the files selected
        before; files no longer listed drop out. Runs on every change of the rows and before each
        command, so commands act on the rows highlighted. */
    void followRows();

private:
    void selectionChanged (bool chosenByUser);
    juce::StringArray pathsOfRows (const juce::SparseSet<int>& rows) const;
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves) override;
    void chooseFiles (int rowNumber, bool play);
    bool isCut (const FileListRow& row) const;
    void updateCutPaths();

    /** Shown over an empty list: where to add a folder, or why the folder's files are not listed. */
    void updateEmptyHint();
    static constexpr const char* addFolderHint = "Please add target folder first in the Library page in the Setup Window.";
    void toggleBar (juce::Component& bar, const juce::String& key);
    juce::Array<juce::File> getFilesOfRows (const juce::SparseSet<int>& rows) const;

    void putOnClipboard (bool cut);
    void askAndDelete();
    void startRename();
    void copyPathsToSystemClipboard();
    void revealFirstSelected();

    AppContext* const ctx;
    FileListModel* const model;
    juce::Font listFont;
    FilterBarPane filterBar;
    BatchRenamePane renameBar;
    FLPTableListBox table;
    juce::Component::SafePointer<InlineRenameLabel> renameEditor;
    ErrorBox errorBox = showErrorBox;
    QuestionBox questionBox = showQuestionBox;
    ProcessLauncher* launcher = &ProcessLauncher::getSystemLauncher();
    OwnFileDrag filesDrag;
    juce::Time refusedDragPress;   // the press whose drag was refused: said once, not at every move
    TableMarginClickHook marginClickHook { &table };
    juce::Label emptyHint;

    // The selection as files: every member file of each selected row. Row indices name other files
    // as soon as rows arrive, leave, move or regroup.
    juce::StringArray selectedPaths;
    bool followingRows = false;
    int shownRows = 0;   // the row count of the table's last update

    // Paths of the files on the clipboard after a cut, rebuilt on its change message: cells ask
    // for every row they paint.
    std::unordered_set<juce::String> cutPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListPaneImpl)
};
