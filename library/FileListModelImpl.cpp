#include "library/FileListModelImpl.h"
#include "app/DiskName.h"
#include "app/FileNameOrder.h"
#include "app/FileNameSortKey.h"
#include "app/LetterCase.h"
#include "app/FolderChild.h"
#include "app/PosixPath.h"
#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"
#include "app/SortOnTwoThreads.h"
#include "app/TextHelpers.h"
#include "audiofiles/MultiMonoFileName.h"
#include "audiofiles/RegularFileInputStream.h"
#include "library/FileRenameFailure.h"
#include "library/MultiMonoGrouper.h"

#include <algorithm>
#include <cmath>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <sys/stat.h>
#endif

namespace
{
// Files handed to the thread at once; the rest wait in the model's own queue.
constexpr int populateWindow = 4;
constexpr int maxFilterHistory = 10;
constexpr int bulkNoticeSize = 100;
constexpr size_t mergeThreshold = 64;

// Files turned into rows in one message-thread turn; the rest wait for the next turn, so a fast
// disk handing back thousands at once never holds the interface up.
constexpr size_t maxHandBackPerTurn = 2000;

// The shortest time between two hand-backs.
constexpr juce::uint32 handBackIntervalMs = 10;

const char* const showUnsupportedKey = "FileListShowUnsupportedFiles";
const char* const recurseKey = "FileListRecurseSubfolders";
const char* const multiMonoKey = "FileListHandleMultiMono";
const char* const sortOrderKey = "FileListSortOrder";
const char* const filterHistoryKey = "FileListFilterHistory";

template <typename T>
int compareValues (T a, T b) noexcept
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

int sign (int value) noexcept
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

/** The first occurrence of target (case-sensitive) replaced; an empty target inserts at the start. */
juce::String replaceFirst (const juce::String& text, const juce::String& target, const juce::String& changeTo)
{
    if (target.isEmpty())
        return changeTo + text;

    const auto index = text.indexOf (target);
    return index < 0 ? text : text.replaceSection (index, target.length(), changeTo);
}

/** Times and size from one status call instead of three. The creation time is the birth time where
    the file system records one, else the modification time: the inode change time the framework
    gives moves on every rename, restore from the trash and change of permissions. */
void readAttributes (const juce::File& file, FileListModel::FileItem& info)
{
   #if JUCE_LINUX
    struct statx status;

    if (::statx (AT_FDCWD, file.getFullPathName().toRawUTF8(), AT_STATX_SYNC_AS_STAT,
                 STATX_BASIC_STATS | STATX_BTIME, &status) == 0)
    {
        info.modified = (juce::int64) status.stx_mtime.tv_sec * 1000;
        info.created = (status.stx_mask & STATX_BTIME) != 0 ? (juce::int64) status.stx_btime.tv_sec * 1000 : info.modified;
        info.size = (juce::int64) status.stx_size;
    }
   #elif JUCE_BSD
    struct stat status;

    if (::stat (file.getFullPathName().toRawUTF8(), &status) == 0)
    {
        info.created = (juce::int64) status.st_birthtime * 1000;
        info.modified = (juce::int64) status.st_mtime * 1000;
        info.size = (juce::int64) status.st_size;
    }
   #else
    info.created = file.getCreationTime().toMilliseconds();
    info.modified = file.getLastModificationTime().toMilliseconds();
    info.size = file.getSize();
   #endif
}

} // namespace

//==============================================================================
class FileListModelImpl::ItemEntry : public juce::TimeSliceClient
{
public:
    ItemEntry (FileListModelImpl& ownerToUse, const juce::File& fileToRead)
        : owner (ownerToUse), file (fileToRead)
    {
        item.path = file;
    }

    int useTimeSlice() override
    {
        // Reads into a result of its own: rows never reach it until the hand-back copies it.
        result = readInfo (file, owner.context->formatManager);
        resultName = file.getFileName();
        owner.itemRead (*this);
        return -1;
    }

    FileListModelImpl& owner;
    const juce::File file;
    FileItem item;            // message thread only
    juce::String name;        // message thread: the file's name, once loaded
    FileItem result;          // written by the thread, read by the hand-back after loadedLock
    juce::String resultName;
    bool loaded = false;      // message thread: item holds read information
    bool queued = false;      // under pendingLock: waiting in the model's queue

