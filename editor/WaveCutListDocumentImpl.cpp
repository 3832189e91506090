/*
 * Implements the wave editor's document on the message thread. Loading opens the files as one
 * source and starts a one-segment cut list. Each edit passes acceptEdit, which first makes the
 * list read from a temporary copy and then applies remove and insert actions through the undo
 * manager in a named transaction. Gain edits run a background ramp job, and normalize runs a peak
 * job before it. Saving renders the list to target files in a background job, after checks against
 * replaced files and lost disks. Job completions carry a weak reference and their launch
 * generation, so late results are dropped.
 */
#include "editor/WaveCutListDocumentImpl.h"
#include "app/SafeFileOperations.h"
#include "app/FolderChild.h"
#include "app/PathAfterMoves.h"
#include "app/QuestionBox.h"
#include "audiofiles/BextChunk.h"
#include "audiofiles/IxmlChunk.h"
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/MultiMonoFileName.h"
#include "audiofiles/MultiMonoWavAudioFormatReader.h"
#include "editor/CuePositionsUndoAction.h"
#include "editor/MetadataEditUndoAction.h"
#include "editor/WaveCutListDocumentNames.h"
#include "editor/WaveFileOutput.h"
#include "editor/WaveInsertUndoAction.h"
#include "editor/WaveRemoveUndoAction.h"
#include "editor/WaveWorkerResult.h"

#include <limits>
#include <sys/stat.h>

namespace
{
// The editor clipboard: one list for every document of the process. The lock guards only the
// count and the pointer; the contents are used on the message thread without it.
juce::SpinLock clipboardLock;
// How many live documents hold the clipboard; the first to acquire creates the list and the last
// to release takes it away.
int clipboardUsers = 0;
std::unique_ptr<WaveCutList> clipboardList;

WaveCutList* acquireClipboard()
{
    const juce::SpinLock::ScopedLockType lock (clipboardLock);

    // Post-increment: the list is made only when the count was 0 before this call.
    if (clipboardUsers++ == 0)
        clipboardList = std::make_unique<WaveCutList>();

    return clipboardList.get();
}

void releaseClipboard()
{
    std::unique_ptr<WaveCutList> last;

    {
        const juce::SpinLock::ScopedLockType lock (clipboardLock);

        // Only the last user moves the list into the local owner; while other users remain, the
        // list stays as it is.
        if (--clipboardUsers == 0)
            last = std::move (clipboardList);
    }

    // The list goes outside the lock: releasing its sources may delete temporary files.
}

// Adds without wrapping: a sum beyond the 64-bit range sticks at the nearest limit, so max - 5
// plus 10 gives max and min + 5 plus -10 gives min.
juce::int64 saturatingAdd (juce::int64 a, juce::int64 b)
{
    if (b > 0 && a > std::numeric_limits<juce::int64>::max() - b)
        return std::numeric_limits<juce::int64>::max();

    if (b < 0 && a < std::numeric_limits<juce::int64>::min() - b)
        return std::numeric_limits<juce::int64>::min();

    return a + b;
}

void showSaveAsChooser (const juce::File& initialFile, const juce::String& filter,
                        std::function<void (const juce::File&)> onChosen)
{
    auto chooser = std::make_shared<juce::FileChooser> ("Save as", initialFile, filter, true);

    // The completion holds the chooser until it has run.
    chooser->launchAsync (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting,
                          [chooser, onChosen = std::move (onChosen)] (const juce::FileChooser& finished)
                          {
                              // A cancelled chooser yields a default File, which saveAsChosen
                              // treats as a cancel.
                              if (onChosen)
                                  onChosen (finished.getResult());
                          });
}

// Each file name in double quotes, joined by a comma and a space, for the texts of the boxes.
juce::String quotedNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (auto& file : files)
        names.add (file.getFileName().quoted());

    return names.joinIntoString (", ");
}
} // namespace

//==============================================================================
/** Opens a transaction and closes it on every way out. */
class WaveCutListDocumentImpl::ScopedTransaction
{
public:
    ScopedTransaction (WaveCutListDocument& d, const juce::String& name) : document (d)
    {
        document.beginTransaction (name);
    }

    // Runs on every return path, including the early returns of pickNow and tcTrimNow, so the
    // depth count does not stay raised.
    ~ScopedTransaction() { document.endTransaction(); }

private:
    WaveCutListDocument& document;
    JUCE_DECLARE_NON_COPYABLE (ScopedTransaction)
};

//==============================================================================
WaveCutListDocumentImpl::WaveCutListDocumentImpl (AppContext* c)
    : context (c),
      undoManager (std::make_unique<juce::UndoManager>()),
      clipboard (acquireClipboard()),
      jobs (WaveDocumentJobRunner::createDefault()),
      errorBox (showErrorBox),
      questionBox (showQuestionBox),
      saveAsChooser (showSaveAsChooser)
{
    // Required: the destructor and every load, job launch and save dereference it without a check.
    jassert (context != nullptr);
    metadataNode.onChange = [this] { changed(); };
    // An edit of the first member's metadata through the node is passed on to the later members of
    // a multi-mono set.
    metadataNode.onValueSet = [this] (const juce::String& key, bool existed, const juce::String& oldValue,
                                      const juce::String& newValue)
    {
        followFirstMember (key, existed, oldValue, newValue);
    };
    // Brings in filesDeleted, filesMoved and filesChanged; removed again in the destructor.
    context->notificationCenter.addListener (this);
}

WaveCutListDocumentImpl::~WaveCutListDocumentImpl()
{
    context->notificationCenter.removeListener (this);
    // Clears every weak reference to this document at once, so pending job completions, question
    // boxes and choosers find null and do nothing.
    masterReference.clear();

    // The undo history and the list refer to sources; drop them before the clipboard may go.
    undoManager.reset();
    cutList.clear();
    releaseClipboard();
}

void WaveCutListDocumentImpl::setJobRunner (std::unique_ptr<WaveDocumentJobRunner> runner)
{
    // jobs is dereferenced with no check at each launch, so a null runner is not allowed.
    jassert (runner != nullptr);
    jobs = std::move (runner);
}

void WaveCutListDocumentImpl::setErrorBox (ErrorBox box)
{
    errorBox = errorBoxOrDefault (std::move (box));
}

void WaveCutListDocumentImpl::setQuestionBox (QuestionBox box)
{
    // An empty function restores the default box, so questionBox is always callable.
    questionBox = box ? std::move (box) : QuestionBox (showQuestionBox);
}

void WaveCutListDocumentImpl::setSaveAsChooser (SaveAsChooser chooser)
{
    saveAsChooser = chooser ? std::move (chooser) : SaveAsChooser (showSaveAsChooser);
}

void WaveCutListDocumentImpl::showError (const juce::String& message)
{
    // Checked here as well, so an empty hook only silences the message.
    if (errorBox)
        errorBox (message);
}

