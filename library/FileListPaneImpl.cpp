/*
 * Shows the model's rows in a table and carries out the file commands on them: cut, copy, paste,
 * delete, inline rename, reveal, path copy, drag out and drop in. The model's change broadcasts
 * reach changeListenerCallback, which calls followRows. followRows rebuilds the table and
 * re-derives the highlighted rows from selectedPaths, the member paths the user chose, since row
 * indexes shift as files are read and regrouped. A rename runs startRename, then showRenameEditor,
 * then an asynchronous completion that finds the row again by its member paths, then
 * commitInlineRename, which asks the model to prepare and commit. The clipboard's cut marker fills
 * cutPaths, which dims rows, and the header's layout and the bars' visibility persist through the
 * settings.
 */
#include "library/FileListPaneImpl.h"
#include "app/DiskName.h"
#include "app/AppCommands.h"
#include "app/AppContext.h"
#include "app/FileManagerReveal.h"
#include "app/PathAfterMoves.h"
#include "app/SafeFileOperations.h"
#include "app/SystemClipboardPaths.h"
#include "app/TextHelpers.h"
#include "library/FileListBar.h"
#include "library/FileListModel.h"
#include "library/FileTransfer.h"
#include "library/ThumbnailComponent.h"

#include <algorithm>

namespace
{
// One table column: paintCell uses alignRight, and getColumnAutoSizeWidth uses sampleText or else
// fixedWidth.
struct Column
{
    int id;
    const char* title;
    int flags;
    const char* sampleText;   // the automatic width measures it; null for a fixed width
    int fixedWidth;
    bool alignRight;
};

enum : int
{
    // Sums of the header's column property bits: 31 is 1+2+4+8+16, 63 adds 32 for sorted forwards,
    // and 15 leaves out 16 (sortable).
    sortableFlags = 31,   // visible, resizable, draggable, on the column menu, sortable
    sortedFlags = 63,     // those, sorted forwards
    waveformFlags = 15    // not sortable
};

// The ids here are the ones getCellText switches on and waveformColumn names. Name starts sorted
// forwards, and a saved header state replaces this order and these widths.
const Column columns[] {
    { 1, "Name", sortedFlags, nullptr, 200, false },
    { 2, "Waveform", waveformFlags, nullptr, 160, false },
    { 3, "Duration", sortableFlags, "00:00:00.000", 0, true },
    { 4, "Sample Rate", sortableFlags, "00.0 kHz", 0, true },
    { 5, "Sample Type", sortableFlags, "Float00", 0, true },
    { 6, "Channels", sortableFlags, "00", 0, true },
    { 7, "Comment", sortableFlags, nullptr, 200, false },
    { 8, "Date Created", sortableFlags, "0000-00-00 00:00:00", 0, false },
    { 9, "Date Modified", sortableFlags, "0000-00-00 00:00:00", 0, false },
    { 10, "Size", sortableFlags, "0.00 MB", 0, true },
};

// Linear search; null for an id not in the table, which both callers check.
const Column* findColumn (int id)
{
    for (auto& c : columns)
        if (c.id == id)
            return &c;

    return nullptr;
}

// This column is drawn by a ThumbnailComponent from refreshComponentForCell, so paintCell draws no
// text in it.
constexpr int waveformColumn = 2;
// The Name text of a row with two or more files is blended halfway toward this colour.
const juce::Colour setNameTint (0xff008000);
const char* const showFilterBarKey = "FileListShowFilterBar";
const char* const showRenameBarKey = "FileListShowRenameBar";
// The header state is written by the destructor and read back by the constructor.
const char* const columnStateKey = "FileListColumnState";

// Turns milliseconds since the epoch into the date form whose width the date columns' sample text
// measures.
juce::String formatDate (juce::int64 millis)
{
    return juce::Time (millis).formatted ("%Y-%m-%d %H:%M:%S");
}
} // namespace