    JUCE_DECLARE_NON_COPYABLE (ItemEntry)
};

//==============================================================================
FileListModelImpl::FileListModelImpl (AppContext* contextToUse)
    : context (contextToUse)
{
    auto& settings = context->settings;

    sortOrder = FileListSortOrder::fromString (settings.getValue (sortOrderKey));

    const auto history = juce::StringArray::fromLines (settings.getValue (filterHistoryKey));
    filterText = history[0];

    for (int i = 1; i < history.size() && filterHistory.size() < maxFilterHistory; ++i)
        if (history[i].isNotEmpty())
            filterHistory.add (history[i]);

    searchWords = splitSearchWords (filterText);

    showUnsupportedFiles = settings.getBoolValue (showUnsupportedKey, false);
    recurseSubfolders = settings.getBoolValue (recurseKey, false);
    handleMultiMono = settings.getBoolValue (multiMonoKey, true);

    context->notificationCenter.addListener (this);
    loadedItems.reserve (128);
    handBack.reserve (128);
}

FileListModelImpl::~FileListModelImpl()
{
    stopTimer();
    folderScan.cancel();

    // Every client comes off the thread (waiting for a read in progress) before it stops, so no
    // entry is freed under a running read.
    emptyPopulateThread();
    cancelPendingUpdate();

    context->notificationCenter.removeListener (this);

    renameUndo.reset();
    rows.clear();
    loadedItems.clear();
    entries.clear();
}

//==============================================================================
void FileListModelImpl::setShowUnsupportedFiles (bool show)
{
    showUnsupportedFiles = show;
    context->settings.setValue (showUnsupportedKey, show);
    refresh();
}

void FileListModelImpl::setRecurseSubfolders (bool recurse)
{
    recurseSubfolders = recurse;
    context->settings.setValue (recurseKey, recurse);
    refresh();
}

void FileListModelImpl::setHandleMultiMono (bool handle)
{
    handleMultiMono = handle;
    context->settings.setValue (multiMonoKey, handle);
    refresh();
}

void FileListModelImpl::refresh()
{
    setFolder (folder);
}

void FileListModelImpl::setFolder (const juce::File& newFolder)
{
    folderScan.cancel();
    heldNotices.clear();
    emptyPopulateThread();

    {
        const juce::ScopedLock sl (loadedLock);
        loadedItems.clear();
    }
    cancelPendingUpdate();
    handBackWaiting = false;
    handBackAsked = false;

    rows.clear();
    entries.clear();

    if (newFolder != folder)
        renameUndo.reset();

    folder = newFolder;

    // The folder is listed on the scan's thread; its files arrive in scanLanded.
    if (folder != juce::File())
        folderScan.start ({ folder, recurseSubfolders, showUnsupportedFiles,
                            FileListFolderScan::knownExtensions (context->formatManager) });

    sendChangeMessage();
}

void FileListModelImpl::scanLanded (std::vector<juce::File> files)
{
    // The list is sorted already; the thread gets its first files at once, the rest wait in the queue.
    entries.reserve (files.size());

    {
        const juce::ScopedLock sl (pendingLock);

        for (auto& file : files)
        {
            entries.push_back (std::make_unique<ItemEntry> (*this, file));
            entries.back()->queued = true;
            pending.push_back (entries.back().get());
        }
    }

    feedPopulateThread();

    // What changed while the folder was listed is applied now, in the order it was told; each
    // change looks at the disk again, so one the listing already saw changes nothing.
    auto held = std::move (heldNotices);
    heldNotices.clear();

    for (const auto& notice : held)
    {
        switch (notice.kind)
        {
            case HeldNotice::created: applyCreated (notice.files); break;
            case HeldNotice::deleted: applyDeleted (notice.files); break;
            case HeldNotice::moved:   applyMoved (notice.moves); break;
            case HeldNotice::changed: applyChanged (notice.files); break;
        }
    }

    if (! held.empty())
        regroup();

    // The first rows come in a turn of their own: on Linux one turn runs every queued message.
    lastHandBack = juce::Time::getMillisecondCounter();
    sendChangeMessage();
}

//==============================================================================
bool FileListModelImpl::isInsideFolder (const juce::File& file) const
{
    return folder != juce::File() && file.isAChildOf (folder);
}

