/*
 * A test editor document that loads the way the real one does but offers no edits. A load builds
 * one source from the given files and a single segment over all of it, then tells the listeners
 * documentReset. A test can also set the cut list or swap the source directly, which sends
 * cutListChanged or sourceReplaced. loadFilesAsync records each request, then either loads at once
 * or keeps the load in pendingLoad until answerPendingLoad gives the user's answer.
 */
#pragma once

#include "editor/WaveCutListDocument.h"
#include "editor/WaveSourceFile.h"

#include <functional>
#include <vector>

namespace player_test
{
/** An editor document that loads files as the real one does (one source, one segment over all of
    it, documentReset to the listeners) and lets a test set the cut list directly. Edits are not
    offered. Loads answer at once, or, with askBeforeLoading, only when answerPendingLoad() is called,
    as when the user is asked whether to save first. */
class PlayerTestDocument : public WaveCutListDocument
{
public:
    explicit PlayerTestDocument (juce::AudioFormatManager& manager) : formatManager (manager) {}

    //==============================================================================
    bool load (const juce::Array<juce::File>& newFiles)
    {
        // The copy is taken before reset() because a caller may pass getFiles() itself, which
        // reset() empties; without the copy the load would see no files.
        const auto copy = newFiles;
        reset();

        // If no source can be made, the document stays reset and isLoaded() is false, yet
        // listeners still get documentReset and loads still counts the attempt.
        if (auto source = WaveSourceFile::create (formatManager, copy, false))
        {
            files = copy;
            rate = { source->sampleRate, source->numChannels };
            cutList = WaveCutList ({ { source, 0, source->getLengthInFrames() } });
        }

        listeners.call ([this] (Listener& l) { l.documentReset (this); });
        // Counts every call to load, whether it succeeded or failed.
        ++loads;
        return isLoaded();
    }

    /** As an edit would: a new list of the same sources and format. */
    void setCutList (const WaveCutList& list, WaveCutListChangeKind kind = WaveCutListChangeKind::wholeListChanged)
    {
        // Nothing checks that the list uses the loaded sources or format; the whole new length is
        // reported as changed.
        cutList = list;
        listeners.call ([this, kind] (Listener& l) { l.cutListChanged (this, kind, { 0, getTotalLength() }); });
    }

    /** As the temporary copy does when it replaces the source. */
    void replaceSource (const WaveSourceFile::Ptr& newSource)
    {
        // The old source is read from the first segment before any is overwritten; an empty list
        // reports a null old source.
        auto old = cutList.empty() ? WaveSourceFile::Ptr() : cutList.front().source;

        for (auto& segment : cutList)
            segment.source = newSource;

        listeners.call ([&] (Listener& l) { l.sourceReplaced (this, old, newSource); });
    }

    void close()
    {
        reset();
        listeners.call ([this] (Listener& l) { l.documentReset (this); });
    }

    void answerPendingLoad (bool userAgreed)
    {
        // pendingLoad is cleared before the call, so a callback that asks for another load can
        // park a new one. A second answer with nothing pending does nothing.
        auto pending = std::move (pendingLoad);
        pendingLoad = nullptr;

        if (pending != nullptr)
            pending (userAgreed);
    }

    // Read at each loadFilesAsync call; a request made while another is unanswered replaces it,
    // and the replaced callback is never called.
    bool askBeforeLoading = false;
    int loads = 0;
    std::vector<juce::Array<juce::File>> loadRequests;

    //==============================================================================
    void loadFilesAsync (const juce::Array<juce::File>& newFiles, std::function<void (bool)> callback) override
    {
        // Every request is recorded, including ones later refused or replaced.
        loadRequests.push_back (newFiles);
        auto run = [this, newFiles, callback] (bool agreed)
        {
            // A refusal skips load() entirely, so the document and loads stay unchanged and the
            // callback gets false.
            const auto ok = agreed && load (newFiles);
            if (callback != nullptr)
                callback (ok);
        };

        if (askBeforeLoading)
            pendingLoad = run;
        else
            run (true);
    }

    // Explicit saves report a cancelled save. saveIfNeededAsync reports success, so a caller that
    // saves before moving on goes ahead.
    void saveAsAsync (SaveCallback cb) override { if (cb) cb (userCancelledSave); }
    void saveAsync (SaveCallback cb) override { if (cb) cb (userCancelledSave); }
    void saveIfNeededAsync (SaveCallback cb) override { if (cb) cb (savedOk); }
    // The close happens before the callback, so the listeners have seen documentReset by the time
    // the callback runs.
    void closeAsync (bool, SaveCallback cb) override { close(); if (cb) cb (savedOk); }

    juce::String getDocumentTitle() override { return files.isEmpty() ? "untitled" : files[0].getFileNameWithoutExtension(); }
    const juce::Array<juce::File>& getFiles() const override { return files; }
    // Both files and a valid format are required; a failed load or close clears both.
    bool isLoaded() const override { return ! files.isEmpty() && rate.sampleRate > 0.0 && rate.numChannels > 0; }
    SampleRateAndChannels getSampleRateAndChannels() const override { return rate; }
    const WaveCutList& getCutList() const override { return cutList; }
    juce::int64 getTotalLength() const override { return WaveCutList::getTotalLength (cutList); }
    MetadataNode& getMetadata() override { return metadata; }

    // Null listeners are ignored rather than added.
    void addListener (Listener* l) override { if (l != nullptr) listeners.add (l); }
    void removeListener (Listener* l) override { listeners.remove (l); }
    int getNumListeners() const { return listeners.size(); }

    bool canUndo() const override { return false; }
    bool canRedo() const override { return false; }
    bool canCut (Range) const override { return false; }
    bool canCopy (Range) const override { return false; }
    bool canPaste (juce::int64) const override { return false; }
    bool canDelete (Range) const override { return false; }
    bool canPick (Range) const override { return false; }
    bool canMute (Range) const override { return false; }
    bool canTcTrim (Range) const override { return false; }
    bool canFadeIn (Range) const override { return false; }
    bool canFadeOut (Range) const override { return false; }
    bool canNormalize (Range) const override { return false; }
    void beginTransaction (const juce::String&) override {}
    void endTransaction() override {}
    juce::UndoManager* getUndoManager() override { return &undoManager; }
    bool undo() override { return false; }
    bool redo() override { return false; }
    bool cut (Range) override { return false; }
    bool copy (Range) override { return false; }
    bool paste (juce::int64) override { return false; }
    bool deleteRange (Range) override { return false; }
    bool pick (Range) override { return false; }
    bool mute (Range) override { return false; }
    bool tcTrim (Range) override { return false; }
    bool fadeIn (Range) override { return false; }
    bool fadeOut (Range) override { return false; }
    bool normalize (Range, float) override { return false; }

private:
    // Metadata that is never loaded and refuses every value.
    struct NoMetadata : MetadataNode
    {
        void addListener (Listener*) override {}
        void removeListener (Listener*) override {}
        bool isLoaded() const override { return false; }
        juce::String getValue (const juce::String&) const override { return {}; }
        bool setValue (const juce::String&, const juce::String&) override { return false; }
    };

    void reset()
    {
        files.clear();
        rate = {};
        cutList.clear();
    }

    juce::AudioFormatManager& formatManager;
    juce::Array<juce::File> files;
    SampleRateAndChannels rate;
    WaveCutList cutList;
    juce::UndoManager undoManager;
    NoMetadata metadata;
    juce::ListenerList<Listener> listeners;
    std::function<void (bool)> pendingLoad;
};
} // namespace player_test