//==============================================================================
FileListPaneImpl::FileListPaneImpl (AppContext* context, FileListModel* fileListModel)
    : ctx (context), model (fileListModel),
      listFont (FileListBar::pointFont (1.0f)),   // the automatic widths measure with it before the look and feel runs
      filterBar (context, fileListModel),
      renameBar (context, fileListModel)
{
    // Every method dereferences both without checking.
    jassert (ctx != nullptr && model != nullptr);

    // paint fills the whole area, so nothing behind the pane needs drawing.
    setOpaque (true);

    // The bars start hidden as children and take their visibility from the settings, shown by
    // default.
    addChildComponent (filterBar);
    filterBar.setVisible (ctx->settings.getBoolValue (showFilterBarKey, true));
    addChildComponent (renameBar);
    renameBar.setVisible (ctx->settings.getBoolValue (showRenameBarKey, true));
    addAndMakeVisible (table);

    auto& header = table.getHeader();

    // Width 64, minimum 30, no maximum; these widths are replaced at once by the restored state or
    // by the automatic sizing.
    for (auto& c : columns)
        header.addColumn (c.title, c.id, 64, 30, -1, c.flags);

    table.setMultipleSelectionEnabled (true);

    // The sort arrow starts out matching the model's order.
    const auto order = model->getSortOrder();
    header.setSortColumnId (order.columnId, order.forwards);

    // Set before autoSizeAllColumns, which asks this model for each column's automatic width.
    table.setModel (this);

    const auto columnState = ctx->settings.getValue (columnStateKey);

    // A saved state restores the column order, widths, visibility and sort; with none, each column
    // is sized from its sample text or its fixed width.
    if (columnState.isNotEmpty())
        header.restoreFromString (columnState);
    else
        table.autoSizeAllColumns();

    // The hint overlays the table and lets clicks through to it; updateEmptyHint decides when it
    // shows.
    addChildComponent (emptyHint);
    emptyHint.setInterceptsMouseClicks (false, false);
    emptyHint.setJustificationType (juce::Justification::centred);
    emptyHint.setText (addFolderHint, juce::dontSendNotification);

    // Sets listFont and the hint colour once, before any look-and-feel change arrives.
    lookAndFeelChanged();

    model->addChangeListener (this);
    ctx->clipboard.addChangeListener (this);
    ctx->notificationCenter.addListener (this);
    // Picks up a cut that is already on the clipboard, since no change broadcast comes for it.
    updateCutPaths();

    // followRows runs first, so the rename bar gets rows that match the model's current list.
    renameBar.getHighlightedRows = [this]
    {
        followRows();
        return table.getSelectedRows();
    };

    // filesDrag calls this to start the system drag of the row files; the table is the source
    // component and files are not moved.
    startExternalDrag = [this] (const juce::StringArray& uris, std::function<void()> finished)
    {
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (uris, false, &table, std::move (finished));
    };
}

// The editor goes first, since its callbacks refer to this pane. Listeners go next, then the
// header layout is saved. The model is detached last, so the table stops calling back into a pane
// being destroyed.
FileListPaneImpl::~FileListPaneImpl()
{
    if (renameEditor != nullptr)
        renameEditor->dismiss();

    ctx->notificationCenter.removeListener (this);
    ctx->clipboard.removeChangeListener (this);
    model->removeChangeListener (this);
    ctx->settings.setValue (columnStateKey, table.getHeader().toString());
    table.setModel (nullptr);
}

//==============================================================================
juce::Array<juce::File> FileListPaneImpl::getRowFiles (const FileListRow& row)
{
    // Every member of the row in the row's order: one file, or all files of a multi-mono set.
    juce::Array<juce::File> files;

    for (auto* item : row.files)
        files.add (item->path);

    return files;
}

// Judged by the first member alone: a positive sample rate and channel count mean its information
// was read as audio.
bool FileListPaneImpl::isReadableAudio (const FileListRow& row)
{
    return row.first().sampleRate > 0 && row.first().numChannels > 0;
}

// Audio-only columns stay blank for unreadable rows, while dates and size always show. For
// example, 44100 Hz becomes "44.1 kHz" and 48000 becomes "48 kHz" through %g, and 24-bit integer
// data becomes "Int24". Channels and size are the whole row's totals.
juce::String FileListPaneImpl::getCellText (const FileListRow& row, int columnId)
{
    const auto& first = row.first();
    const auto audio = isReadableAudio (row);

    switch (columnId)
    {
        case 1:  return DiskName::shown (row.name);
        case 3:  return audio ? formatTime (first.lengthSeconds, true) : juce::String();
        case 4:  return audio ? juce::String::formatted ("%g", first.sampleRate / 1000.0) + " kHz" : juce::String();
        case 5:  return audio ? (first.usesFloatingPointData ? "Float" : "Int") + juce::String (first.bitsPerSample) : juce::String();
        case 6:  return audio ? juce::String (row.totalChannels) : juce::String();
        case 7:  return audio ? first.comment : juce::String();
        case 8:  return formatDate (first.created);
        case 9:  return formatDate (first.modified);
        case 10: return formatFileSize (row.totalSize);
        default: return {};
    }
}