bool FileListModelImpl::isInScope (const juce::File& file) const
{
    if (folder == juce::File())
        return false;

    return recurseSubfolders ? file.isAChildOf (folder)
                             : file.getParentDirectory() == folder;
}

bool FileListModelImpl::isSupported (const juce::File& file) const
{
    return showUnsupportedFiles
        || FileListFolderScan::hasExtensionAmong (file, FileListFolderScan::knownExtensions (context->formatManager));
}

int FileListModelImpl::compareEntryPaths (const juce::String& a, const juce::String& b)
{
    return compareFileNamesNaturally (a, b);
}

int FileListModelImpl::findEntry (const juce::File& file) const
{
    const auto& path = file.getFullPathName();
    const auto it = std::lower_bound (entries.begin(), entries.end(), path,
                                      [] (const std::unique_ptr<ItemEntry>& e, const juce::String& p)
                                      {
                                          return compareEntryPaths (e->file.getFullPathName(), p) < 0;
                                      });

    if (it != entries.end() && (*it)->file.getFullPathName() == path)
        return (int) std::distance (entries.begin(), it);

    return -1;
}

bool FileListModelImpl::addFile (const juce::File& file, bool async)
{
    // A folder or a pipe that happens to be named like an audio file, or a target that was never made, is no row.
    if (! PosixPath::isRegularFile (file) || ! isInScope (file) || findEntry (file) >= 0 || ! isSupported (file))
        return false;

    const auto& path = file.getFullPathName();
    const auto it = std::upper_bound (entries.begin(), entries.end(), path,
                                      [] (const juce::String& p, const std::unique_ptr<ItemEntry>& e)
                                      {
                                          return compareEntryPaths (p, e->file.getFullPathName()) < 0;
                                      });

    auto& entry = **entries.insert (it, std::make_unique<ItemEntry> (*this, file));

    if (async)
    {
        queueForReading (entry);
    }
    else
    {
        entry.item = readInfo (file, context->formatManager);
        entry.name = file.getFileName();
        entry.loaded = true;
    }

    return true;
}

void FileListModelImpl::removeEntry (int index)
{
    auto& entry = *entries[(size_t) index];
    takeOffThread (entry);
    entries.erase (entries.begin() + index);
}

void FileListModelImpl::rereadEntry (ItemEntry& entry)
{
    // Off the thread first, so nothing else writes this entry while it is read here.
    takeOffThread (entry);
    entry.item = readInfo (entry.file, context->formatManager);
    entry.name = entry.file.getFileName();
    entry.loaded = true;
}

//==============================================================================
FileListModel::FileItem FileListModelImpl::readInfo (const juce::File& file, juce::AudioFormatManager& formats)
{
    FileItem info;
    info.path = file;

    readAttributes (file, info);

    // Shown with its dates and size, but never opened: it is refused until renamed.
    if (DiskName::isUnreadable (file))
        return info;

    if (auto reader = RegularFileInputStream::createReaderFor (formats, file))
    {
        const auto length = reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;

        info.lengthSeconds = std::isfinite (length) ? length : 0.0;
        info.sampleRate = std::isfinite (reader->sampleRate) ? reader->sampleRate : 0.0;
        info.bitsPerSample = (int) reader->bitsPerSample;
        info.numChannels = (int) reader->numChannels;
        info.usesFloatingPointData = reader->usesFloatingPointData;

        juce::StringArray comments;

        for (auto* key : { "ICMT", "CMNT", "COMM" })
        {
            const auto value = reader->metadataValues.getValue (key, {});

            if (value.trim().isNotEmpty())
                comments.add (value);
        }

        info.comment = comments.joinIntoString (", ");
    }

    return info;
}

//==============================================================================
void FileListModelImpl::queueForReading (ItemEntry& entry)
{
    {
        const juce::ScopedLock sl (pendingLock);
        entry.queued = true;
        pending.push_back (&entry);
    }

    feedPopulateThread();
}

void FileListModelImpl::feedPopulateThread()
{
    const juce::ScopedLock sl (pendingLock);

    // The thread runs only while there are files to read: idle, it would still wake twice a second.
    // Only the message thread starts and stops it; the thread itself feeds itself while it runs.
    if (! pending.empty() && ! populateThread.isThreadRunning())
        populateThread.startThread();

    while (! pending.empty() && populateThread.getNumClients() < populateWindow)
    {
        auto* entry = pending.front();
        pending.pop_front();
        entry->queued = false;
        populateThread.addTimeSliceClient (entry);
    }
}