void WaveCutListDocumentImpl::showLoadFailure (const juce::Array<juce::File>& failedFiles)
{
    if (failedFiles.isEmpty())
        return;

    // A double click in a list that opens a selected row loads the row twice: one box for both.
    const auto now = juce::Time::getMillisecondCounter();
    // Unsigned subtraction stays correct across a wrap of the millisecond counter; with a 500 ms
    // timeout, the same files failing 300 ms apart show one box.
    const bool sameClick = failedFiles == lastFailedLoad
                           && now - lastFailedLoadTime <= (juce::uint32) juce::MouseEvent::getDoubleClickTimeout();
    // Remembered even when the box is skipped, so each repeat within the timeout of the previous
    // one stays silent.
    lastFailedLoad = failedFiles;
    lastFailedLoadTime = now;

    if (sameClick)
        return;

    const auto& first = failedFiles.getReference (0);
    // Several files are a multi-mono set, named by its set name with a .wav extension.
    const auto name = failedFiles.size() > 1 ? getMultiMonoSetName (first) + ".wav" : first.getFileName();
    showError ("failed to open " + name.quoted());
}

//==============================================================================
WaveCutListDocumentImpl::FileIdentity WaveCutListDocumentImpl::identityOf (const juce::File& file)
{
    struct stat info {};

    // An empty path or a failed stat gives a default identity whose known flag is false.
    if (file.getFullPathName().isEmpty() || ::stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return {};

    // Device, inode, size and modification time in nanoseconds. A file rewritten in place keeps
    // its device and inode, but a new size or time makes it compare unequal. A time of 12 s and 5
    // ns becomes 12000000005.
    return { true, (juce::uint64) info.st_dev, (juce::uint64) info.st_ino, (juce::int64) info.st_size,
             (juce::int64) info.st_mtim.tv_sec * 1000000000 + (juce::int64) info.st_mtim.tv_nsec };
}

std::optional<juce::uint64> WaveCutListDocumentImpl::deviceOfFolder (const juce::File& file)
{
    struct stat info {};
    const auto folder = file.getParentDirectory().getFullPathName();

    // Nothing when the path is empty or the parent cannot be stat'ed or is not a folder.
    if (file.getFullPathName().isEmpty() || ::stat (folder.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return std::nullopt;

    return (juce::uint64) info.st_dev;
}

void WaveCutListDocumentImpl::setFiles (const juce::Array<juce::File>& newFiles)
{
    files = newFiles;
    // Both vectors are rebuilt in step with files, one entry per file at the same index;
    // setFiles({}) empties all three.
    fileIdentities.clear();
    folderDevices.clear();

    for (auto& file : files)
    {
        fileIdentities.push_back (identityOf (file));
        folderDevices.push_back (deviceOfFolder (file));
    }
}

juce::Array<juce::File> WaveCutListDocumentImpl::getFilesAwayFromTheirDisk() const
{
    juce::Array<juce::File> away;

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& file = files.getReference (i);

        // A file that can still be stat'ed is where it was; only missing files need the folder
        // test.
        if (identityOf (file).known)
            continue;

        // A folder is the one it was while it is on the same disk; a mount point left behind by a
        // card that was taken out is a folder of another disk.
        const auto then = i < (int) folderDevices.size() ? folderDevices[(size_t) i] : std::nullopt;
        const auto now = deviceOfFolder (file);

        // A folder with no remembered device, a folder that is gone, and one now on another device
        // all count as away.
        if (! then.has_value() || ! now.has_value() || *then != *now)
            away.add (file);
    }

    return away;
}

juce::String WaveCutListDocumentImpl::folderLeftItsDiskText (const juce::Array<juce::File>& away)
{
    return "The folder of " + quotedNames (away) + " is no longer on the disk it came from; nothing was saved.";
}

bool WaveCutListDocumentImpl::refuseSaveAwayFromTheDisk (const SaveCallback& callback)
{
    const auto away = getFilesAwayFromTheirDisk();

    // False, with no box and no callback, when every file is at home; the caller then goes on to
    // save.
    if (away.isEmpty())
        return false;

    showError (folderLeftItsDiskText (away));

    // The callback still gets an answer, so a caller waiting on this save is not left hanging.
    if (callback)
        callback (juce::FileBasedDocument::failedToWriteToFile);

    return true;
}

juce::Array<juce::File> WaveCutListDocumentImpl::getReplacedFiles() const
{
    juce::Array<juce::File> replaced;

    // Bounded by both lists, since fileIdentities is filled only by setFiles while followMoves
    // also rewrites files.
    for (int i = 0; i < files.size() && i < (int) fileIdentities.size(); ++i)
    {
        const auto& remembered = fileIdentities[(size_t) i];
        const auto now = identityOf (files.getReference (i));

        // A file that is gone is written again as a new file; only another file in its place is at risk.
        if (remembered.known && now.known && ! (now == remembered))
            replaced.add (files.getReference (i));
    }

    return replaced;
}

//==============================================================================
void WaveCutListDocumentImpl::changed()
{
    // Counts every change, while the framework keeps only a flag.
    ++changeCount;
    WaveCutListDocument::changed();
}

juce::String WaveCutListDocumentImpl::getDocumentTitle()
{
    if (files.isEmpty())
        return "untitled";

    // Two or more files form a multi-mono set, titled by the set name of the first member.
    if (files.size() >= 2)
        return getMultiMonoSetName (files.getReference (0));

    return files.getReference (0).getFileNameWithoutExtension();
}

bool WaveCutListDocumentImpl::isLoaded() const
{
    // Loaded means files are named and the source gave a positive rate and channel count; reset
    // zeroes both, so a failed load is not loaded.
    return ! files.isEmpty() && sampleRate > 0.0 && numChannels > 0;
}

void WaveCutListDocumentImpl::addListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void WaveCutListDocumentImpl::removeListener (Listener* listener)
{
    if (listener != nullptr)
        listeners.remove (listener);
}

//==============================================================================
bool WaveCutListDocumentImpl::passesRangeTest (Range range) const
{
    // With total length 1000: [-50, 10) passes since 0 < 10, [1000, 1200) fails since 1000 is not
    // below 1000, and [5, 5) fails as empty.
    return isLoaded()
        && range.getStart() < range.getEnd()
        && juce::jmax (range.getStart(), (juce::int64) 0) < juce::jmin (totalLength, range.getEnd());
}

WaveCutListDocumentImpl::Range WaveCutListDocumentImpl::limitToList (Range range) const
{
    // Clips to the list: [-50, 10) becomes [0, 10), so actions get only frames that exist.
    return range.getIntersectionWith ({ 0, totalLength });
}

bool WaveCutListDocumentImpl::canPaste (juce::int64 position) const
{
    // The position may equal the total length, pasting at the end.
    if (! isLoaded() || position < 0 || position > totalLength || clipboard->empty())
        return false;

    // Only the first segment's source is compared; a clipboard segment with no source cannot be
    // pasted.
    const auto& source = clipboard->front().source;
    return source != nullptr && source->sampleRate == sampleRate && source->numChannels == numChannels;
}

bool WaveCutListDocumentImpl::canUndo() const
{
    // Undo and redo are offered only once the list works on the temporary copy.
    return isLoaded() && undoManager->canUndo() && workingOnTempCopy;
}

bool WaveCutListDocumentImpl::canRedo() const
{
    return isLoaded() && undoManager->canRedo() && workingOnTempCopy;
}

//==============================================================================
void WaveCutListDocumentImpl::beginTransaction (const juce::String& name)
{
    // Only the outermost begin opens a framework transaction: begin "cut" then begin "x" gives
    // depth 2 and one transaction named "cut".
    if (transactionDepth == 0)
        undoManager->beginNewTransaction (name);

    ++transactionDepth;
}

void WaveCutListDocumentImpl::endTransaction()
{
    // An end with no open begin is ignored, so the depth never goes negative.
    if (transactionDepth <= 0)
        return;

    // Later actions must not join the transaction just closed.
    if (--transactionDepth == 0)
        undoManager->beginNewTransaction();
}

bool WaveCutListDocumentImpl::performAction (juce::UndoableAction* action)
{
    // Owned at once, so an action refused below is deleted here.
    std::unique_ptr<juce::UndoableAction> owned (action);

    // The framework refuses (and asserts) while it is itself undoing or redoing.
    if (undoManager->isPerformingUndoRedo())
        return false;

    // From here the undo manager owns the action; perform also applies it.
    return undoManager->perform (owned.release());
}

void WaveCutListDocumentImpl::movePositions (const std::function<void (CuePositionKeys&)>& edit)
{
    // Cue points, regions and loops follow the audio, in the edit's own transaction; each member of
    // a set has its own.
    const auto moveIn = [this, &edit] (juce::StringPairArray& map)
    {
        CuePositionKeys positions (map);
        edit (positions);
        auto change = positions.getChange();
        // An edit that moves no position adds no undo action.
        return ! change.isEmpty() && performAction (new CuePositionsUndoAction (map, std::move (change)));
    };

    const auto firstChanged = moveIn (metadata);

    for (auto& member : laterMembersMetadata)
        moveIn (member);

    // Only the first member's change is announced, since the node holds that member's values.
    if (firstChanged)
        metadataNode.notifyListeners();
}

void WaveCutListDocumentImpl::markLoudnessUnknown()
{
    // The loudness was measured on the audio before this edit; a saved file must not state it.
    const juce::String unknown (juce::mod::BextChunk::loudnessNotKnown);

    // Each loudness key is overwritten only in members that already hold it; members without it
    // gain none.
    for (auto* key : juce::mod::BextChunk::loudnessKeys)
        setInEachMember (key, [key, &unknown] (const juce::StringPairArray& map)
        {
            return map.containsKey (key) ? std::optional<juce::String> (unknown) : std::nullopt;
        });
}

void WaveCutListDocumentImpl::setInEachMember (const juce::String& key,
                                               const std::function<std::optional<juce::String> (const juce::StringPairArray&)>& newValueFor)
{
    // While set, followFirstMember ignores the node's callback, so later members are not changed
    // twice for one value.
    const juce::ScopedValueSetter<bool> ownChange (settingEachMember, true);

    // The first member's through the node, which tells its listeners.
    if (const auto value = newValueFor (metadata))
        metadataNode.setValue (key, *value);

    // Later members change through undo actions that join the current transaction, so one undo
    // restores them; a member already holding the value gets no action.
    for (auto& member : laterMembersMetadata)
        if (const auto value = newValueFor (member); value.has_value() && member.getValue (key, {}) != *value)
            performAction (new MetadataEditUndoAction (member, key, *value));
}

void WaveCutListDocumentImpl::followFirstMember (const juce::String& key, bool existed, const juce::String& oldValue,
                                                 const juce::String& newValue)
{
    if (settingEachMember)
        return;

    // Only members whose state matched the first member's old state follow: if key X was a in the
    // first and second members and b in the third, setting the first to c changes the second only.
    for (auto& member : laterMembersMetadata)
        if (member.containsKey (key) == existed && member.getValue (key, {}) == oldValue)
            performAction (new MetadataEditUndoAction (member, key, newValue));
}

juce::StringPairArray WaveCutListDocumentImpl::getMemberMetadataValues (int index) const
{
    // Index 0 is the first member and 1 to n the later ones; any other index gives empty values.
    if (index == 0)
        return metadata;

    if (index > 0 && index <= (int) laterMembersMetadata.size())
        return laterMembersMetadata[(size_t) index - 1];

    return {};
}

std::vector<WaveTargetFormat> WaveCutListDocumentImpl::makeTargetFormats (int numTargets) const
{
    // A set saved to as many members: each keeps its own depth and metadata.
    const auto perMember = numTargets >= 2 && numTargets == fileBits.size()
                           && numTargets == (int) laterMembersMetadata.size() + 1;
    std::vector<WaveTargetFormat> formats;

    // A 3-member set with fileBits 24, 24, 16 and 2 later metadata maps, saved to 3 files, gives
    // each file its own depth and metadata; saved to one file, it gets the document's depth and
    // first-member metadata.
    for (int i = 0; i < numTargets; ++i)
        formats.push_back (perMember ? WaveTargetFormat { fileBits[i], getMemberMetadataValues (i) }
                                     : WaveTargetFormat { bitsPerSample, metadata });

    return formats;
}

void WaveCutListDocumentImpl::finishEdit (WaveCutListChangeKind kind, Range range, bool lengthMayChange)
{
    // Order matters: the loudness keys are marked first, the list is coalesced before its length
    // is read, and listeners hear of the edit last, after the changed flag.
    markLoudnessUnknown();
    WaveCutList::coalesce (cutList);

    // Ramps replace a range with one of equal length, so they skip the recount.
    if (lengthMayChange)
        totalLength = WaveCutList::getTotalLength (cutList);

    changed();
    // Listeners receive the range as requested, not as clipped to the list.
    listeners.call ([this, kind, range] (Listener& l) { l.cutListChanged (this, kind, range); });
}

bool WaveCutListDocumentImpl::undo() { return applyUndoOrRedo (true); }
bool WaveCutListDocumentImpl::redo() { return applyUndoOrRedo (false); }

bool WaveCutListDocumentImpl::applyUndoOrRedo (bool isUndo)
{
    if (! (isUndo ? canUndo() : canRedo()) || isBusy())
        return false;

    // When the undo manager itself fails, this still reports true, but nothing changed and no
    // listener or change flag is touched.
    if (! (isUndo ? undoManager->undo() : undoManager->redo()))
        return true;

    // The list is coalesced and its total recounted, since an undo may restore any length.
    WaveCutList::coalesce (cutList);
    totalLength = WaveCutList::getTotalLength (cutList);
    changed();

    const Range whole { 0, totalLength };
    listeners.call ([this, whole] (Listener& l) { l.cutListChanged (this, WaveCutListChangeKind::wholeListChanged, whole); });
    // An undo may have restored metadata too, so the node's listeners are told each time.
    metadataNode.notifyListeners();
    return true;
}

//==============================================================================
template <typename OutcomeType, typename Handler>
WaveDocumentJobRunner::Completion<OutcomeType> WaveCutListDocumentImpl::makeCompletion (Handler handler)
{
    // Counted at launch and counted down in the completion even when the result is dropped; jmax
    // keeps the count from going below 0.
    ++runningJobs;

    return [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), launchedIn = generation,
            handler = std::move (handler)] (const OutcomeType& outcome)
    {
        auto* self = weakThis.get();

        // The document was destroyed before the job ended.
        if (self == nullptr)
            return;

        self->runningJobs = juce::jmax (0, self->runningJobs - 1);

        // A load, reload or close since the launch: the outcome belongs to a list that is gone.
        if (launchedIn != self->generation)
            return;

        handler (*self, outcome);
    };
}

void WaveCutListDocumentImpl::ensureTempCopyThen (Body body, std::function<void (bool cancelled)> onFailure)
{
    // Already on the copy: the body runs now, before this returns.
    if (workingOnTempCopy)
    {
        body();
        return;
    }

    WaveSourceFile::Ptr source;

    // The first segment's source is copied; an empty list leaves the source null.
    if (! cutList.empty())
        source = cutList.front().source;

    // Wrapped by makeCompletion, so a copy that finishes after a reload, close or destruction runs
    // nothing.
    jobs->createTempCopy (context->formatManager, source, "Copying...",
                          makeCompletion<WaveDocumentJobRunner::TempCopyOutcome> (
                              [body, onFailure] (WaveCutListDocumentImpl& self, const WaveDocumentJobRunner::TempCopyOutcome& outcome)
                              {
                                  // onFailure runs whenever the body did not, cancels included,
                                  // and receives the job's cancel flag.
                                  if (! self.tempCopyFinished (outcome, body) && onFailure)
                                      onFailure (outcome.cancelled);
                              }));
}

bool WaveCutListDocumentImpl::tempCopyFinished (const WaveDocumentJobRunner::TempCopyOutcome& outcome, const Body& body)
{
    if (! outcome.succeeded())
    {
        // A cancel by the user ends silently.
        if (! outcome.cancelled)
            showError (outcome.result);

        return false;
    }

    auto newSource = outcome.tempSource;

    // A list that went empty, or a copy already in place, leaves the body unrun, so onFailure is
    // called.
    if (newSource == nullptr || cutList.empty() || workingOnTempCopy)
        return false;

    // The copy was read from the paths: when another file now sits there, it is not this recording.
    if (! getReplacedFiles().isEmpty())
    {
        showError (wrongTempCopyText());
        return false;
    }

    auto& first = cutList.front();
    // Kept in a local so the listeners still receive it after first.source is overwritten.
    const auto oldSource = first.source;

    // Edits on a copy that lacks frames of the recording would silently lose audio.
    if (newSource->sampleRate != sampleRate || newSource->numChannels != numChannels
        || newSource->getLengthInFrames() < first.end)
    {
        // For example, a segment ending at frame 48000 with a copy of 47999 frames is refused.
        showError (wrongTempCopyText());
        return false;
    }

    // Only the first segment moves to the copy; nothing is swapped when the job returned the same
    // source.
    if (newSource != oldSource)
        first.source = newSource;

    // Set before the listeners and the body run, so anything they start finds the copy in place
    // and runs at once.
    workingOnTempCopy = true;
    listeners.call ([this, &oldSource, &newSource] (Listener& l) { l.sourceReplaced (this, oldSource, newSource); });

    body();
    return true;
}

bool WaveCutListDocumentImpl::acceptEdit (bool canDoIt, Body body)
{
    if (! canDoIt || isBusy())
        return false;

    ensureTempCopyThen (std::move (body));
    return true;
}

//==============================================================================
bool WaveCutListDocumentImpl::cut (Range range)         { return acceptEdit (canCut (range),      [this, range] { cutNow (range); }); }
bool WaveCutListDocumentImpl::copy (Range range)        { return acceptEdit (canCopy (range),     [this, range] { copyNow (range); }); }
bool WaveCutListDocumentImpl::paste (juce::int64 pos)   { return acceptEdit (canPaste (pos),      [this, pos] { pasteNow (pos); }); }
bool WaveCutListDocumentImpl::deleteRange (Range range) { return acceptEdit (canDelete (range),   [this, range] { deleteNow (range); }); }
bool WaveCutListDocumentImpl::pick (Range range)        { return acceptEdit (canPick (range),     [this, range] { pickNow (range); }); }
bool WaveCutListDocumentImpl::tcTrim (Range range)      { return acceptEdit (canTcTrim (range),   [this, range] { tcTrimNow (range); }); }

bool WaveCutListDocumentImpl::mute (Range range)
{
    // Mute is a flat ramp of 0, which applyRamp carries out by clearing each channel.
    return acceptEdit (canMute (range), [this, range] { launchRamp (range, 0.0f, 0.0f, "mute"); });
}

bool WaveCutListDocumentImpl::fadeIn (Range range)
{
    // Fades run from 0 to 1, and below from 1 to 0, across the clipped range.
    return acceptEdit (canFadeIn (range), [this, range] { launchRamp (range, 0.0f, 1.0f, "fadein"); });
}

bool WaveCutListDocumentImpl::fadeOut (Range range)
{
    return acceptEdit (canFadeOut (range), [this, range] { launchRamp (range, 1.0f, 0.0f, "fadeout"); });
}

bool WaveCutListDocumentImpl::normalize (Range range, float gain)
{
    // Normalize needs two jobs: first the peak of the range, then a flat ramp by the factor found.
    return acceptEdit (canNormalize (range), [this, range, gain] { launchPeakDetect (range, gain); });
}

// The clipboard is set outside the undo history: undoing the cut restores the audio but not the
// previous clipboard.
void WaveCutListDocumentImpl::cutNow (Range range)
{
    *clipboard = WaveCutList::copyRange (cutList, range);

    const ScopedTransaction transaction (*this, "cut");
    // The removal uses the clipped range; listeners still get the requested one.
    const auto removed = limitToList (range);

    // Positions move and listeners hear of the edit only when the remove action was performed.
    if (performAction (new WaveRemoveUndoAction (cutList, removed)))
    {
        movePositions ([removed] (CuePositionKeys& positions) { positions.removeRange (removed); });
        finishEdit (WaveCutListChangeKind::rangeRemoved, range, true);
    }
}

void WaveCutListDocumentImpl::copyNow (Range range)
{
    *clipboard = WaveCutList::copyRange (cutList, range);
}

void WaveCutListDocumentImpl::pasteNow (juce::int64 position)
{
    // The clipboard is shared: it may have changed while the temporary copy was made.
    if (! canPaste (position))
        return;

    // A copy of the clipboard, so the insert action holds its own list.
    const auto pasted = *clipboard;
    const ScopedTransaction transaction (*this, "paste");

    // Measured before the insert: pasting 500 frames at 1000 reports the range [1000, 1500).
    const auto length = WaveCutList::getTotalLength (pasted);

    if (performAction (new WaveInsertUndoAction (cutList, pasted, position)))
    {
        movePositions ([position, length] (CuePositionKeys& positions) { positions.insertRange (position, length); });
        finishEdit (WaveCutListChangeKind::rangeInserted, { position, position + length }, true);
    }
}

void WaveCutListDocumentImpl::deleteNow (Range range)
{
    const ScopedTransaction transaction (*this, "delete");
    const auto removed = limitToList (range);

    if (performAction (new WaveRemoveUndoAction (cutList, removed)))
    {
        movePositions ([removed] (CuePositionKeys& positions) { positions.removeRange (removed); });
        finishEdit (WaveCutListChangeKind::rangeRemoved, range, true);
    }
}

void WaveCutListDocumentImpl::pickNow (Range range)
{
    // With total 1000 and range [200, 600): [600, 1000) goes first, then [0, 200), leaving 400
    // frames.
    const auto kept = limitToList (range);
    // The total before any removal, since the tail range and the position moves are measured in
    // it.
    const auto total = totalLength;
    const ScopedTransaction transaction (*this, "pick");

    // The tail first, so the head's positions are still valid.
    if (kept.getEnd() < total && ! performAction (new WaveRemoveUndoAction (cutList, { kept.getEnd(), total })))
        return;

    if (kept.getStart() > 0 && ! performAction (new WaveRemoveUndoAction (cutList, { 0, kept.getStart() })))
        return;

    // Positions move in the same tail-then-head order as the audio.
    movePositions ([kept, total] (CuePositionKeys& positions)
    {
        positions.removeRange ({ kept.getEnd(), total });
        positions.removeRange ({ 0, kept.getStart() });
    });

    // Reported as a whole-list change, with the range as requested.
    finishEdit (WaveCutListChangeKind::wholeListChanged, range, true);
}

void WaveCutListDocumentImpl::tcTrimNow (Range range)
{
    const auto removed = limitToList (range);
    const ScopedTransaction transaction (*this, "tctrim");

    if (! performAction (new WaveRemoveUndoAction (cutList, removed)))
        return;

    movePositions ([removed] (CuePositionKeys& positions) { positions.removeRange (removed); });
    // Coalesced and recounted here rather than in finishEdit, so the time reference and iXML sets
    // below join the same transaction ahead of the loudness marking and the notification.
    WaveCutList::coalesce (cutList);
    totalLength = WaveCutList::getTotalLength (cutList);

    // The time code still matches the first remaining sample: every member's own moves by the
    // frames removed. The sets join this transaction.
    const auto frames = removed.getLength();

    // Every member gets the key set, even one that lacked it; removing [0, 48000) at 48 kHz adds
    // 48000 frames, one second, to the reference.
    setInEachMember (bwfTimeReferenceKey, [frames] (const juce::StringPairArray& map)
    {
        const auto timeReference = parseBwfTimeReference (map.getValue (bwfTimeReferenceKey, {}));
        return std::optional<juce::String> (juce::String (saturatingAdd (timeReference, frames)));
    });

    // A recorder's iXML states the same start; both must name the new first sample.
    setInEachMember (juce::mod::IxmlChunk::key, [frames, rate = sampleRate] (const juce::StringPairArray& map)
    {
        const auto ixml = map.getValue (juce::mod::IxmlChunk::key, {});
        // Members without iXML are left alone; the move also needs the sample rate, captured by
        // value.
        return ixml.isEmpty() ? std::nullopt
                              : std::optional<juce::String> (juce::mod::IxmlChunk::moveTimeReference (ixml, frames, rate));
    });

    // Marked here by hand, since this edit does not pass through finishEdit.
    markLoudnessUnknown();

    changed();
    listeners.call ([this, range] (Listener& l) { l.cutListChanged (this, WaveCutListChangeKind::rangeRemoved, range); });
}

void WaveCutListDocumentImpl::launchRamp (Range range, float startGain, float endGain, const juce::String& transactionName)
{
    // Clipped at launch; the job reads the list as it stands now, and the completion checks the
    // result against this length.
    const auto limited = limitToList (range);

    jobs->createRamped (context->formatManager, cutList, limited, startGain, endGain, "Processing...",
                        makeCompletion<WaveDocumentJobRunner::RampOutcome> (
                            [range, limited, transactionName] (WaveCutListDocumentImpl& self,
                                                               const WaveDocumentJobRunner::RampOutcome& outcome)
                            {
                                // Both ranges travel with the completion: the clipped one for the
                                // replacement, the requested one for the listeners.
                                self.rampFinished (outcome, range, limited, transactionName);
                            }));
}

void WaveCutListDocumentImpl::rampFinished (const WaveDocumentJobRunner::RampOutcome& outcome, Range requested,
                                            Range limited, const juce::String& transactionName)
{
    if (! outcome.succeeded())
    {
        if (! outcome.cancelled)
            showError (outcome.result);

        return;
    }

    const auto processed = outcome.resultList;

    // An empty result means no replacement; the list stays as it was.
    if (processed.empty())
        return;

    // Inserting more or fewer frames than were removed would shift everything after the range.
    if (WaveCutList::getTotalLength (processed) != limited.getLength())
    {
        // For example, a clipped range of 1000 frames answered with 999 is refused.
        showError (wrongProcessedLengthText());
        return;
    }

    const ScopedTransaction transaction (*this, transactionName);

    // Remove and insert at the same start share one transaction, so a single undo puts the old
    // audio back.
    if (performAction (new WaveRemoveUndoAction (cutList, limited))
        && performAction (new WaveInsertUndoAction (cutList, processed, limited.getStart())))
    {
        finishEdit (WaveCutListChangeKind::rangeReplaced, requested, false);
    }
}

void WaveCutListDocumentImpl::launchPeakDetect (Range range, float gain)
{
    jobs->detectPeak (context->formatManager, cutList, limitToList (range), "Detecting...",
                      makeCompletion<WaveDocumentJobRunner::PeakOutcome> (
                          [range, gain] (WaveCutListDocumentImpl& self, const WaveDocumentJobRunner::PeakOutcome& outcome)
                          {
                              self.peakFinished (outcome, range, gain);
                          }));
}

void WaveCutListDocumentImpl::peakFinished (const WaveDocumentJobRunner::PeakOutcome& outcome, Range range, float gain)
{
    if (! outcome.succeeded())
    {
        if (! outcome.cancelled)
            showError (outcome.result);

        return;
    }

    // A peak at or below 0.000001, about -120 dB, is refused, since gain / peak would exceed a
    // million times the target.
    if (outcome.peak <= 0.000001f)
    {
        showError (amplitudeTooSmallText());
        return;
    }

    // A target of 1.0 over a peak of 0.5 gives 2.0, applied as a flat ramp; a factor of exactly 1
    // leaves the samples unchanged but still replaces the range.
    const auto factor = gain / outcome.peak;
    launchRamp (range, factor, factor, "normalize");
}

//==============================================================================
void WaveCutListDocumentImpl::reset()
{
    // A fresh undo manager: the framework keeps discarded redo steps in a stash that clearing the
    // history does not empty, and they would keep temporary files (of gigabytes) open.
    undoManager = std::make_unique<juce::UndoManager>();
    sampleRate = 0.0;
    numChannels = 0;
    // An open transaction count is dropped together with the old history.
    transactionDepth = 0;
    cutList.clear();
    bitsPerSample = 0;
    sourceIsInt32 = false;
    saveInPlacePossible = false;
    workingOnTempCopy = false;
    totalLength = 0;
    metadata.clear();
    laterMembersMetadata.clear();
    fileBits.clear();
    metadataNode.setLoaded (false);
    // Bumped so that every completion launched before this reset drops its result.
    ++generation;
}

juce::Result WaveCutListDocumentImpl::loadFiles (const juce::Array<juce::File>& filesToLoad, bool keepOnFailure)
{
    const auto newFiles = filesToLoad;   // may be the document's own list, as in a reload

    // Its path names another file, or none: saving would write there. What is open stays open.
    for (const auto& file : newFiles)
    {
        // The first unusable name stops the load before any state is touched.
        if (const auto refusal = checkNameIsText (file, false); refusal.isNotEmpty())
        {
            showError (refusal);
            return juce::Result::fail (refusal);
        }
    }

    WaveSourceFile::Ptr source;

    // A recording the user chose that cannot be opened leaves the one open as it was.
    if (keepOnFailure)
    {
        source = WaveSourceFile::create (context->formatManager, newFiles, false);

        if (source == nullptr)
            return juce::Result::fail (WaveWorkerResult::failedToOpen());
    }

    // Cleared without asking: loadFilesAsync asks first, and filesChanged reloads only an
    // unchanged document.
    if (hasChangedSinceSaved())
        setChangedFlag (false);

    // The files go first, so the old recording's identities and folder devices are dropped with
    // the rest.
    setFiles ({});
    reset();

    auto result = juce::Result::ok();

    // Without keepOnFailure, as in a reload, the files are opened only after the reset.
    if (source == nullptr)
        source = WaveSourceFile::create (context->formatManager, newFiles, false);

    if (source != nullptr)
    {
        setFiles (newFiles);
        bitsPerSample = (int) source->reader->bitsPerSample;
        sourceIsInt32 = source->isInt32;
        sampleRate = source->sampleRate;
        numChannels = source->numChannels;
        const auto length = source->getLengthInFrames();
        // The whole recording as one segment from frame 0.
        cutList.push_back ({ source, 0, length });
        totalLength = length;
        // Needs files, bitsPerSample and sourceIsInt32, all set above.
        saveInPlacePossible = computeCanSaveInPlace();
        metadata = source->reader->metadataValues;
        // Keys are matched regardless of case, here and in each later member.
        metadata.setIgnoresCase (true);

        // A set's members keep their own depth and metadata when saved.
        if (const auto* set = dynamic_cast<const MultiMonoWavAudioFormatReader*> (source->reader.get()))
        {
            for (int i = 0; i < set->getNumMembers(); ++i)
            {
                // One depth per member, the first included; metadata only for members 1 and up,
                // since the set reader's own values stand for the first.
                fileBits.add ((int) set->getMember (i).bitsPerSample);

                if (i > 0)
                {
                    laterMembersMetadata.push_back (set->getMember (i).metadataValues);
                    laterMembersMetadata.back().setIgnoresCase (true);
                }
            }
        }
        else
        {
            fileBits.add (bitsPerSample);
        }

        metadataNode.setLoaded (true);
        metadataNode.notifyListeners();
    }
    else
    {
        result = juce::Result::fail (WaveWorkerResult::failedToOpen());
        reset();
    }

    // Listeners and change listeners also hear of a failed load, which leaves the document empty.
    listeners.call ([this] (Listener& l) { l.documentReset (this); });
    sendChangeMessage();
    return result;
}

bool WaveCutListDocumentImpl::computeCanSaveInPlace() const
{
    if (files.isEmpty())
        return false;

    // The format is chosen by the first file's extension.
    auto* format = context->formatManager.findFormatForFileExtension (files.getReference (0).getFileExtension());

    if (format == nullptr)
        return false;

    // WAV can be written back unless the source was 32-bit integer.
    if (dynamic_cast<juce::mod::WavAudioFormat*> (format) != nullptr || dynamic_cast<juce::WavAudioFormat*> (format) != nullptr)
        return ! sourceIsInt32;

    // The AIFF and FLAC writers offer up to 24 bits: deeper samples, float or integer, would be cut.
    if (dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr || dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr)
        return bitsPerSample <= 24;

    // Ogg Vorbis can be saved in place; any other format goes through Save As.
    return dynamic_cast<juce::OggVorbisAudioFormat*> (format) != nullptr;
}

void WaveCutListDocumentImpl::closeNow()
{
    setFiles ({});
    reset();

    // An empty document has nothing left to save.
    if (hasChangedSinceSaved())
        setChangedFlag (false);

    // Listeners are told after the reset, so they see an empty, unloaded document.
    listeners.call ([this] (Listener& l) { l.documentReset (this); });
    sendChangeMessage();
}

//==============================================================================
void WaveCutListDocumentImpl::loadFilesAsync (const juce::Array<juce::File>& filesToLoad, std::function<void (bool)> callback)
{
    saveIfNeededAsync ([weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), filesToLoad,
                        callback = std::move (callback)] (juce::FileBasedDocument::SaveResult result)
    {
        // The document may be gone by the time the question is answered.
        auto* self = weakThis.get();
        bool loaded = false;

        // Discard also arrives as savedOk, so a discarded document is replaced as well; a cancel
        // loads nothing.
        if (self != nullptr && result == juce::FileBasedDocument::savedOk)
        {
            const auto result = self->loadFiles (filesToLoad, true);
            loaded = result.wasOk();

            // A refusal was said by the load itself.
            if (! loaded && result.getErrorMessage() == WaveWorkerResult::failedToOpen())
                self->showLoadFailure (filesToLoad);
        }

        if (callback)
            callback (loaded);
    });
}

