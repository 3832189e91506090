#pragma once

#include <juce_core/juce_core.h>

/** The result texts of the editor's background jobs: empty on success, otherwise one of these.
    The document shows them in its "ERROR" box, except "canceled". */
struct WaveWorkerResult
{
    static juce::String invalidParameter()      { return "invalid parameter"; }
    static juce::String failedToOpen()          { return "failed to open"; }
    static juce::String failedToCreateWriter()  { return "failed to create a writer"; }
    static juce::String writerCreationFailed()  { return "writer creation failed"; }
    static juce::String readFailed()            { return "read failed"; }
    static juce::String writeFailed()           { return "write failed"; }
    static juce::String readerCreationFailed()  { return "reader creation failed"; }
    static juce::String fileCreationFailed()    { return "file creation failed"; }
    static juce::String canceled()              { return "canceled"; }

    /** A rendered file that does not open again with the expected rate, channels and length. */
    static juce::String verificationFailed()    { return "the written file does not read back correctly"; }

    /** The rendered files are complete but could not take the place of the targets. */
    static juce::String replaceFailed()         { return "the saved file could not replace the original"; }
};