void FileListModelImpl::takeOffThread (ItemEntry& entry)
{
    {
        const juce::ScopedLock sl (pendingLock);

        if (entry.queued)
        {
            if (const auto it = std::find (pending.begin(), pending.end(), &entry); it != pending.end())
                pending.erase (it);

            entry.queued = false;
        }
    }

    // No lock of ours is held here: removing waits for the read in progress, which takes them.
    populateThread.removeTimeSliceClient (&entry);

    {
        const juce::ScopedLock sl (loadedLock);
        loadedItems.erase (std::remove (loadedItems.begin(), loadedItems.end(), &entry), loadedItems.end());
    }

    // Its place on the thread goes to the next file waiting: with every file on the thread taken
    // off, no read would finish to call for more, and the queue would stand still.
    feedPopulateThread();
}

void FileListModelImpl::emptyPopulateThread()
{
    {
        const juce::ScopedLock sl (pendingLock);

        for (auto* entry : pending)
            entry->queued = false;

        pending.clear();
    }

    // getClient releases the thread's list lock before the removal waits for a running read.
    while (auto* client = populateThread.getClient (0))
        populateThread.removeTimeSliceClient (client);

    populateThread.stopThread (1000);
}

void FileListModelImpl::itemRead (ItemEntry& entry)
{
    {
        const juce::ScopedLock sl (loadedLock);
        loadedItems.push_back (&entry);
    }

    // One request until the message thread takes what has arrived: a stream of them would keep
    // the message queue from ever running dry, and the window from its input and paint events.
    if (! handBackAsked.exchange (true))
        triggerAsyncUpdate();
    feedPopulateThread();
}

bool FileListModelImpl::isPopulating() const
{
    if (folderScan.isBusy())
        return true;

    {
        const juce::ScopedLock sl (pendingLock);

        if (! pending.empty())
            return true;
    }

    if (populateThread.getNumClients() > 0)
        return true;

    const juce::ScopedLock sl (loadedLock);
    return ! loadedItems.empty();
}

bool FileListModelImpl::isIdle() const
{
    return ! isTimerRunning() && ! isUpdatePending() && ! isPopulating();
}

void FileListModelImpl::handleAsyncUpdate()
{
    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastHandBack < handBackIntervalMs)
    {
        if (! handBackWaiting)
        {
            handBackWaiting = true;
            startTimer ((int) (handBackIntervalMs - (now - lastHandBack)));
        }

        return;
    }

    lastHandBack = now;
    handBackWaiting = false;
    bool more = false;

    {
        const juce::ScopedLock sl (loadedLock);
        handBackAsked = false;

        if (loadedItems.size() <= maxHandBackPerTurn)
        {
            handBack.swap (loadedItems);
        }
        else
        {
            const auto end = loadedItems.begin() + (std::ptrdiff_t) maxHandBackPerTurn;
            handBack.assign (loadedItems.begin(), end);
            loadedItems.erase (loadedItems.begin(), end);
            more = true;
        }
    }

    std::vector<FileListRow> arrived;
    arrived.reserve (handBack.size());

    for (auto* entry : handBack)
    {
        entry->item = std::move (entry->result);
        entry->name = std::move (entry->resultName);
        entry->loaded = true;

        if (passesFilter (searchWords, entry->name))
            arrived.push_back (makeRow ({ &entry->item }, entry->name));
    }

    handBack.clear();

    if (arrived.size() <= mergeThreshold)
    {
        for (auto& row : arrived)
            insertRowSorted (std::move (row));
    }
    else
    {
        // Many files at once (a fast disk): sorting them and merging costs less than inserting each.
        const auto less = [this] (const FileListRow& a, const FileListRow& b) { return compareItems (sortOrder, a, b) < 0; };
        sortRows (sortOrder, arrived);

        auto shown = rows.takeAll();
        std::vector<FileListRow> merged;
        merged.reserve (shown.size() + arrived.size());
        std::merge (std::make_move_iterator (shown.begin()), std::make_move_iterator (shown.end()),
                    std::make_move_iterator (arrived.begin()), std::make_move_iterator (arrived.end()),
                    std::back_inserter (merged), less);
        rows.assign (std::move (merged));
    }
    sendChangeMessage();

    // The rest comes from the timer: an update triggered here would run in the same drain of the
    // message queue, before the window gets its input and paint events.
    handBackWaiting = more;
    startTimer (more ? (int) handBackIntervalMs : 100);
}

