#pragma once

#include "app/AsyncProgressDialog.h"
#include "editor/WaveCutList.h"
#include "editor/WaveTargetFormat.h"

#include <vector>

class WaveCutListBlockReader;
class WaveFileOutput;

/** Renders a cut list into target files: one file with every channel, or one mono WAV file per
    channel for a multi-mono set. The format of a single target follows its extension (".wav" and
    ".bwf" WAV, ".aif"/".aiff" AIFF, ".flac" FLAC, ".ogg" Ogg Vorbis), at the requested bit depth
    where the format offers it.

    The recording on disk is never at risk: the job writes new files beside the targets, checks
    every write, the flush and the close, opens them again to check rate, channels and length, and
    only then renames them over the targets, which keep their permission bits. A failed or
    cancelled job deletes the new files and leaves the targets exactly as they were. */
class WaveCutListRenderWorker : public AsyncProgressWorker
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveCutListRenderWorker>;
    using Callback = std::function<void (Ptr)>;

    /** Every target gets the same depth and metadata. originalFile is the recording that was
        opened: a FLAC target receives its tags and pictures, which the metadata cannot carry, and
        an Ogg Vorbis target its bit rate. */
    WaveCutListRenderWorker (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                             const juce::StringArray& targets, int bitsPerSample,
                             const juce::StringPairArray& metadata, const juce::File& originalFile = {});

    /** Target i gets the depth and metadata of targetFormats[i] (one entry per target): each member
        of a set its own. */
    WaveCutListRenderWorker (juce::AudioFormatManager& formatManager, const WaveCutList& cutList,
                             const juce::StringArray& targets, std::vector<WaveTargetFormat> targetFormats,
                             const juce::File& originalFile = {});
    ~WaveCutListRenderWorker() override;

    /** Message thread: starts the job behind the progress dialog; the callback receives the
        finished job. */
    static juce::Component::SafePointer<AsyncProgressDialog> launch (juce::AudioFormatManager& formatManager,
                                                                     const WaveCutList& cutList,
                                                                     const juce::StringArray& targets,
                                                                     std::vector<WaveTargetFormat> targetFormats,
                                                                     const juce::String& message,
                                                                     Callback onFinished,
                                                                     const juce::File& originalFile = {});

    const juce::StringArray& getTargets() const noexcept { return targets; }

protected:
    juce::String process() override;

private:
    juce::String writeBlocks (WaveCutListBlockReader& blocks, WaveFileOutput& output, juce::int64 total);

    juce::AudioFormatManager* formatManager;
    WaveCutList cutList;
    juce::StringArray targets;
    std::vector<WaveTargetFormat> targetFormats;
    juce::File originalFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveCutListRenderWorker)
};