//==============================================================================
bool FileListPaneImpl::updateCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    switch (id)
    {
        // These three commands are settled here whatever the selection. Playback needs exactly one
        // selected row, and that row must be readable.
        case AppCommandIDs::playback:
        {
            const auto* row = table.getNumSelectedRows() == 1 ? model->getItem (table.getSelectedRow (0)) : nullptr;
            info.setActive (row != nullptr && isReadableAudio (*row));
            info.setTicked (false);
            return true;
        }

        case AppCommandIDs::showFilterBar:
            info.setActive (true);
            info.setTicked (filterBar.isVisible());
            return true;

        case AppCommandIDs::showRenameBar:
            info.setActive (true);
            info.setTicked (renameBar.isVisible());
            return true;

        default:
            break;
    }

    // These commands depend on the selection count; an id in neither switch returns false so
    // another target can answer it.
    const auto selected = table.getNumSelectedRows();

    switch (id)
    {
        case AppCommandIDs::cut:
        case AppCommandIDs::copy:
        case AppCommandIDs::del:
        case AppCommandIDs::copyPath:
            info.setActive (selected > 0);
            break;

        case AppCommandIDs::paste:
            info.setActive (ctx->clipboard.hasFileList());
            break;

        case AppCommandIDs::rename:
        case AppCommandIDs::reveal:
            info.setActive (selected == 1);
            break;

        default:
            return false;
    }

    info.setTicked (false);
    return true;
}

bool FileListPaneImpl::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    // Brings the selection up to date with the model's rows before any command uses it.
    followRows();

    switch (info.commandID)
    {
        // Plays the first selected row; updateCommandInfo is what keeps this command active for
        // exactly one row.
        case AppCommandIDs::playback:
            if (table.getNumSelectedRows() > 0)
                chooseFiles (table.getSelectedRow (0), true);

            return true;

        case AppCommandIDs::cut:       putOnClipboard (true); return true;
        case AppCommandIDs::copy:      putOnClipboard (false); return true;
        case AppCommandIDs::del:       askAndDelete(); return true;
        case AppCommandIDs::rename:    startRename(); return true;
        case AppCommandIDs::copyPath:  copyPathsToSystemClipboard(); return true;
        case AppCommandIDs::reveal:    revealFirstSelected(); return true;

        case AppCommandIDs::paste:
            // Pastes into the listed folder.
            pasteFromClipboard (ctx->clipboard, ctx->notificationCenter, model->getFolder(), errorBox);
            return true;

        case AppCommandIDs::showFilterBar:
            toggleBar (filterBar, showFilterBarKey);
            return true;

        case AppCommandIDs::showRenameBar:
            toggleBar (renameBar, showRenameBarKey);
            return true;

        default:
            return false;
    }
}

// Stores the new visibility, gives the table the freed or taken space, and refreshes the menu
// ticks.
void FileListPaneImpl::toggleBar (juce::Component& bar, const juce::String& key)
{
    bar.setVisible (! bar.isVisible());
    ctx->settings.setValue (key, bar.isVisible());
    resized();
    ctx->commandManager.commandStatusChanged();
}

//==============================================================================
juce::Array<juce::File> FileListPaneImpl::getFilesOfRows (const juce::SparseSet<int>& rows) const
{
    // Walks the set range by range; indexes past the model's end give no row and are skipped, and
    // each row adds all its member files.
    juce::Array<juce::File> files;

    for (int r = 0; r < rows.getNumRanges(); ++r)
    {
        const auto range = rows.getRange (r);

        for (auto index = range.getStart(); index < range.getEnd(); ++index)
            if (const auto* row = model->getItem (index))
                files.addArray (getRowFiles (*row));
    }

    return files;
}

void FileListPaneImpl::putOnClipboard (bool cut)
{
    // Does nothing with no selection.
    if (table.getNumSelectedRows() == 0)
        return;

    const auto files = getFilesOfRows (table.getSelectedRows());
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    // Cleared first, so a cut marker from an earlier cut does not carry over to a copy. The
    // clipboard's change broadcast then refreshes cutPaths and the dimming.
    ctx->clipboard.clear();
    ctx->clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));

    if (cut)
        ctx->clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
}

void FileListPaneImpl::askAndDelete()
{
    const auto rows = table.getSelectedRows();
    // Counts selected rows, not files: two rows are "2 items" even when they hold four files.
    const auto numRows = rows.size();

    // The files are taken now: rows shift while the box is open, as files arrive and regroup.
    const auto files = getFilesOfRows (rows);

    // An empty selection, or rows that no longer exist, ask nothing.
    if (files.isEmpty())
        return;

    juce::String subject;

    // A single one-file row is named by its quoted path; a single set row gives its file count.
    if (numRows >= 2)
        subject = juce::String::formatted ("%d items", numRows);
    else if (const auto* row = model->getItem (rows[0]))
        subject = row->files.size() == 1 ? DiskName::shown (row->first().path.getFullPathName()).quoted()
                                         : juce::String::formatted ("%d items", row->files.size());

    // Answer 1 moves the files to the trash and answer 2 deletes them. Any other answer, or a pane
    // destroyed before the answer, does nothing.
    questionBox ("Confirm", "Delete selected files.\n" + subject + "\nAre you sure?",
                 { "Move to trashbin", "Delete", "Cancel" },
                 [safe = juce::Component::SafePointer<FileListPaneImpl> (this), files] (int answer)
                 {
                     if (safe == nullptr || (answer != 1 && answer != 2))
                         return;

                     // The deletion runs on the message thread while the box's callback waits, so
                     // the wait cursor covers it.
                     juce::MouseCursor::showWaitCursor();
                     juce::String error;
                     const auto allGone = safe->model->deleteFiles (files, answer == 1, &error);
                     juce::MouseCursor::hideWaitCursor();

                     // A file that stays where it was is never passed over in silence.
                     if (! allGone && safe != nullptr)
                         safe->errorBox (error);
                 });
}