void FileListModelImpl::timerCallback()
{
    if (handBackWaiting)
        return handleAsyncUpdate();

    if (isPopulating() || isUpdatePending())
        return;

    stopTimer();

    // Every file is read: the thread ends until there is more to read.
    populateThread.stopThread (1000);

    regroup();
    sendChangeMessage();
}

//==============================================================================
FileListRow FileListModelImpl::makeRow (const juce::Array<const FileItem*>& members, const juce::String& name)
{
    FileListRow row;
    row.files = members;
    row.name = name;

    for (auto* item : members)
    {
        row.totalSize += item->size;
        row.totalChannels += item->numChannels;
    }

    return row;
}

void FileListModelImpl::regroup()
{
    std::vector<FileListRow> newRows;
    newRows.reserve (entries.size());

    MultiMonoGrouper grouper (handleMultiMono, [&] (const MultiMonoGrouper::Items& members, const juce::String& name)
    {
        if (passesFilter (searchWords, name))
            newRows.push_back (makeRow (members, name));
    });

    // Entries still being read stay out; they arrive as rows of their own when handed back.
    for (auto& entry : entries)
        if (entry->loaded)
            grouper.groupMultiMonoStep (entry->item, entry->name);

    grouper.flushMultiMonoGroup();

    sortRows (sortOrder, newRows);
    rows.assign (std::move (newRows));
}

int FileListModelImpl::compareItems (const FileListSortOrder& order, const FileListRow& a, const FileListRow& b)
{
    const auto& x = a.first();
    const auto& y = b.first();
    int r = 0;

    switch (order.columnId)
    {
        case 1:  r = sign (compareNamesIgnoringCase (a.name, b.name)); break;
        case 3:  r = compareValues (x.lengthSeconds, y.lengthSeconds); break;
        case 4:  r = compareValues (x.sampleRate, y.sampleRate); break;
        case 5:  r = compareValues (x.bitsPerSample - (x.usesFloatingPointData ? 1 : 0),
                                    y.bitsPerSample - (y.usesFloatingPointData ? 1 : 0)); break;
        case 6:  r = compareValues (a.totalChannels, b.totalChannels); break;
        case 7:  r = sign (compareNamesIgnoringCase (x.comment, y.comment)); break;
        case 8:  r = compareValues (x.created, y.created); break;
        case 9:  r = compareValues (x.modified, y.modified); break;
        case 10: r = compareValues (a.totalSize, b.totalSize); break;
        default: break;
    }

    return order.forwards ? r : -r;
}

void FileListModelImpl::sortRows (const FileListSortOrder& order, std::vector<FileListRow>& list)
{
    if (list.size() < 2)
        return;

    if (order.columnId != 1 && order.columnId != 7)
    {
        std::stable_sort (list.begin(), list.end(), [&order] (const FileListRow& a, const FileListRow& b)
        {
            return compareItems (order, a, b) < 0;
        });
        return;
    }

    // Names and comments compare naturally, which decodes and classifies every character again in
    // each comparison: each text is prepared once as a key instead. Ties keep the rows' order, as
    // a stable sort does, so no two elements compare equal and any sort gives the same result.
    struct Keyed
    {
        FileNameSortKey key;
        size_t index;
    };

    const FileNameSortKey::AsciiClasses ascii;
    std::vector<Keyed> keyed;
    keyed.reserve (list.size());

    for (size_t i = 0; i < list.size(); ++i)
        keyed.push_back ({ FileNameSortKey (order.columnId == 1 ? list[i].name : list[i].first().comment, ascii), i });

    const auto less = [forwards = order.forwards] (const Keyed& a, const Keyed& b)
    {
        const auto r = a.key.compareIgnoringCase (b.key);

        if (r != 0)
            return forwards ? r < 0 : r > 0;

        return a.index < b.index;
    };

    // Rows regrouped in path order mostly stand in name order already.
    if (std::is_sorted (keyed.begin(), keyed.end(), less))
        return;

    stableSortOnTwoThreads (keyed.begin(), keyed.end(), less);

    std::vector<FileListRow> sorted;
    sorted.reserve (list.size());

    for (const auto& k : keyed)
        sorted.push_back (std::move (list[k.index]));

    list = std::move (sorted);
}

