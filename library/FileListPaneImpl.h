#pragma once

#include "library/BatchRenamePane.h"
#include "library/FileListPane.h"
#include "library/FilterBarPane.h"

#include <unordered_set>

class AppContext;
class FileListModel;
struct FileListRow;

/** The file list pane: the filter and rename bars above the table of the model's rows. It turns
    selections, double clicks and Return into requests to open a row's files, and offers the file
    commands in a context menu. */
class FileListPaneImpl : public FileListPane,
                         public juce::ChangeListener,
                         public juce::TableListBoxModel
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

    /** The table: keys with modifiers, Delete and Backspace are left to the key mappings. */
    class FLPTableListBox : public juce::TableListBox
    {
    public:
        bool keyPressed (const juce::KeyPress& key) override;
    };

    /** Gives the row area right of the last column, where the table reports no cell click, the
        context menu; it listens to every mouse-up of the application. */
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

private:
    void chooseFiles (int rowNumber, bool play);
    bool isCut (const FileListRow& row) const;
    void updateCutPaths();
    void toggleBar (juce::Component& bar, const juce::String& key);

    AppContext* const ctx;
    FileListModel* const model;
    juce::Font listFont;
    FilterBarPane filterBar;
    BatchRenamePane renameBar;
    FLPTableListBox table;
    std::unique_ptr<juce::Label> renameEditor;
    TableMarginClickHook marginClickHook { &table };
    juce::Label emptyHint;

    // Paths of the files on the clipboard after a cut, rebuilt on its change message: cells ask
    // for every row they paint.
    std::unordered_set<juce::String> cutPaths;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListPaneImpl)
};