// Only for exactly one selected row.
void FileListPaneImpl::startRename()
{
    if (table.getNumSelectedRows() != 1)
        return;

    const auto row = table.getSelectedRow (0);
    // Only rows on screen have row components, so the row and its Name column are scrolled into
    // view; without a row component, showRenameEditor does nothing.
    table.scrollToEnsureRowIsOnscreen (row);
    table.scrollToEnsureColumnIsOnscreen (1);
    showRenameEditor (row, [this] (int rowNow, const juce::String& text) { commitInlineRename (rowNow, text); });
}

void FileListPaneImpl::showRenameEditor (int rowNumber, std::function<void (int, const juce::String&)> completion)
{
    const auto* row = model->getItem (rowNumber);
    auto* rowComponent = table.getComponentForRowNumber (rowNumber);

    if (row == nullptr || rowComponent == nullptr)
        return;

    // Only one editor is open at a time.
    if (renameEditor != nullptr)
        renameEditor->dismiss();

    auto& header = table.getHeader();
    // The editor covers the Name column's span within the row component.
    const auto column = header.getColumnPosition (header.getIndexOfColumnId (1, true));
    const juce::Rectangle<int> area (column.getX(), 0, column.getWidth(), rowComponent->getHeight());

    // The row is found again by the files it held: its index may belong to another row by then,
    // and a file that joined it meanwhile was not the user's choice.
    juce::StringArray memberPaths;

    for (const auto& file : getRowFiles (*row))
        memberPaths.add (file.getFullPathName());

    // As the row shows it: the text the editor gives back unchanged (Escape) renames nothing.
    const auto stem = DiskName::shown (stripFileExtension (row->name));

    // The completion is deferred with callAsync, so it runs after the editor's own callback has
    // returned.
    renameEditor = InlineRenameLabel::show (*rowComponent, area, stem,
        [safe = juce::Component::SafePointer<FileListPaneImpl> (this), memberPaths, stem, completion] (const juce::String& text)
        {
            juce::MessageManager::callAsync ([safe, memberPaths, stem, completion, text]
            {
                // Nothing is renamed when the pane is gone, no completion was given, or the text
                // is unchanged.
                if (safe == nullptr || completion == nullptr || text == stem)
                    return;

                const auto found = safe->findRowHolding (memberPaths);

                // The row's members changed or the row disappeared, so the user is told instead of
                // a different row being renamed.
                if (found < 0)
                    return safe->errorBox (rowChangedWhileRenamingMessage);

                completion (found, text);
            });
        });
}

// Stops at the first row whose first member matches. It returns that row only when its members
// equal the given paths exactly and in order; a row {a.L, a.R, a.C} searched with {a.L, a.R} gives
// -1.
int FileListPaneImpl::findRowHolding (const juce::StringArray& memberPaths) const
{
    for (int i = 0; i < model->getNumItems(); ++i)
    {
        const auto* r = model->getItem (i);

        if (r == nullptr || r->first().path.getFullPathName() != memberPaths[0])
            continue;

        juce::StringArray held;

        for (auto* item : r->files)
            held.add (item->path.getFullPathName());

        return held == memberPaths ? i : -1;
    }

    return -1;
}

void FileListPaneImpl::commitInlineRename (int rowNumber, const juce::String& text)
{
    const auto* row = model->getItem (rowNumber);

    if (row == nullptr)
        return;

    // The stem is the row name without its extension; an unchanged stem renames nothing.
    const auto oldStem = stripFileExtension (row->name);

    if (text == oldStem)
        return;

    juce::SparseSet<int> rows;
    rows.addRange ({ rowNumber, rowNumber + 1 });
    // Plans a rename of just this row with no prefix, replacing the old stem with the text.
    const auto plan = model->prepareRename (rows, {}, oldStem, text);

    // Only the first problem found is reported, checked in this order: empty name, bad characters,
    // existing name. Only a plan with none of them is committed.
    if ((plan->flags & FileListModel::RenameItemsContext::emptyName) != 0)
        errorBox ("New file name is empty.");
    else if ((plan->flags & FileListModel::RenameItemsContext::illegalCharacters) != 0)
        errorBox ("New file name contains invalid characters.");
    else if ((plan->flags & FileListModel::RenameItemsContext::targetExists) != 0)
        errorBox ("A file with the same name already exists.");
    else
        model->commitRename (plan);
}

