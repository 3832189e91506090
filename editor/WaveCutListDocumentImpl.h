#pragma once

#include "app/AppContext.h"
#include "app/AppNotificationCenter.h"
#include "app/ErrorBox.h"
#include "app/QuestionBox.h"
#include "editor/CuePositionKeys.h"
#include "editor/MetadataNodeImpl.h"
#include "editor/WaveCutListDocument.h"
#include "editor/WaveDocumentJobRunner.h"

#include <memory>
#include <optional>
#include <vector>

/** The editor document. One is created at start-up with the context and lives until shutdown; it
    registers itself with the notification hub.

    Every segment refers to a temporary file once the first edit has made the temporary copy: the
    copy, a rendered ramp, or a range pasted from the editor clipboard, which is shared by every
    document of the process and only ever holds ranges of temporary files. */
class WaveCutListDocumentImpl : public WaveCutListDocument,
                                public AppNotificationCenter::NotificationListener
{
public:
    using QuestionBox = ::QuestionBox;   // app/QuestionBox.h

    /** Lets the user choose the file to save as; an empty file when nothing was chosen. */
    using SaveAsChooser = std::function<void (const juce::File& initialFile, const juce::String& filter,
                                              std::function<void (const juce::File&)> onChosen)>;

    explicit WaveCutListDocumentImpl (AppContext* context);
    ~WaveCutListDocumentImpl() override;

    // juce::FileBasedDocument
    juce::String getDocumentTitle() override;
    void changed() override;

    // WaveCutListDocument
    void loadFilesAsync (const juce::Array<juce::File>& files, std::function<void (bool)> callback) override;
    void saveAsAsync (SaveCallback callback) override;
    void saveAsync (SaveCallback callback) override;
    void saveIfNeededAsync (SaveCallback callback) override;
    void closeAsync (bool force, SaveCallback callback) override;

    const juce::Array<juce::File>& getFiles() const override { return files; }
    bool isLoaded() const override;
    SampleRateAndChannels getSampleRateAndChannels() const override { return { sampleRate, numChannels }; }
    const WaveCutList& getCutList() const override { return cutList; }
    juce::int64 getTotalLength() const override { return totalLength; }
    MetadataNode& getMetadata() override { return metadataNode; }

    void addListener (Listener* listener) override;
    void removeListener (Listener* listener) override;

    bool canUndo() const override;
    bool canRedo() const override;
    bool canCut (Range range) const override       { return passesRangeTest (range); }
    bool canCopy (Range range) const override      { return passesRangeTest (range); }
    bool canPaste (juce::int64 position) const override;
    bool canDelete (Range range) const override    { return passesRangeTest (range); }
    bool canPick (Range range) const override      { return passesRangeTest (range); }
    bool canMute (Range range) const override      { return passesRangeTest (range); }
    bool canTcTrim (Range range) const override    { return passesRangeTest (range) && range.getStart() == 0; }
    bool canFadeIn (Range range) const override    { return passesRangeTest (range); }
    bool canFadeOut (Range range) const override   { return passesRangeTest (range); }
    bool canNormalize (Range range) const override { return passesRangeTest (range); }

    void beginTransaction (const juce::String& name) override;
    void endTransaction() override;
    juce::UndoManager* getUndoManager() override { return undoManager.get(); }
    bool undo() override;
    bool redo() override;

    bool cut (Range range) override;
    bool copy (Range range) override;
    bool paste (juce::int64 position) override;
    bool deleteRange (Range range) override;
    bool pick (Range range) override;
    bool mute (Range range) override;
    bool tcTrim (Range range) override;
    bool fadeIn (Range range) override;
    bool fadeOut (Range range) override;
    bool normalize (Range range, float gain) override;

    // AppNotificationCenter::NotificationListener
    void filesDeleted (const juce::Array<juce::File>&) override;
    /** Follows the program's own renames and moves of the document's files and of folders above
        them; an unchanged document whose files are gone closes. */
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves) override;
    void filesChanged (const juce::Array<juce::File>& changedFiles) override;

    /** Opens one file or the member files of a multi-mono set, in channel order, and takes over the
        source's metadata. Fails with "failed to open", leaving the document empty, or as it was when
        keepOnFailure is set (a load the user asked for). A path that holds a name that is not valid
        UTF-8 is refused before anything changes: the refusal (checkNameIsText) is shown in the error
        box and is the failure's text. */
    juce::Result loadFiles (const juce::Array<juce::File>& filesToLoad, bool keepOnFailure = false);

    /** The recording's metadata as the writer receives it (of a multi-mono set: the first
        member's, which the editor shows and edits). */
    const juce::StringPairArray& getMetadataValues() const noexcept { return metadata; }

    /** The metadata that file i of the document (0 the first) is saved with: each member of a set
        keeps its own, with every edit's changes made to it as to the first member's. Empty for an
        index out of range. */
    juce::StringPairArray getMemberMetadataValues (int index) const;

    bool canSaveInPlace() const noexcept { return saveInPlacePossible; }
    bool isWorkingOnTempCopy() const noexcept { return workingOnTempCopy; }

    /** True while a background job of the document runs; edits, undo and redo are refused then. */
    bool isBusy() const noexcept { return runningJobs > 0; }

    /** The editor clipboard shared by every document of the process (message thread only). */
    const WaveCutList& getClipboardContents() const noexcept { return *clipboard; }

    /** Puts another job runner in place of the program's (tests run the jobs their own way). */
    void setJobRunner (std::unique_ptr<WaveDocumentJobRunner> runner);

    /** Puts another error box in place of the asynchronous "ERROR" warning box. */
    void setErrorBox (ErrorBox box);

    /** Puts other question boxes in place of the asynchronous alert windows. */
    void setQuestionBox (QuestionBox box);

    /** Puts another chooser in place of the native "Save as" file chooser. */
    void setSaveAsChooser (SaveAsChooser chooser);

    /** The targets of a Save as to the chosen file: the file itself, or one member per channel of
        a multi-mono set, named after the chosen file with the channel suffixes of the document's
        files. */
    juce::Array<juce::File> makeSaveAsTargets (const juce::File& chosen) const;

    /** The message shown when normalizing a range whose peak is at most 0.000001. */
    static juce::String amplitudeTooSmallText() { return "Source amplitude is too small."; }

    /** The message shown when a processed range does not come back with the range's length. */
    static juce::String wrongProcessedLengthText() { return "The processed audio does not have the length of the range."; }

    /** The message shown when the temporary copy does not match the recording it was made of. */
    static juce::String wrongTempCopyText() { return "The temporary copy does not match the recording."; }

    /** Files of the document that exist but are no longer the files it opened or last saved (another
        file was moved or written in their place): saving in place would overwrite that file. */
    juce::Array<juce::File> getReplacedFiles() const;

    /** Files of the document that are gone and whose folder is missing or no longer on the disk it
        was on when they were opened or saved (a card taken out, its mount point left): writing them
        again there would put the recording where the user will not find it. */
    juce::Array<juce::File> getFilesAwayFromTheirDisk() const;

    /** The message shown when a save in place would write into such a folder. */
    static juce::String folderLeftItsDiskText (const juce::Array<juce::File>& away);

