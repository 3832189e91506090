#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/*  Reads a regular file through a descriptor of its own.

    The path is opened without blocking and refused unless what was opened is a regular file: opening a
    named pipe for reading waits until a writer comes, so a pipe named like a recording (or put in the
    place of one after it was listed) would stop the reading thread for ever. Reads use their own
    position, so copies made by reopen() on one descriptor never disturb each other.

    A read that the system refuses (a disk or a share that drops out) ends with the bytes read before
    the failure, and the stream keeps the error: a short read is then a failure, never the file's end.
*/
class RegularFileInputStream : public juce::InputStream
{
public:
    explicit RegularFileInputStream (const juce::File& file);
    ~RegularFileInputStream() override;

    /** False when the path could not be opened or is no regular file (a link to one is followed). */
    bool openedOk() const noexcept { return fd >= 0; }

    /** The error (an errno value) of the first read that failed, or 0. Reads go on being tried. */
    int getReadError() const noexcept { return readError; }
    bool hasFailed() const noexcept { return readError != 0; }

    /** How many reads have failed so far: a reader compares it before and after its own read. */
    juce::uint32 getNumFailedReads() const noexcept { return numFailedReads; }

    /** Another stream on the same open file, from its start; null when this one is not open. */
    std::unique_ptr<RegularFileInputStream> reopen() const;

    /** A reader for the file, as juce::AudioFormatManager::createReaderFor (const juce::File&) makes one
        (the formats that claim the file's extension, in their order), but read through this stream.
        None when a read fails while the reader reads the header. The framework's decoders (AIFF,
        FLAC, Ogg Vorbis) come wrapped in a CheckedAudioFormatReader, so a read that fails is a
        failure in every format, and Ogg Vorbis channels come in the program's order. */
    static std::unique_ptr<juce::AudioFormatReader> createReaderFor (juce::AudioFormatManager& formats,
                                                                     const juce::File& file);

    /** The same, read through another stream on an open file; the file's name picks the formats. */
    static std::unique_ptr<juce::AudioFormatReader> createReaderFor (juce::AudioFormatManager& formats,
                                                                     const juce::File& file,
                                                                     const RegularFileInputStream& opened);

    /** Whether the path still names the file this stream reads (the same device and inode). */
    bool isFileAt (const juce::File& path) const;

    juce::int64 getTotalLength() override;

    /** True at the end of the file, and after a read that failed until a read succeeds: a decoder
        that gets no bytes asks whether the stream ended, and libFLAC would ask again for ever. */
    bool isExhausted() override;
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override;
    bool setPosition (juce::int64 newPosition) override;

private:
    explicit RegularFileInputStream (int descriptorToOwn) : fd (descriptorToOwn) {}

    int fd = -1;
    juce::int64 position = 0;
    int readError = 0;
    juce::uint32 numFailedReads = 0;
    bool lastReadFailed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RegularFileInputStream)
};
