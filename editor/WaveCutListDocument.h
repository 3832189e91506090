#pragma once

#include "editor/MetadataNode.h"
#include "editor/WaveCutList.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>

/** What an edit, undo or redo did to the cut list, as told to the document's listeners. */
enum class WaveCutListChangeKind : int
{
    wholeListChanged = 0,   // undo, redo, pick
    rangeInserted = 1,      // paste
    rangeRemoved = 2,       // cut, delete, time-code trim
    rangeReplaced = 3       // mute, fade in, fade out, normalize
};

/** The one recording that the wave editor has open: its source files, the cut list over them, its
    metadata and the undo history, with the edits the editor offers.

    Editing is non-destructive: before the first edit the document moves its cut list onto a private
    temporary copy of the source, and no edit touches a file on disk. The framework's own loading
    and saving machinery is not used; loading, saving and closing take completion callbacks because
    they may ask the user or run a background job. Everything runs on the message thread. */
class WaveCutListDocument : public juce::FileBasedDocument
{
public:
    using SaveCallback = std::function<void (juce::FileBasedDocument::SaveResult)>;
    using Range = juce::Range<juce::int64>;

    struct SampleRateAndChannels
    {
        double sampleRate = 0.0;
        int numChannels = 0;
    };

    /** Listeners are called newest first and may remove themselves while they are called. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The document was loaded, reloaded, closed or reset. */
        virtual void documentReset (WaveCutListDocument*) {}

        /** The temporary copy replaced the source in the cut list. */
        virtual void sourceReplaced (WaveCutListDocument*, WaveSourceFile::Ptr /*oldSource*/,
                                     WaveSourceFile::Ptr /*newSource*/) {}

        /** An edit, undo or redo changed the cut list; the range is the one that was requested. */
        virtual void cutListChanged (WaveCutListDocument*, WaveCutListChangeKind, const Range&) {}
    };

    WaveCutListDocument();
    ~WaveCutListDocument() override;

    // The framework's document interface; the loading and saving entry points are not used.
    juce::Result loadDocument (const juce::File&) override;
    juce::Result saveDocument (const juce::File&) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened (const juce::File&) override;

    /** Offers to save a changed document first; on savedOk loads the files and passes whether that
        succeeded; otherwise passes false and loads nothing. */
    virtual void loadFilesAsync (const juce::Array<juce::File>& files, std::function<void (bool)> callback) = 0;
    virtual void saveAsAsync (SaveCallback callback) = 0;
    virtual void saveAsync (SaveCallback callback) = 0;
    /** savedOk at once when unchanged; otherwise asks whether to save, discard or cancel. */
    virtual void saveIfNeededAsync (SaveCallback callback) = 0;
    virtual void closeAsync (bool force, SaveCallback callback) = 0;

    virtual const juce::Array<juce::File>& getFiles() const = 0;
    virtual bool isLoaded() const = 0;
    virtual SampleRateAndChannels getSampleRateAndChannels() const = 0;
    virtual const WaveCutList& getCutList() const = 0;
    virtual juce::int64 getTotalLength() const = 0;
    virtual MetadataNode& getMetadata() = 0;

    /** Null and a listener already present are ignored. */
    virtual void addListener (Listener* listener) = 0;
    virtual void removeListener (Listener* listener) = 0;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;

    /** The range test: loaded, start < end and the range overlaps [0, total length). */
    virtual bool canCut (Range range) const = 0;
    virtual bool canCopy (Range range) const = 0;
    /** Loaded, 0 <= position <= total length, and the editor clipboard holds audio of the
        document's sample rate and channel count. */
    virtual bool canPaste (juce::int64 position) const = 0;
    virtual bool canDelete (Range range) const = 0;
    virtual bool canPick (Range range) const = 0;
    virtual bool canMute (Range range) const = 0;
    /** The range test, and the range starts at 0. */
    virtual bool canTcTrim (Range range) const = 0;
    virtual bool canFadeIn (Range range) const = 0;
    virtual bool canFadeOut (Range range) const = 0;
    virtual bool canNormalize (Range range) const = 0;

    /** Transactions nest: actions of an inner pair join the outermost open transaction. */
    virtual void beginTransaction (const juce::String& name) = 0;
    virtual void endTransaction() = 0;
    virtual juce::UndoManager* getUndoManager() = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;

    /** Each edit runs its can-test; when it fails the edit returns false and does nothing. True
        means only that the edit was accepted: it may wait for the temporary copy or a background
        job, and may still end with an error box instead of a change. */
    virtual bool cut (Range range) = 0;
    virtual bool copy (Range range) = 0;
    virtual bool paste (juce::int64 position) = 0;
    virtual bool deleteRange (Range range) = 0;
    virtual bool pick (Range range) = 0;
    virtual bool mute (Range range) = 0;
    /** Removes a range that starts at 0 and advances the time reference by what was removed. */
    virtual bool tcTrim (Range range) = 0;
    virtual bool fadeIn (Range range) = 0;
    virtual bool fadeOut (Range range) = 0;
    /** gain: the target peak as a linear factor. */
    virtual bool normalize (Range range, float gain) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListDocument)
};
