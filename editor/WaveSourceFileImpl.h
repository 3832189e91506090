#pragma once

#include "audiofiles/RegularFileInputStream.h"
#include "editor/WaveSourceFile.h"

#include <memory>
#include <vector>

/** The source over one file or one multi-mono set. Usable only when it got a reader.

    A temporary source keeps its files open for as long as it lives and opens its own copies
    through them, so it can still be read when its folder is removed (a cleaner of the
    temporary-files folder, a user freeing space). */
class WaveSourceFileImpl : public WaveSourceFile
{
public:
    WaveSourceFileImpl (juce::AudioFormatManager& formatManager, const juce::Array<juce::File>& files,
                        bool deleteFilesOnRelease);
    ~WaveSourceFileImpl() override;

    bool read (float* const* destChannels, int numChannels, juce::int64 startFrame, int numFrames) override;
    Ptr reopen (juce::AudioFormatManager& formatManager) override;

private:
    using OpenFiles = std::vector<std::unique_ptr<RegularFileInputStream>>;

    WaveSourceFileImpl (juce::AudioFormatManager& formatManager, const juce::Array<juce::File>& files,
                        OpenFiles openFiles, bool deleteFilesOnRelease);

    /** One stream per file, held open; empty for a source that opens its files by name. */
    const OpenFiles openFiles;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSourceFileImpl)
};