juce::String WaveCutListDocumentImpl::makeSaveQuestion()
{
    // The placeholder becomes the quoted title, for example "take1" for take1.wav.
    return juce::String ("Do you want to save the changes to {DCNM}?").replace ("{DCNM}", getDocumentTitle().quoted());
}

void WaveCutListDocumentImpl::saveAsync (SaveCallback callback)
{
    const auto title = hasChangedSinceSaved() ? "File has been changed" : "Requested to save";

    // Save is answer 1; Cancel or any other answer becomes 0, which answerSaveQuestion turns into
    // a cancelled save.
    questionBox (title, makeSaveQuestion(), { "Save", "Cancel" },
                 [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), callback] (int answer)
                 {
                     if (auto* self = weakThis.get())
                         self->answerSaveQuestion (answer == 1 ? 1 : 0, callback);
                 });
}

void WaveCutListDocumentImpl::saveIfNeededAsync (SaveCallback callback)
{
    if (! hasChangedSinceSaved())
    {
        if (callback)
            callback (juce::FileBasedDocument::savedOk);

        return;
    }

    // Answer 1 saves, 2 discards and counts as savedOk, and any other answer cancels.
    questionBox ("File has been changed", makeSaveQuestion(), { "Save", "Discard changes", "Cancel" },
                 [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), callback] (int answer)
                 {
                     if (auto* self = weakThis.get())
                         self->answerSaveQuestion (answer, callback);
                 });
}