void FileListPaneImpl::copyPathsToSystemClipboard()
{
    juce::String refusal;

    // A failure that comes with no refusal text shows nothing.
    if (! ::copyPathsToSystemClipboard (getFilesOfRows (table.getSelectedRows()), &refusal) && refusal.isNotEmpty())
        errorBox (refusal);
}

void FileListPaneImpl::revealFirstSelected()
{
    if (table.getNumSelectedRows() == 0)
        return;

    juce::String refusal;

    // Reveals only the first member of the first selected row.
    if (const auto* row = model->getItem (table.getSelectedRow (0)))
        if (! revealInFileManager (row->first().path, *launcher, &refusal) && refusal.isNotEmpty())
            errorBox (refusal);
}

//==============================================================================
juce::var FileListPaneImpl::getDragSourceDescription (const juce::SparseSet<int>& rowsToDescribe)
{
    // Starts the external drag once. The table asks for a description again while the drag runs,
    // and those calls are ignored.
    if (! filesDrag.isRunning())
    {
        const auto files = getFilesOfRows (rowsToDescribe);
        const auto press = juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownTime();

        // The table asks again at every move of a refused drag: said once for its press.
        juce::String refusal;

        // std::exchange records this press and returns the previous one, so a refusal is shown
        // only once for each mouse press.
        if (! filesDrag.start (files, startExternalDrag, &refusal) && refusal.isNotEmpty()
            && std::exchange (refusedDragPress, press) != press)
            errorBox (refusal);
    }

    // An empty description stops the table from starting a drag of its own.
    return {};
}

bool FileListPaneImpl::isInterestedInFileDrag (const juce::StringArray&)
{
    // Drops are accepted only while a folder is listed.
    return model->getFolder().getFullPathName().isNotEmpty();
}

// A drop of the list's own drag does nothing when every dragged file lies somewhere under the
// listed folder; any other drop copies or moves the files into the folder.
void FileListPaneImpl::filesDropped (const juce::StringArray& files, int, int)
{
    const auto folder = model->getFolder();

    // The list's own drag let go over the list: its files are listed here already.
    if (filesDrag.isDropOfOwnFiles (files))
    {
        bool allListedHere = true;

        for (const auto& dragged : filesDrag.getFiles())
            allListedHere = allListedHere && dragged.isAChildOf (folder);

        if (allListedHere)
            return;
    }

    dropFilesInto (ctx->notificationCenter, files, folder, errorBox);
}

//==============================================================================
void FileListPaneImpl::showPopupMenu()
{
    // An owner-supplied handler replaces the built-in menu.
    if (onPopupMenu != nullptr)
        return onPopupMenu();

    // Each item's enabled state and tick come from the command manager, which asks
    // updateCommandInfo.
    auto* commands = &ctx->commandManager;
    juce::PopupMenu menu;
    menu.addCommandItem (commands, AppCommandIDs::refresh);
    menu.addSeparator();

    for (auto id : { AppCommandIDs::cut, AppCommandIDs::copy, AppCommandIDs::paste, AppCommandIDs::del, AppCommandIDs::rename })
        menu.addCommandItem (commands, id);

    menu.addSeparator();
    menu.addCommandItem (commands, AppCommandIDs::copyPath);
    menu.addCommandItem (commands, AppCommandIDs::reveal);
    menu.addSeparator();
    menu.addCommandItem (commands, AppCommandIDs::playback);
    menu.addSeparator();
    menu.addCommandItem (commands, AppCommandIDs::showFilterBar);
    menu.addCommandItem (commands, AppCommandIDs::showRenameBar);
    menu.showMenuAsync (juce::PopupMenu::Options());
}

// Does nothing until the owner sets onFilesChosen.
void FileListPaneImpl::chooseFiles (int rowNumber, bool play)
{
    if (onFilesChosen == nullptr)
        return;

    if (auto* row = model->getItem (rowNumber))
    {
        // Such a row is never read, so it never reaches the player: opening it says why here.
        if (play)
            for (const auto& file : getRowFiles (*row))
                if (const auto refusal = checkNameIsText (file, false); refusal.isNotEmpty())
                    return errorBox (refusal);

        // Unreadable rows are never handed over, for playback or preview.
        if (isReadableAudio (*row))
            onFilesChosen (getRowFiles (*row), play);
    }
}