void FileListModelImpl::insertRowSorted (FileListRow&& row)
{
    int first = 0;
    int last = rows.size();

    while (first < last)
    {
        if (compareItems (sortOrder, row, *rows.get (first)) == 0)
        {
            rows.insert (first + 1, std::move (row));
            return;
        }

        const auto halfway = (first + last) / 2;

        if (halfway == first)
        {
            rows.insert (compareItems (sortOrder, row, *rows.get (halfway)) >= 0 ? first + 1 : first, std::move (row));
            return;
        }

        if (compareItems (sortOrder, row, *rows.get (halfway)) >= 0)
            first = halfway;
        else
            last = halfway;
    }

    rows.insert (first, std::move (row));
}

void FileListModelImpl::setSortOrder (FileListSortOrder order)
{
    sortOrder = order;
    context->settings.setValue (sortOrderKey, order.toString());

    if (rows.size() >= 2)
    {
        auto all = rows.takeAll();
        sortRows (sortOrder, all);
        rows.assign (std::move (all));
    }

    sendChangeMessage();
}

//==============================================================================
juce::StringArray FileListModelImpl::splitSearchWords (const juce::String& text)
{
    juce::StringArray words;
    words.addTokens (LetterCase::fold (text), " ", {});
    words.removeEmptyStrings();
    return words;
}

bool FileListModelImpl::passesFilter (const juce::StringArray& words, const juce::String& name)
{
    for (const auto& word : words)
        if (! LetterCase::containsFolded (name, word))
            return false;

    return true;
}

void FileListModelImpl::setFilterText (const juce::String& text)
{
    if (text != filterText)
    {
        filterText = text;

        if (text.isNotEmpty())
        {
            for (int i = filterHistory.size(); --i >= 0;)
                if (LetterCase::equal (filterHistory[i], text))
                    filterHistory.remove (i);

            filterHistory.insert (0, text);

            while (filterHistory.size() > maxFilterHistory)
                filterHistory.remove (filterHistory.size() - 1);
        }
    }

    writeFilterHistory();
    searchWords = splitSearchWords (filterText);
    regroup();
    sendChangeMessage();
}

void FileListModelImpl::writeFilterHistory()
{
    context->settings.setValue (filterHistoryKey, filterText + "\n" + filterHistory.joinIntoString ("\n"));
}

//==============================================================================
FileListModel::RenamePtr FileListModelImpl::prepareRename (const juce::SparseSet<int>& selectedRows, const juce::String& prefix,
                                                           const juce::String& target, const juce::String& changeTo)
{
    auto plan = std::make_shared<RenameItemsContext>();
    auto& flags = plan->flags;
    const auto refused = RenameItemsContext::emptyName | RenameItemsContext::illegalCharacters;

    for (int r = 0; r < selectedRows.getNumRanges(); ++r)
    {
        const auto range = selectedRows.getRange (r);

        for (auto index = juce::jmax (0, range.getStart()); index < range.getEnd(); ++index)
        {
            const auto* row = rows.get (index);

            if (row == nullptr)
                break;

            const auto isSet = row->files.size() >= 2;

            for (auto* member : row->files)
            {
                const auto& oldFile = member->path;
                const auto parent = oldFile.getParentDirectory();
                const auto extension = oldFile.getFileExtension();
                juce::String base, channel, newName;

                if (isSet && parseMultiMonoFileName (oldFile.getFileName(), &base, &channel))
                    newName = prefix + makeMultiMonoBase (replaceFirst (base, target, changeTo)) + channel;
                else
                    newName = prefix + replaceFirst (oldFile.getFileNameWithoutExtension(), target, changeTo);

                if (newName.isEmpty())
                {
                    flags |= RenameItemsContext::emptyName;
                    break;
                }

                if (containsIllegalFileNameCharacters (newName))
                {
                    flags |= RenameItemsContext::illegalCharacters;
                    break;
                }

                const auto newFile = folderChild (parent, newName + extension);

                // "." or ".." would name the folder itself or the one above it.
                if (newFile == juce::File())
                {
                    flags |= RenameItemsContext::illegalCharacters;
                    break;
                }

                // The same name renames nothing. Paths are case-sensitive here, so a change of
                // letter case alone is a rename (refused as an existing target where the disk
                // ignores case, as the file found under the new name is the old one).
                if (newFile == oldFile)
                    continue;

                if (fileOrLinkExists (newFile))
                    flags |= RenameItemsContext::targetExists;

                if ((flags & refused) != 0)
                    break;

                plan->planned.add ({ oldFile, newFile });
                plan->rows.add (index);
            }
        }
    }

    // Two files planned to get one name: the second move would destroy the first.
    juce::StringArray targets;

    for (const auto& pair : plan->planned)
        targets.add (pair.second.getFullPathName());

    targets.sort (false);

    for (int i = 1; i < targets.size(); ++i)
        if (targets[i] == targets[i - 1])
            flags |= RenameItemsContext::targetExists;

    return plan;
}