void WaveCutListDocumentImpl::answerSaveQuestion (int answer, SaveCallback callback)
{
    if (answer == 1)
        return saveInPlaceOrAs (std::move (callback));

    if (callback)
        callback (answer == 2 ? juce::FileBasedDocument::savedOk : juce::FileBasedDocument::userCancelledSave);
}

void WaveCutListDocumentImpl::saveInPlaceOrAs (SaveCallback callback)
{
    // A format that cannot be written back goes straight to Save As.
    if (! saveInPlacePossible)
        return saveAsAsync (std::move (callback));

    if (refuseSaveAwayFromTheDisk (callback))
        return;

    // Another recording moved or written to the document's path, or the recording written again in
    // its place, would be overwritten: ask first.
    const auto replaced = getReplacedFiles();

    // Nothing replaced: the files are rendered in place without a question.
    if (replaced.isEmpty())
        return render (files, std::move (callback));

    const auto message = replaced.size() == 1
                             ? quotedNames (replaced) + " is no longer the file that was opened. Do you want to replace it?"
                             : quotedNames (replaced) + " are no longer the files that were opened. Do you want to replace them?";

    questionBox ("Confirm", message, { "Replace", "Cancel" },
                 [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), targets = files, callback] (int answer)
                 {
                     auto* self = weakThis.get();

                     // Renders only if the document still names the same files as when asked; a
                     // load or move in the meantime cancels.
                     if (self != nullptr && answer == 1 && self->files == targets)
                         self->render (targets, callback);
                     else if (callback)
                         callback (juce::FileBasedDocument::userCancelledSave);
                 });
}