//==============================================================================
void FileListPaneImpl::mouseUp (const juce::MouseEvent& e)
{
    // Right-clicks on the pane outside the table's cells, such as in its margin below the table.
    if (e.mods.isPopupMenu())
        showPopupMenu();
}

void FileListPaneImpl::lookAndFeelChanged()
{
    // The font is rebuilt with the look and feel; the hint is drawn at half opacity (128 of 255).
    listFont = FileListBar::pointFont (1.0f);
    emptyHint.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 128));
    repaint();
}

void FileListPaneImpl::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));
}

// The filter bar takes up to 32 pixels from the top and the rename bar up to 88, each clipped to
// what is left. The table keeps an 8-pixel bottom margin, clamped at zero, and the hint lies over
// exactly the table's area.
void FileListPaneImpl::resized()
{
    auto area = getLocalBounds();

    if (filterBar.isVisible())
        filterBar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 32)));

    if (renameBar.isVisible())
        renameBar.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 88)));

    area.setHeight (juce::jmax (0, area.getHeight() - 8));
    table.setBounds (area);
    emptyHint.setBounds (area);
}

void FileListPaneImpl::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // When the model changes, the table is rebuilt and the selection is re-derived from the chosen
    // paths before painting.
    if (source == model)
    {
        followRows();
        table.repaint();
        updateEmptyHint();
    }
    else if (source == &ctx->clipboard)
    {
        // When the clipboard changes, the dimmed rows are recomputed.
        updateCutPaths();
        table.repaint();
    }
}

void FileListPaneImpl::updateEmptyHint()
{
    // Shows the folder's refusal text when it cannot be read, and the add-folder hint when no
    // folder is set; otherwise the hint is hidden.
    const auto folder = model->getFolder();
    const auto refused = DiskName::isUnreadable (folder);
    emptyHint.setText (refused ? DiskName::refusal (folder) : juce::String (addFolderHint), juce::dontSendNotification);
    emptyHint.setVisible (refused || folder.getFullPathName().isEmpty());
}

// Only a cut, marked for a move on paste and with a file list present, fills the set; any other
// clipboard state empties it.
void FileListPaneImpl::updateCutPaths()
{
    cutPaths.clear();
    const auto marker = ctx->clipboard.getCutMarker();
    const auto list = ctx->clipboard.getFileList();

    if (marker != nullptr && marker->moveOnPaste && list != nullptr)
        for (auto& path : list->paths)
            cutPaths.insert (path);
}

// Judged by the row's first member only.
bool FileListPaneImpl::isCut (const FileListRow& row) const
{
    return ! cutPaths.empty() && cutPaths.count (row.first().path.getFullPathName()) > 0;
}

//==============================================================================
int FileListPaneImpl::getNumRows()
{
    return model->getNumItems();
}

// A selected row uses the menu highlight colour. Every row gets a one-pixel line at its bottom, in
// the outline colour at 51 of 255 opacity.
void FileListPaneImpl::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    g.fillAll (findColour (rowIsSelected ? (int) juce::PopupMenu::highlightedBackgroundColourId : (int) juce::ListBox::backgroundColourId));

    if (width > 0)
    {
        g.setColour (findColour (juce::ListBox::outlineColourId).withAlpha ((juce::uint8) 51));
        g.fillRect (0, height - 1, width, 1);
    }
}

// Text is inset 2 pixels on each side and 1 pixel above and below, and long text ends in an
// ellipsis.
void FileListPaneImpl::paintCell (juce::Graphics& g, int rowNumber, int columnId, int width, int height, bool rowIsSelected)
{
    const auto* row = model->getItem (rowNumber);
    const auto* column = findColumn (columnId);

    if (row == nullptr || column == nullptr || columnId == waveformColumn)
        return;

    auto colour = findColour (rowIsSelected ? (int) juce::PopupMenu::highlightedTextColourId : (int) juce::ListBox::textColourId);

    // Only the Name cell of a set of two or more files is tinted.
    if (columnId == 1 && row->files.size() >= 2)
        colour = colour.interpolatedWith (setNameTint, 0.5f);

    // A cut row is drawn at half opacity until the paste or a clipboard change.
    if (isCut (*row))
        colour = colour.withAlpha ((juce::uint8) 128);

    g.setColour (colour);
    g.setFont (listFont);
    g.drawText (getCellText (*row, columnId), juce::Rectangle<float> (2.0f, 1.0f, (float) width - 4.0f, (float) height - 2.0f),
                column->alignRight ? juce::Justification::centredRight : juce::Justification::centredLeft, true);
}

