/*
 * Registers the Windows Media file extensions under a format that opens nothing: every reader and
 * writer request returns null.
 */
#include "app/WindowsMediaAudioFormat.h"

WindowsMediaAudioFormat::WindowsMediaAudioFormat()
    : juce::AudioFormat ("Windows Media", ".mp3 .wmv .asf .wm .wma")
{
}

juce::AudioFormatReader* WindowsMediaAudioFormat::createReaderFor (juce::InputStream* sourceStream,
                                                                   bool deleteStreamIfOpeningFails)
{
    // Opening always fails here, so a stream handed over with this flag set is deleted; otherwise
    // the caller keeps it.
    if (deleteStreamIfOpeningFails)
        delete sourceStream;

    return nullptr;
}

juce::AudioFormatWriter* WindowsMediaAudioFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                                   const juce::StringPairArray&, int)
{
    return nullptr;
}
