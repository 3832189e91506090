#pragma once

#include "app/AppContext.h"
#include "app/ErrorBox.h"
#include "library/FileListModel.h"
#include "library/FileListFolderScan.h"
#include "library/FileListRowList.h"

#include <atomic>
#include <deque>
#include <memory>
#include <vector>

/** The file list model: lists a folder, reads each file's information once on the "FilePopulate"
    thread, shows files as rows as they are read, and regroups them into multi-mono sets once all
    are read. */
class FileListModelImpl : public FileListModel,
                          public juce::AsyncUpdater,
                          public juce::Timer,
                          public AppNotificationCenter::NotificationListener
{
public:
    explicit FileListModelImpl (AppContext* context);
    ~FileListModelImpl() override;

    bool getShowUnsupportedFiles() const override { return showUnsupportedFiles; }
    void setShowUnsupportedFiles (bool show) override;
    bool getRecurseSubfolders() const override { return recurseSubfolders; }
    void setRecurseSubfolders (bool recurse) override;
    bool getHandleMultiMono() const override { return handleMultiMono; }
    void setHandleMultiMono (bool handle) override;
    juce::File getFolder() const override { return folder; }
    void setFolder (const juce::File& folder) override;
    void refresh() override;
    int getNumItems() const override { return rows.size(); }
    const FileListRow* getItem (int index) const override { return rows.get (index); }
    int getNumFiles() const override { return (int) entries.size(); }
    FileListSortOrder getSortOrder() const override { return sortOrder; }
    void setSortOrder (FileListSortOrder order) override;
    juce::String getFilterText() const override { return filterText; }
    void setFilterText (const juce::String& text) override;
    const juce::StringArray& getFilterHistory() const override { return filterHistory; }
    RenamePtr prepareRename (const juce::SparseSet<int>& rows, const juce::String& prefix,
                             const juce::String& target, const juce::String& changeTo) override;
    bool commitRename (RenamePtr context) override;
    bool canUndoRename() const override { return renameUndo != nullptr; }
    bool undoRename() override;

    /** Where a rename that failed is shown; the program's error box unless set. */
    void setErrorBox (ErrorBox box) { errorBox = errorBoxOrDefault (std::move (box)); }
    bool deleteItems (const juce::SparseSet<int>& rows, bool toTrash, juce::String* error = nullptr) override;
    bool deleteFiles (const juce::Array<juce::File>& files, bool toTrash, juce::String* error = nullptr) override;

    /** True once every listed file has been read and the rows have been regrouped. */
    bool isIdle() const;

    /** Reads one file's information; safe on any thread. */
    static FileItem readInfo (const juce::File& file, juce::AudioFormatManager& formats);

    /** The row order: negative when a comes first, positive when b does, 0 when equal. */
    static int compareItems (const FileListSortOrder& order, const FileListRow& a, const FileListRow& b);

    /** The order of entries: natural and ignoring case (grouping relies on it), ties broken by
        the exact path, so two different paths are never taken for one. */
    static int compareEntryPaths (const juce::String& a, const juce::String& b);

    /** The filter text split at single spaces, without empty words, each folded (LetterCase). */
    static juce::StringArray splitSearchWords (const juce::String& text);

    /** True when the name contains every word, ignoring letter case; words as splitSearchWords gives them. */
    static bool passesFilter (const juce::StringArray& words, const juce::String& name);

    void handleAsyncUpdate() override;
    void timerCallback() override;

    void filesCreated (const juce::Array<juce::File>& files) override;
    void filesDeleted (const juce::Array<juce::File>& files) override;
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves) override;
    void filesChanged (const juce::Array<juce::File>& files) override;

private:
    class ItemEntry;

    /** A notice that came while the folder was being listed, applied once its files are in. */
    struct HeldNotice
    {
        enum Kind { created, deleted, moved, changed } kind;
        juce::Array<juce::File> files;
        juce::Array<AppNotificationCenter::FilePair> moves;
    };

    void scanLanded (std::vector<juce::File> files);
    bool holdWhileListing (HeldNotice notice);
    bool applyCreated (const juce::Array<juce::File>& files);
    bool applyDeleted (const juce::Array<juce::File>& files);
    bool applyMoved (const juce::Array<AppNotificationCenter::FilePair>& moves);
    bool applyChanged (const juce::Array<juce::File>& files);

    bool addFile (const juce::File& file, bool async);
    bool isInScope (const juce::File& file) const;
    bool isInsideFolder (const juce::File& file) const;
    bool isSupported (const juce::File& file) const;
    int findEntry (const juce::File& file) const;
    int findListedEntry (const juce::File& file) const;   // an entry inside the folder and in scope, or -1
    void removeEntry (int index);
    void rereadEntry (ItemEntry& entry);

    void queueForReading (ItemEntry& entry);
    void feedPopulateThread();
    void takeOffThread (ItemEntry& entry);
    void emptyPopulateThread();
    void itemRead (ItemEntry& entry);
    bool isPopulating() const;

    void regroup();
    void insertRowSorted (FileListRow&& row);

    /** Sorts rows into the order, keeping the order of rows that compare equal (compareItems). */
    static void sortRows (const FileListSortOrder& order, std::vector<FileListRow>& list);
    static FileListRow makeRow (const juce::Array<const FileItem*>& members, const juce::String& name);
    void writeFilterHistory();

    /** Renames the planned pairs, those of one row all or nothing (see RenameItemsContext). */
    static void renameRowsWhole (RenameItemsContext& plan);

    AppContext* const context;
    juce::File folder;
    FileListSortOrder sortOrder;
    juce::StringArray filterHistory;
    juce::String filterText;
    juce::StringArray searchWords;
    std::vector<std::unique_ptr<ItemEntry>> entries;
    juce::TimeSliceThread populateThread { "FilePopulate" };
    FileListFolderScan folderScan { [this] (std::vector<juce::File> files) { scanLanded (std::move (files)); } };
    std::vector<HeldNotice> heldNotices;

    // Entries waiting for room on the thread, which holds only a few clients at a time: its
    // scheduler and its client removal walk the whole client list.
    juce::CriticalSection pendingLock;
    std::deque<ItemEntry*> pending;

    juce::CriticalSection loadedLock;
    std::vector<ItemEntry*> loadedItems;
    std::vector<ItemEntry*> handBack;   // message thread: loadedItems taken over under the lock

    FileListRowList rows;
    RenamePtr renameUndo;
    ErrorBox errorBox = showErrorBox;
    bool showUnsupportedFiles = false;
    bool recurseSubfolders = false;
    bool handleMultiMono = true;
    bool handBackWaiting = false;   // the timer hands back the read files next
    std::atomic<bool> handBackAsked { false };   // an update is on its way for the read files
    juce::uint32 lastHandBack = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListModelImpl)
};