// Only readable rows in the waveform column get a thumbnail; every other cell deletes whatever
// component it had. An existing thumbnail is reused, and any other component is replaced.
juce::Component* FileListPaneImpl::refreshComponentForCell (int rowNumber, int columnId, bool,
                                                            juce::Component* existing)
{
    const auto* row = columnId == waveformColumn ? model->getItem (rowNumber) : nullptr;

    if (row == nullptr || ! isReadableAudio (*row))
    {
        delete existing;
        return nullptr;
    }

    auto* cell = dynamic_cast<ThumbnailComponent*> (existing);

    if (cell == nullptr)
    {
        delete existing;
        cell = new ThumbnailComponent (ctx);
    }

    juce::Array<ThumbnailComponent::Source> sources;

    for (auto* item : row->files)
        sources.add ({ item->path.getFullPathName(), item->modified, (juce::int64) std::llround (item->lengthSeconds * item->sampleRate) });

    cell->setFiles (sources);
    return cell;
}

void FileListPaneImpl::cellClicked (int, int, const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showPopupMenu();
}

void FileListPaneImpl::cellDoubleClicked (int rowNumber, int, const juce::MouseEvent&)
{
    // A double-click plays the row, even when several rows are selected.
    chooseFiles (rowNumber, true);
}

void FileListPaneImpl::backgroundClicked (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        showPopupMenu();
}

// The header's sort choice becomes the model's order.
void FileListPaneImpl::sortOrderChanged (int newSortColumnId, bool isForwards)
{
    model->setSortOrder ({ newSortColumnId, isForwards });
}

// Unknown ids get 32 and fixed columns their fixed width. Measured columns get the sample's width
// rounded up plus 16 pixels: 60.3 gives 77.
int FileListPaneImpl::getColumnAutoSizeWidth (int columnId)
{
    const auto* column = findColumn (columnId);

    if (column == nullptr)
        return 32;

    if (column->sampleText == nullptr)
        return column->fixedWidth;

    return (int) std::ceil (listFont.getStringWidthFloat (column->sampleText)) + 16;
}

juce::String FileListPaneImpl::getCellTooltip (int rowNumber, int columnId)
{
    // Only the Name column has a tooltip.
    const auto* row = columnId == 1 ? model->getItem (rowNumber) : nullptr;

    if (row == nullptr)
        return {};

    const auto folder = model->getFolder();
    juce::StringArray lines;

    // Lists one line per member, relative to the folder. A file directly in the folder gets "./"
    // in front ("a.wav" becomes "./a.wav"), while "sub/a.wav" stays as it is.
    for (auto* item : row->files)
    {
        auto path = DiskName::shown (item->path.getRelativePathFrom (folder));
        lines.add (path.containsChar ('/') ? path : "./" + path);
    }

    return lines.joinIntoString ("\n");
}

// Only a change the user makes is recorded as chosen paths; followRows's own selection changes are
// ignored.
void FileListPaneImpl::selectedRowsChanged (int)
{
    // The table drops selected rows past a shorter list itself: followRows answers for that.
    if (followingRows)
        return;

    selectedPaths = pathsOfRows (table.getSelectedRows());
    selectionChanged (true);
}

// The rename bar always gets the new selection. Only a single row the user chose is previewed,
// without playing, and command states are refreshed either way.
void FileListPaneImpl::selectionChanged (bool chosenByUser)
{
    renameBar.setSelectedRows (table.getSelectedRows());

    if (chosenByUser && table.getNumSelectedRows() == 1)
        chooseFiles (table.getSelectedRow (0), false);

    ctx->commandManager.commandStatusChanged();
}

// All member paths of the rows, flattened in row order.
juce::StringArray FileListPaneImpl::pathsOfRows (const juce::SparseSet<int>& rows) const
{
    juce::StringArray paths;

    for (int r = 0; r < rows.getNumRanges(); ++r)
        for (auto i = rows.getRange (r).getStart(); i < rows.getRange (r).getEnd(); ++i)
            if (const auto* row = model->getItem (i))
                for (const auto* member : row->files)
                    paths.add (member->path.getFullPathName());

    return paths;
}