bool FileListModelImpl::commitRename (RenamePtr plan)
{
    if (plan == nullptr
        || (plan->flags & (RenameItemsContext::emptyName | RenameItemsContext::illegalCharacters)) != 0)
        return false;

    // The moves would refuse such a name one by one, after others had moved: the plan goes whole or not at all.
    for (const auto& pair : plan->planned)
    {
        if (const auto refusal = checkNamesAreText (pair.first, pair.second, false); refusal.isNotEmpty())
        {
            errorBox (refusal);
            return false;
        }
    }

    renameRowsWhole (*plan);
    context->notificationCenter.notifyFilesMoved (plan->done);

    const auto failure = describeFailedRename (*plan);

    // Set after the notice, whose reaction drops the previous undo.
    renameUndo = std::move (plan);

    // The undo state changed, also when nothing moved and the rows stay.
    sendChangeMessage();

    if (failure.isNotEmpty())
        errorBox (failure);

    return true;
}

void FileListModelImpl::renameRowsWhole (RenameItemsContext& plan)
{
    const auto rowOf = [&plan] (int i) { return i < plan.rows.size() ? plan.rows[i] : -1 - i; };

    for (int first = 0; first < plan.planned.size();)
    {
        auto end = first + 1;

        while (end < plan.planned.size() && rowOf (end) == rowOf (first))
            ++end;

        juce::Array<AppNotificationCenter::FilePair> moved;

        for (auto i = first; i < end; ++i)
        {
            const auto& pair = plan.planned.getReference (i);

            if (! moveWithoutReplacing (pair.first, pair.second))
            {
                plan.failed.add (pair);
                break;
            }

            moved.add (pair);
        }

        // One member left behind would split the set into rows of two names.
        if (moved.size() == end - first)
            plan.done.addArray (moved);
        else
            for (auto i = moved.size(); --i >= 0;)
                if (const auto& pair = moved.getReference (i); ! moveWithoutReplacing (pair.second, pair.first))
                {
                    plan.notRenamedBack.add (pair);
                    plan.done.add (pair);
                }

        first = end;
    }
}

bool FileListModelImpl::undoRename()
{
    if (renameUndo == nullptr)
        return false;

    const auto undo = std::move (renameUndo);
    renameUndo.reset();

    RenameItemsContext back;

    for (const auto& pair : undo->done)
    {
        back.planned.add ({ pair.second, pair.first });
        const auto index = undo->planned.indexOf (pair);
        back.rows.add (index >= 0 && index < undo->rows.size() ? undo->rows[index] : -1 - back.rows.size());
    }

    renameRowsWhole (back);
    context->notificationCenter.notifyFilesMoved (back.done);
    sendChangeMessage();

    if (const auto failure = describeFailedRename (back); failure.isNotEmpty())
        errorBox (failure);

    return true;
}

//==============================================================================
bool FileListModelImpl::deleteItems (const juce::SparseSet<int>& selectedRows, bool toTrash, juce::String* error)
{
    juce::Array<juce::File> files;

    for (int r = selectedRows.getNumRanges(); --r >= 0;)
    {
        const auto range = selectedRows.getRange (r);

        for (auto index = range.getEnd(); --index >= juce::jmax (0, range.getStart());)
            if (const auto* row = rows.get (index))
                for (auto* member : row->files)
                    files.add (member->path);
    }

    return deleteFiles (files, toTrash, error);
}