void WaveCutListDocumentImpl::saveAsAsync (SaveCallback callback)
{
    auto initialFile = files.isEmpty() ? juce::File() : files.getReference (0);

    // Never a folder that is gone (moved or deleted meanwhile): the nearest one still there.
    if (initialFile != juce::File() && ! initialFile.getParentDirectory().isDirectory())
    {
        auto folder = initialFile.getParentDirectory();

        // Walks up to the nearest existing folder; the root is its own parent, which ends the walk
        // there.
        while (! folder.isDirectory() && folder.getParentDirectory() != folder)
            folder = folder.getParentDirectory();

        initialFile = folderChild (folder, initialFile.getFileName());
    }

    // A multi-mono set is saved only as WAV files.
    const auto filter = files.size() >= 2 ? "*.wav" : "*.wav;*.aif;*.aiff;*.flac;*.ogg";

    // The desktop's chooser (zenity, kdialog) is another program and leaves the window usable.
    saveAsChooser (initialFile, filter,
                   [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), callback,
                    openedFor = getStateStamp()] (const juce::File& chosen)
                   {
                       if (auto* self = weakThis.get())
                           self->saveAsChosen (chosen, callback, openedFor);
                   });
}

juce::Array<juce::File> WaveCutListDocumentImpl::makeSaveAsTargets (const juce::File& chosen) const
{
    // A single file is written to the chosen name as it is.
    if (files.size() < 2)
        return { chosen };

    // For a set: the chosen name's set name as base, each member's channel suffix after it, in the
    // chosen folder.
    const auto base = makeMultiMonoBase (getMultiMonoSetName (chosen));
    const auto suffixes = getMultiMonoChannelSuffixes (files);
    const auto folder = chosen.getParentDirectory();
    juce::Array<juce::File> targets;

    for (auto& suffix : suffixes)
        targets.add (folderChild (folder, base + suffix + ".wav"));

    return targets;
}

