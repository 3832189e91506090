#pragma once

#include <juce_core/juce_core.h>

/** Starts other programs (the file manager) from an argument vector, never through a shell, so no
    character of a file name can be read as a command. Tests put their own launcher in its place. */
class ProcessLauncher
{
public:
    virtual ~ProcessLauncher() = default;

    /** Starts arguments[0] (looked up on PATH) with the other entries as its arguments, each passed
        exactly as it is, and returns without waiting for it; true when the program was started. */
    virtual bool startDetached (const juce::StringArray& arguments) = 0;

    /** The launcher that really starts processes. */
    static ProcessLauncher& getSystemLauncher();
};
