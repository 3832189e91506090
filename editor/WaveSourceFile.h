#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** One audio file, or one multi-mono set of mono WAV files, opened once for reading and shared by
    reference count among every segment, undo action, clipboard entry and job that uses it.

    A temporary source (deleteFilesOnRelease) owns its files and deletes them when its last
    reference goes. The data below is fixed when the source is made. Its reader is not safe for two
    threads at once: a thread that reads on its own uses reopen() for a source of its own.
*/
class WaveSourceFile : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<WaveSourceFile>;

    ~WaveSourceFile() override;

    /** Opens a source over one file (through the format manager) or over two or more mono WAV files
        of a multi-mono set, in channel order. Returns null when no reader can be made; a source that
        failed to open deletes no file. */
    static Ptr create (juce::AudioFormatManager& formatManager, const juce::Array<juce::File>& files,
                       bool deleteFilesOnRelease);

    /** Reads numFrames frames from startFrame as floats in [-1, 1] (integer samples scaled by
        1 / 2147483647); frames before 0 and past the end read as silence. Returns false, with the
        destination cleared, when numChannels is not the source's channel count or the read fails. */
    virtual bool read (float* const* destChannels, int numChannels, juce::int64 startFrame, int numFrames) = 0;

    /** An independent source over the same files with a reader of its own, which never deletes them;
        null when the files cannot be opened any more. */
    virtual Ptr reopen (juce::AudioFormatManager& formatManager) = 0;

    juce::int64 getLengthInFrames() const noexcept { return reader != nullptr ? reader->lengthInSamples : 0; }

    /** The reader over the files: its bitsPerSample, lengthInSamples and metadataValues describe
        the source. */
    const std::unique_ptr<juce::AudioFormatReader> reader;
    /** The file, or the set's files in channel order. */
    const juce::Array<juce::File> files;
    const double sampleRate;
    const int numChannels;
    /** The reader delivers 32-bit integer samples. */
    const bool isInt32;
    /** The source owns its files and deletes them when it is destroyed. */
    const bool deleteFilesOnRelease;

protected:
    WaveSourceFile (std::unique_ptr<juce::AudioFormatReader> reader, const juce::Array<juce::File>& files,
                    bool deleteFilesOnRelease);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveSourceFile)
};