void WaveCutListDocumentImpl::saveAsChosen (juce::File chosen, SaveCallback callback,
                                            std::pair<juce::uint32, juce::uint32> openedFor)
{
    // openedFor is the state stamp from when the chooser opened; any other stamp now means the
    // document moved on, and the choice is dropped.
    if (chosen != juce::File() && openedFor != getStateStamp())
    {
        // The name was chosen for what the document held then, perhaps over a file the chooser
        // confirmed for another recording.
        showError ("The recording was changed or another one opened while the file name was chosen; nothing was saved.");
        chosen = juce::File();
    }

    // The chooser's answer holds a name that is not valid UTF-8: it names another file, or none.
    if (const auto refusal = checkNameIsText (chosen, false); refusal.isNotEmpty())
    {
        showError (refusal);
        chosen = juce::File();
    }

    // A cancel, a refused name or a stale choice all end as a cancelled save.
    if (chosen == juce::File())
    {
        if (callback)
            callback (juce::FileBasedDocument::userCancelledSave);

        return;
    }

    // The name the chooser asked about: choosing take gives take.wav below, which is asked about
    // here if it exists.
    const auto confirmed = chosen;

    // The chooser here adds no extension of its own.
    if (WaveFileOutput::createFormatForFile (chosen) == nullptr)
        chosen = siblingFile (chosen, chosen.getFileName() + ".wav");

    const auto targets = makeSaveAsTargets (chosen);

    // The chooser asked only about the name it showed; any other existing target is asked about here.
    juce::Array<juce::File> unconfirmed;

    // Existing targets other than the confirmed one, such as the other members of a set, need a
    // question.
    for (auto& target : targets)
        if (target != confirmed && target.exists())
            unconfirmed.add (target);

    if (unconfirmed.isEmpty())
        return render (targets, std::move (callback));

    const auto message = unconfirmed.size() == 1
                             ? quotedNames (unconfirmed) + " already exists. Do you want to replace it?"
                             : quotedNames (unconfirmed) + " already exist. Do you want to replace them?";

    questionBox ("Confirm", message, { "Replace", "Cancel" },
                 [weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this), targets, callback] (int answer)
                 {
                     auto* self = weakThis.get();

                     if (self != nullptr && answer == 1)
                         self->render (targets, callback);
                     else if (callback)
                         callback (juce::FileBasedDocument::userCancelledSave);
                 });
}