private:
    using Body = std::function<void()>;

    class ScopedTransaction;

    bool passesRangeTest (Range range) const;
    Range limitToList (Range range) const;
    bool performAction (juce::UndoableAction* action);
    void finishEdit (WaveCutListChangeKind kind, Range range, bool lengthMayChange);
    void markLoudnessUnknown();
    void movePositions (const std::function<void (CuePositionKeys&)>& edit);

    /** Gives the key, in every member's metadata for which newValueFor returns a value, that value
        (made from the member's own metadata), as steps of the open transaction. */
    void setInEachMember (const juce::String& key,
                          const std::function<std::optional<juce::String> (const juce::StringPairArray&)>& newValueFor);
    /** A value set through the metadata node: the later members that held what the first member
        held (the same value, or both without the key) take the new one; their own values stay. */
    void followFirstMember (const juce::String& key, bool existed, const juce::String& oldValue,
                            const juce::String& newValue);
    /** Each file's depth and metadata, for a save to as many targets. */
    std::vector<WaveTargetFormat> makeTargetFormats (int numTargets) const;
    bool acceptEdit (bool canDoIt, Body body);

    /** Runs the body once the document works on a temporary copy; when no copy can be made,
        onFailure hears whether the user cancelled it. */
    void ensureTempCopyThen (Body body, std::function<void (bool cancelled)> onFailure = {});
    /** True when the body ran. */
    bool tempCopyFinished (const WaveDocumentJobRunner::TempCopyOutcome& outcome, const Body& body);

    void cutNow (Range range);
    void copyNow (Range range);
    void pasteNow (juce::int64 position);
    void deleteNow (Range range);
    void pickNow (Range range);
    void tcTrimNow (Range range);
    void launchRamp (Range range, float startGain, float endGain, const juce::String& transactionName);
    void rampFinished (const WaveDocumentJobRunner::RampOutcome& outcome, Range requested, Range limited,
                       const juce::String& transactionName);
    void launchPeakDetect (Range range, float gain);
    void peakFinished (const WaveDocumentJobRunner::PeakOutcome& outcome, Range range, float gain);

    /** Runs a completion only when the document still exists and has not been reset since the job
        was launched; keeps the running-job count. */
    template <typename OutcomeType, typename Handler>
    WaveDocumentJobRunner::Completion<OutcomeType> makeCompletion (Handler handler);

    void answerSaveQuestion (int answer, SaveCallback callback);
    void saveInPlaceOrAs (SaveCallback callback);
    /** Which document, in which state: a load or any change gives another. */
    std::pair<juce::uint32, juce::uint32> getStateStamp() const noexcept { return { generation, changeCount }; }
    void saveAsChosen (juce::File chosen, SaveCallback callback, std::pair<juce::uint32, juce::uint32> openedFor);
    void render (const juce::Array<juce::File>& targets, SaveCallback callback);
    void launchRender (const juce::Array<juce::File>& targets, SaveCallback callback);
    void renderFinished (const WaveDocumentJobRunner::RenderOutcome& outcome, const juce::Array<juce::File>& targets,
                         const juce::Array<juce::File>& created, const juce::Array<juce::File>& rewritten,
                         const SaveCallback& callback);
    juce::String makeSaveQuestion();

    /** Which file on disk a path stood for when the document opened or saved it, and how it was
        then: a recording written again in place (the same file, truncated and rewritten by another
        program) is no longer the one that was opened either. */
    struct FileIdentity
    {
        bool known = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 size = 0, modifiedNs = 0;

        bool operator== (const FileIdentity& other) const noexcept
        {
            return known == other.known && device == other.device && inode == other.inode
                && size == other.size && modifiedNs == other.modifiedNs;
        }
    };

    static FileIdentity identityOf (const juce::File& file);
    static std::optional<juce::uint64> deviceOfFolder (const juce::File& file);
    /** Refuses a save into the document's own files while one of them is away from its disk;
        true when it refused (the error is shown and the callback told). */
    bool refuseSaveAwayFromTheDisk (const SaveCallback& callback);
    void setFiles (const juce::Array<juce::File>& newFiles);

    void followMoves (const juce::Array<AppNotificationCenter::FilePair>& moves);
    void reopenSourceAtFiles();
    void closeIfFilesGone();

    bool applyUndoOrRedo (bool isUndo);
    void reset();
    void closeNow();
    bool computeCanSaveInPlace() const;
    void showError (const juce::String& message);
    void showLoadFailure (const juce::Array<juce::File>& failedFiles);

    AppContext* const context;
    std::unique_ptr<juce::UndoManager> undoManager;
    int transactionDepth = 0;
    juce::ListenerList<Listener> listeners;
    juce::Array<juce::File> files;
    std::vector<FileIdentity> fileIdentities;   // one per file, taken when it was opened or saved
    std::vector<std::optional<juce::uint64>> folderDevices;   // the device of each file's folder then
    double sampleRate = 0.0;
    int numChannels = 0;
    WaveCutList cutList;
    int bitsPerSample = 0;
    bool sourceIsInt32 = false;
    bool saveInPlacePossible = false;
    bool workingOnTempCopy = false;
    juce::int64 totalLength = 0;
    juce::StringPairArray metadata { true };
    MetadataNodeImpl metadataNode { *this, metadata };
    // A set's members after the first, in channel order: their own metadata. Undo actions refer to
    // these maps, so the vector keeps its size from a load to the next reset.
    std::vector<juce::StringPairArray> laterMembersMetadata;
    juce::Array<int> fileBits;       // each file's own depth
    bool settingEachMember = false;  // the document itself sets values in every member
    WaveCutList* const clipboard;

    std::unique_ptr<WaveDocumentJobRunner> jobs;
    ErrorBox errorBox;
    juce::Array<juce::File> lastFailedLoad;   // and when its box was shown: one box per double click
    juce::uint32 lastFailedLoadTime = 0;
    QuestionBox questionBox;
    SaveAsChooser saveAsChooser;
    int runningJobs = 0;
    juce::uint32 generation = 0;   // advances on every reset: completions of older jobs are dropped
    juce::uint32 changeCount = 0;  // advances on every change

    JUCE_DECLARE_WEAK_REFERENCEABLE (WaveCutListDocumentImpl)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListDocumentImpl)
};
