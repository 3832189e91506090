#pragma once

#include "editor/CheckedFileOutputStream.h"
#include "editor/WaveFileOutput.h"
#include "editor/WaveSourceFile.h"

/** The writer of a temporary source: new private temporary files (one, or one per channel), written
    as 32-bit float WAV and opened at the end as a source that deletes them on release. Until that
    source exists the files belong to this object, which deletes them when it goes. */
class WaveTempFileWriter
{
public:
    WaveTempFileWriter() = default;
    ~WaveTempFileWriter();

    /** Creates numFiles files for numChannels channels; false when the folder or a file cannot be
        made, or no writer. */
    bool open (int numFiles, double sampleRate, int numChannels);

    bool write (const float* const* channels, int numFrames) { return output.write (channels, numFrames); }

    /** Writes interleaved frames into a single file; false for a set of files or when a write failed. */
    bool writeInterleaved (const float* frames, int numFrames)  { return files.size() == 1 && output.writeFrames (frames, numFrames); }

    /** Completes the files; false when any write, flush or close failed. */
    bool close();

    /** Opens the finished files as a temporary source, checked to have the given rate, channels and
        length; null otherwise (and the files are deleted). */
    WaveSourceFile::Ptr createSource (juce::AudioFormatManager& formatManager, juce::int64 expectedFrames);

    const juce::Array<juce::File>& getFiles() const noexcept { return files; }

private:
    void deleteFiles();

    WaveFileOutput output;
    juce::Array<juce::File> files;
    std::vector<std::shared_ptr<const CheckedFileOutputStream::Status>> statuses;
    double sampleRate = 0;
    int numChannels = 0;

    JUCE_DECLARE_NON_COPYABLE (WaveTempFileWriter)
};