void WaveCutListDocumentImpl::render (const juce::Array<juce::File>& targets, SaveCallback callback)
{
    // While isBusy() holds, the save ends as cancelled, and the caller still gets an answer.
    if (isBusy())
    {
        if (callback)
            callback (juce::FileBasedDocument::userCancelledSave);

        return;
    }

    // The render reads temporary files only, never a file it is about to overwrite. A save whose copy
    // fails ends as a failed save, so that a caller waiting for it (a quit, another recording) goes on.
    ensureTempCopyThen ([this, targets, callback] { launchRender (targets, callback); },
                        [callback] (bool cancelled)
                        {
                            // A cancelled copy is a cancelled save; any other failure is a failed
                            // write.
                            if (callback)
                                callback (cancelled ? juce::FileBasedDocument::userCancelledSave
                                                    : juce::FileBasedDocument::failedToWriteToFile);
                        });
}

void WaveCutListDocumentImpl::launchRender (const juce::Array<juce::File>& targets, SaveCallback callback)
{
    // Asked again after the temporary copy: the disk may have gone meanwhile.
    if (targets == files && refuseSaveAwayFromTheDisk (callback))
        return;

    juce::Array<juce::File> created, rewritten;

    for (auto& target : targets)
    {
        // An empty path or a missing file is created, and an existing one is rewritten; this
        // decides the notification sent afterwards.
        if (target.getFullPathName().isEmpty() || ! target.exists())
            created.add (target);
        else
            rewritten.add (target);
    }

    // What the metadata cannot hold (a FLAC recording's tags, an Ogg one's bit rate) goes with it.
    const auto originalFile = files.size() == 1 ? files.getReference (0) : juce::File();

    // One target format per target, per member for a set saved as many files.
    jobs->render (context->formatManager, cutList, targets, makeTargetFormats (targets.size()), "Writing...",
                  makeCompletion<WaveDocumentJobRunner::RenderOutcome> (
                      [targets, created, rewritten, callback] (WaveCutListDocumentImpl& self,
                                                               const WaveDocumentJobRunner::RenderOutcome& outcome)
                      {
                          self.renderFinished (outcome, targets, created, rewritten, callback);
                      }),
                  originalFile);
}

