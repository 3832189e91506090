#pragma once

#include "app/AppNotificationCenter.h"
#include "library/FileListSortOrder.h"

#include <juce_events/juce_events.h>
#include <memory>

struct FileListRow;

/** The recordings of the folder chosen in the folder tree and the rows the file list shows.
    Everything here runs on the message thread. A row pointer from getItem, and the items it
    reaches, stay valid only until the model next changes; re-read rows after each change message. */
class FileListModel : public juce::ChangeBroadcaster
{
public:
    /** One file's information, read once. All numbers are 0, the comment empty and the flag false
        when no reader could be made for the file. */
    struct FileItem
    {
        juce::File path;
        juce::int64 created = 0;    // milliseconds since 1970, 0 when unknown
        juce::int64 modified = 0;
        juce::int64 size = 0;
        double lengthSeconds = 0.0;
        double sampleRate = 0.0;
        int bitsPerSample = 0;
        int numChannels = 0;
        juce::String comment;
        bool usesFloatingPointData = false;
    };

    /** A batch rename: what it plans, what it did, and why it may not be committed. */
    struct RenameItemsContext
    {
        enum Flags
        {
            emptyName = 1,
            illegalCharacters = 2,
            targetExists = 4    // a new file exists already, or two files would get the same name
        };

        juce::Array<AppNotificationCenter::FilePair> planned;
        juce::Array<AppNotificationCenter::FilePair> done;
        int flags = 0;

        /** One per planned pair: the row it belongs to. The files of one row (a multi-mono set) are
            renamed all or nothing. Without them each pair stands alone. */
        juce::Array<int> rows;

        /** Planned pairs whose rename failed; the files of their row renamed before were renamed back. */
        juce::Array<AppNotificationCenter::FilePair> failed;

        /** Files of such a row that could not be renamed back either: they keep the new name, in done. */
        juce::Array<AppNotificationCenter::FilePair> notRenamedBack;
    };

    using RenamePtr = std::shared_ptr<RenameItemsContext>;

    ~FileListModel() override = default;

    virtual bool getShowUnsupportedFiles() const = 0;
    virtual void setShowUnsupportedFiles (bool show) = 0;
    virtual bool getRecurseSubfolders() const = 0;
    virtual void setRecurseSubfolders (bool recurse) = 0;
    virtual bool getHandleMultiMono() const = 0;
    virtual void setHandleMultiMono (bool handle) = 0;
    virtual juce::File getFolder() const = 0;
    virtual void setFolder (const juce::File& folder) = 0;
    virtual void refresh() = 0;
    virtual int getNumItems() const = 0;
    virtual const FileListRow* getItem (int index) const = 0;
    virtual int getNumFiles() const = 0;
    virtual FileListSortOrder getSortOrder() const = 0;
    virtual void setSortOrder (FileListSortOrder order) = 0;
    virtual juce::String getFilterText() const = 0;
    virtual void setFilterText (const juce::String& text) = 0;
    virtual const juce::StringArray& getFilterHistory() const = 0;
    virtual RenamePtr prepareRename (const juce::SparseSet<int>& rows, const juce::String& prefix,
                                     const juce::String& target, const juce::String& changeTo) = 0;
    /** Renames the planned files, each row all or nothing, announces what moved and keeps the plan
        for undo; a file that could not be renamed is shown in the error box. A plan with a file
        whose path holds a name that is not valid UTF-8 renames nothing: the refusal
        (checkNamesAreText) is shown in the error box, and the result is false. */
    virtual bool commitRename (RenamePtr context) = 0;
    virtual bool canUndoRename() const = 0;

    /** Gives the files of the last commit their old names back, each row all or nothing; a file
        that could not be renamed back is shown in the error box. */
    virtual bool undoRename() = 0;

    /** Deletes (or moves to the trash) every member file of the rows, later rows first; see deleteFiles. */
    virtual bool deleteItems (const juce::SparseSet<int>& rows, bool toTrash, juce::String* error = nullptr) = 0;

    /** Deletes the given files, or moves them to the trash, and announces as deleted only those that
        have left their place, or were gone already; a file the trash refused stays listed.
        True when none of the files is left in place; otherwise the sentence to show goes to `error`
        where given: the refusal of a path that holds a name that is not valid UTF-8 (then no file is
        touched), or that some files could not be deleted or moved to the trashbin. */
    virtual bool deleteFiles (const juce::Array<juce::File>& files, bool toTrash, juce::String* error = nullptr) = 0;
};

// Rows are part of the interface: whoever includes the model can read them.
#include "library/FileListRow.h"
