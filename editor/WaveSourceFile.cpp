/*
 * Builds shared source objects on top of one audio reader and fixes their descriptive fields when
 * each is constructed. create() builds the implementation and discards it when no reader could be
 * opened.
 */
#include "editor/WaveSourceFile.h"
#include "editor/WaveSourceFileImpl.h"

namespace
{
bool readerUsesInt32 (const juce::AudioFormatReader* reader)
{
    // True only for 32-bit integer data; 32-bit float files give false.
    return reader != nullptr && reader->bitsPerSample == 32 && ! reader->usesFloatingPointData;
}
} // namespace

// When the reader is null, the files list is emptied, the rate and channel count are 0, and the
// delete flag is cleared, so a failed source cannot delete its files.
WaveSourceFile::WaveSourceFile (std::unique_ptr<juce::AudioFormatReader> r, const juce::Array<juce::File>& f,
                                bool deleteOnRelease)
    : reader (std::move (r)),
      files (reader != nullptr ? f : juce::Array<juce::File>()),
      sampleRate (reader != nullptr ? reader->sampleRate : 0.0),
      numChannels (reader != nullptr ? (int) reader->numChannels : 0),
      isInt32 (readerUsesInt32 (reader.get())),
      deleteFilesOnRelease (reader != nullptr && deleteOnRelease)
{
}

WaveSourceFile::~WaveSourceFile() = default;

WaveSourceFile::Ptr WaveSourceFile::create (juce::AudioFormatManager& formatManager,
                                            const juce::Array<juce::File>& files, bool deleteFilesOnRelease)
{
    Ptr source (new WaveSourceFileImpl (formatManager, files, deleteFilesOnRelease));

    // Dropping the only reference destroys the source; its delete flag is false, as set above.
    if (source->reader == nullptr)
        return {};

    return source;
}