void WaveCutListDocumentImpl::renderFinished (const WaveDocumentJobRunner::RenderOutcome& outcome,
                                              const juce::Array<juce::File>& targets,
                                              const juce::Array<juce::File>& created,
                                              const juce::Array<juce::File>& rewritten,
                                              const SaveCallback& callback)
{
    if (! outcome.succeeded())
    {
        if (! outcome.cancelled)
            showError (outcome.result);

        // Cancel and failure are told apart for the caller, as in the copy's failure handler.
        if (callback)
            callback (outcome.cancelled ? juce::FileBasedDocument::userCancelledSave
                                        : juce::FileBasedDocument::failedToWriteToFile);
        return;
    }

    // From now on the document names the targets, with identities and folder devices taken afresh.
    setFiles (targets);
    // Cleared, so a WAV target now counts as writable in place.
    sourceIsInt32 = false;
    saveInPlacePossible = computeCanSaveInPlace();

    if (hasChangedSinceSaved())
        setChangedFlag (false);

    // The document hears of its own rewritten files first and reloads them.
    auto& hub = context->notificationCenter;

    if (! created.isEmpty())
        hub.notifyFilesCreated (created);

    if (! rewritten.isEmpty())
        hub.notifyFilesChanged (rewritten);

    sendChangeMessage();

    // savedOk comes last, after the document has taken on its new files.
    if (callback)
        callback (juce::FileBasedDocument::savedOk);
}

void WaveCutListDocumentImpl::closeAsync (bool force, SaveCallback callback)
{
    // A forced close or an unchanged document closes at once, without a question.
    if (force || ! hasChangedSinceSaved())
    {
        closeNow();

        if (callback)
            callback (juce::FileBasedDocument::savedOk);

        return;
    }

    saveIfNeededAsync ([weakThis = juce::WeakReference<WaveCutListDocumentImpl> (this),
                        callback = std::move (callback)] (juce::FileBasedDocument::SaveResult result)
    {
        // Closes on save or discard; a cancel or failed save keeps the document open, and the
        // callback gets the result either way.
        if (auto* self = weakThis.get(); self != nullptr && result == juce::FileBasedDocument::savedOk)
            self->closeNow();

        if (callback)
            callback (result);
    });
}

//==============================================================================
void WaveCutListDocumentImpl::filesDeleted (const juce::Array<juce::File>&)
{
    // Any deletion triggers the check; which files were deleted is not looked at.
    closeIfFilesGone();
}

void WaveCutListDocumentImpl::filesMoved (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    // The names follow the moves first, so the gone check tests the new paths.
    followMoves (moves);
    closeIfFilesGone();
}

void WaveCutListDocumentImpl::followMoves (const juce::Array<AppNotificationCenter::FilePair>& moves)
{
    juce::Array<juce::File> followed;

    for (auto& file : files)
        followed.add (juce::File::createFileWithoutCheckingPath (pathAfterMoves (file.getFullPathName(), moves)));

    // No file moved: nothing changes and no message is sent.
    if (followed == files)
        return;

    // The program renamed the files or a folder above them: the same files on disk, so the
    // identities taken when they were opened stay, and another file put in their place by another
    // program is still told apart from them.
    // A file the program moved is in the folder it was moved to.
    for (int i = 0; i < files.size() && i < (int) folderDevices.size(); ++i)
        if (followed.getReference (i) != files.getReference (i))
            folderDevices[(size_t) i] = deviceOfFolder (followed.getReference (i));

    files = followed;
    // The new names may have another extension, so the in-place test is made again.
    saveInPlacePossible = computeCanSaveInPlace();

    // After the first edit the list reads the temporary copy, so the files need no reopening.
    if (! workingOnTempCopy)
        reopenSourceAtFiles();

    sendChangeMessage();
}

void WaveCutListDocumentImpl::reopenSourceAtFiles()
{
    // Until the first edit the recording is read from its own files, and the temporary copy is made
    // by opening them again by name: that must find them under their new names, never another
    // file that came to an old one.
    if (cutList.empty() || ! getReplacedFiles().isEmpty())
        return;

    const auto oldSource = cutList.front().source;

    // A temporary source, or one already reading these paths, is left as it is.
    if (oldSource == nullptr || oldSource->deleteFilesOnRelease || oldSource->files == files)
        return;

    auto newSource = WaveSourceFile::create (context->formatManager, files, false);

    // The reopened files must match the old source in rate, channels and length; otherwise the old
    // source stays.
    if (newSource == nullptr || newSource->sampleRate != oldSource->sampleRate
        || newSource->numChannels != oldSource->numChannels
        || newSource->getLengthInFrames() != oldSource->getLengthInFrames())
        return;

    // Every segment reading the old source switches, not only the first.
    for (auto& segment : cutList)
        if (segment.source == oldSource)
            segment.source = newSource;

    listeners.call ([this, &oldSource, &newSource] (Listener& l) { l.sourceReplaced (this, oldSource, newSource); });
}

void WaveCutListDocumentImpl::closeIfFilesGone()
{
    // A document with unsaved changes stays open even when its files are gone.
    if (files.isEmpty() || hasChangedSinceSaved())
        return;

    // Another file moved into the place of the document's file counts as the file being gone.
    bool gone = ! getReplacedFiles().isEmpty();

    for (auto& file : files)
        gone = gone || file.getFullPathName().isEmpty() || ! file.exists();

    // Forced, so nothing is asked, and no callback waits for the result.
    if (gone)
        closeAsync (true, nullptr);
}

void WaveCutListDocumentImpl::filesChanged (const juce::Array<juce::File>& changedFiles)
{
    // A reload never throws away unsaved changes.
    if (hasChangedSinceSaved())
        return;

    for (auto& file : changedFiles)
    {
        if (files.contains (file))
        {
            // Reloads its own file list once, at the first changed file it names.
            loadFiles (files);
            return;
        }
    }
}