bool FileListModelImpl::deleteFiles (const juce::Array<juce::File>& files, bool toTrash, juce::String* error)
{
    // What the operations would refuse, a path that names another file or none, is refused before
    // anything goes: the files the user chose go together or stay together.
    for (const auto& file : files)
    {
        if (const auto refusal = checkNameIsText (file, false); refusal.isNotEmpty())
        {
            if (error != nullptr)
                *error = refusal;

            return false;
        }
    }

    juce::Array<juce::File> gone;
    juce::String refusal;
    bool allLeft = true;

    for (const auto& file : files)
    {
        juce::String refused;

        if (toTrash)
            moveToRecycleBin (file, &refused);
        else
            deleteForGood (file, &refused);

        if (refusal.isEmpty())
            refusal = refused;

        // Gone, also when another program took it first: announced, so its row leaves.
        if (fileOrLinkExists (file))
            allLeft = false;
        else
            gone.add (file);
    }

    if (! gone.isEmpty())
        context->notificationCenter.notifyFilesDeleted (gone);

    if (! allLeft && error != nullptr)
        *error = refusal.isNotEmpty() ? refusal
                                      : juce::String (toTrash ? "Some files could not be moved to the trashbin."
                                                              : "Some files could not be deleted.");

    return allLeft;
}

//==============================================================================
bool FileListModelImpl::holdWhileListing (HeldNotice notice)
{
    if (! folderScan.isBusy())
        return false;

    heldNotices.push_back (std::move (notice));
    return true;
}

void FileListModelImpl::filesCreated (const juce::Array<juce::File>& files)
{
    if (files.size() >= bulkNoticeSize)
    {
        refresh();
        sendChangeMessage();
        return;
    }

    if (! holdWhileListing ({ HeldNotice::created, files, {} }) && applyCreated (files))
    {
        regroup();
        sendChangeMessage();
    }
}

void FileListModelImpl::filesDeleted (const juce::Array<juce::File>& files)
{
    if (files.size() >= bulkNoticeSize)
    {
        refresh();
        sendChangeMessage();
        return;
    }

    if (! holdWhileListing ({ HeldNotice::deleted, files, {} }) && applyDeleted (files))
    {
        regroup();
        sendChangeMessage();
    }

    renameUndo.reset();
}

void FileListModelImpl::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    if (moves.size() >= bulkNoticeSize)
    {
        refresh();
        sendChangeMessage();
        return;
    }

    if (! holdWhileListing ({ HeldNotice::moved, {}, moves }) && applyMoved (moves))
    {
        regroup();
        sendChangeMessage();
    }

    renameUndo.reset();
}

void FileListModelImpl::filesChanged (const juce::Array<juce::File>& files)
{
    if (files.size() >= bulkNoticeSize)
    {
        refresh();
        sendChangeMessage();
        return;
    }

    if (! holdWhileListing ({ HeldNotice::changed, files, {} }) && applyChanged (files))
    {
        regroup();
        sendChangeMessage();
    }
}

bool FileListModelImpl::applyCreated (const juce::Array<juce::File>& files)
{
    bool added = false;

    for (const auto& file : files)
        if (isInsideFolder (file))
            added = addFile (file, false) || added;

    return added;
}

int FileListModelImpl::findListedEntry (const juce::File& file) const
{
    return isInsideFolder (file) && isInScope (file) ? findEntry (file) : -1;
}

bool FileListModelImpl::applyDeleted (const juce::Array<juce::File>& files)
{
    bool removed = false;

    for (const auto& file : files)
    {
        if (const auto index = findListedEntry (file); index >= 0)
        {
            removeEntry (index);
            removed = true;
        }
    }

    return removed;
}

bool FileListModelImpl::applyMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    bool changed = false;

    for (const auto& [oldFile, newFile] : moves)
    {
        if (const auto index = findListedEntry (oldFile); index >= 0)
        {
            removeEntry (index);
            changed = true;
        }

        if (isInsideFolder (newFile))
            changed = addFile (newFile, false) || changed;
    }

    return changed;
}

bool FileListModelImpl::applyChanged (const juce::Array<juce::File>& files)
{
    bool changed = false;

    for (const auto& file : files)
    {
        if (const auto index = findListedEntry (file); index >= 0)
        {
            rereadEntry (*entries[(size_t) index]);
            changed = true;
        }
    }

    return changed;
}