void FileListPaneImpl::followRows()
{
    // Raised for the whole call, so selectedRowsChanged ignores the selection changes the table
    // makes here.
    const juce::ScopedValueSetter<bool> following (followingRows, true);

    // When the list fills or empties, the table makes or drops a component for every cell on the
    // screen, and each one asks the window system whether the window is minimised, a round trip
    // that a busy display makes slow. Hidden meanwhile (unless it holds the keyboard focus), the
    // table does the same work without asking.
    const auto numRows = model->getNumItems();
    // Hidden only when the list changes between empty and non-empty, the table is showing, and it
    // does not hold the focus.
    const auto hide = (numRows == 0) != (shownRows == 0) && table.isVisible() && ! table.hasKeyboardFocus (true);
    shownRows = numRows;

    if (hide)
        table.setVisible (false);

    table.updateContent();

    if (hide)
        table.setVisible (true);

    juce::SparseSet<int> rows;

    if (! selectedPaths.isEmpty())
    {
        // A row stays highlighted only when the user chose every one of its files: a file that
        // joins a chosen one in a multi-mono set was never chosen itself.
        const std::unordered_set<juce::String> chosen (selectedPaths.begin(), selectedPaths.end());

        for (int i = 0, n = model->getNumItems(); i < n; ++i)
        {
            const auto& members = model->getItem (i)->files;

            // For example, with a.L chosen alone, once a set {a.L, a.R} forms, that row is not
            // highlighted.
            if (std::all_of (members.begin(), members.end(),
                             [&chosen] (const auto* member) { return chosen.count (member->path.getFullPathName()) > 0; }))
                rows.addRange ({ i, i + 1 });
        }
    }

    // Compared first, so the table is told only of a real difference and sends no notification.
    const auto rowsChanged = rows != table.getSelectedRows();

    if (rowsChanged)
        table.setSelectedRows (rows, juce::dontSendNotification);

    // The chosen paths are reduced to those of the highlighted rows; in the example above, a.L
    // drops out and listeners hear of it as a non-user change.
    if (auto paths = pathsOfRows (rows); paths != selectedPaths)
    {
        selectedPaths = std::move (paths);
        selectionChanged (false);
    }
    else if (rowsChanged)
    {
        ctx->commandManager.commandStatusChanged();
    }
}

// Rewrites the chosen paths, so the next followRows finds the moved files under their new paths.
void FileListPaneImpl::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    // A selected file renamed or moved, or inside a moved folder, stays selected under its new path.
    for (int i = 0; i < selectedPaths.size(); ++i)
        selectedPaths.set (i, pathAfterMoves (selectedPaths[i], moves));
}

void FileListPaneImpl::returnKeyPressed (int)
{
    // Return plays a single selected row only.
    if (table.getNumSelectedRows() == 1)
        chooseFiles (table.getSelectedRow (0), true);
}

//==============================================================================
bool FileListPaneImpl::FLPTableListBox::keyPressed (const juce::KeyPress& key)
{
    // With any modifier, or Delete or Backspace, the table declines the key so it reaches whatever
    // handles keys after the table, such as the command shortcuts; other keys get the table's own
    // handling.
    const auto mods = key.getModifiers();

    if (mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()
        || key.isKeyCode (juce::KeyPress::deleteKey) || key.isKeyCode (juce::KeyPress::backspaceKey))
        return false;

    return juce::TableListBox::keyPressed (key);
}

//==============================================================================
FileListPaneImpl::TableMarginClickHook::TableMarginClickHook (FLPTableListBox* t) : table (t)
{
    // A listener on the table and its parts, not on the desktop: a global one keeps the desktop's
    // pointer poll running.
    table->addMouseListener (this, true);
}

FileListPaneImpl::TableMarginClickHook::~TableMarginClickHook()
{
    // Undoes the constructor's registration on the table.
    table->removeMouseListener (this);
}

void FileListPaneImpl::TableMarginClickHook::mouseUp (const juce::MouseEvent& e)
{
    // Mouse-ups of the table and all its parts arrive here: only those inside its area count (a drag
    // may end elsewhere). The table itself already tells its model about clicks on its own background.
    auto* source = e.eventComponent;

    // Only events from the table's descendants count, because the table reports clicks on itself
    // already.
    if (source == nullptr || source == table || ! table->isParentOf (source))
        return;

    const auto screenPosition = e.getScreenPosition();

    // A drag that ends outside the table is ignored.
    if (! table->getScreenBounds().contains (screenPosition))
        return;

    auto& header = table->getHeader();
    const auto inHeader = header.getLocalPoint (nullptr, screenPosition);

    // Clicks on the header are ignored.
    if (header.contains (inHeader))
        return;

    // Walks the visible columns' widths from the left. A point inside any column is a cell click
    // and is ignored, so with widths 200 and 160, x 350 returns while x 400 counts as the margin.
    if (inHeader.x >= 0)
    {
        int right = 0;

        for (int i = 0, n = header.getNumColumns (true); i < n; ++i)
        {
            right += header.getColumnWidth (header.getColumnIdOfIndex (i, true));

            if (inHeader.x < right)
                return;
        }
    }

    // The margin click reaches the table's model as a background click, with positions relative to
    // the table.
    if (auto* tableModel = table->getModel())
        tableModel->backgroundClicked (e.getEventRelativeTo (table));
}
