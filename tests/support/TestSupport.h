#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>
#include <functional>

namespace testing_support
{
/** Runs the message loop until the condition holds or the timeout passes; returns the condition. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Runs the message loop for the given time. */
void pumpFor (int milliseconds);

/** A fresh folder under the temporary-files folder, deleted with everything in it on destruction. */
class TempFolder
{
public:
    TempFolder();
    ~TempFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File operator[] (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

private:
    juce::File folder;
    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

/** Full path of a program on PATH, or an empty text. */
juce::String findProgram (const juce::String& name);

/** Result of running another program. */
struct ProcessResult
{
    bool started = false;
    int exitCode = -1;
    juce::String output;   // standard output and standard error together
};

/** Runs a program with an argument vector (no shell); waits at most timeoutMs. */
ProcessResult runProgram (const juce::StringArray& arguments, int timeoutMs = 120000);

/** Runs one disabled test of this test program in a child process, with extra environment variables
    ("NAME=value"), for what a test must not do to its own process (lower its file size limit, say);
    the child's failure is this test's, and so is a child still running after timeoutMs (it is killed). */
void runChildTest (const juce::String& fullTestName, const juce::StringArray& environment = {}, int timeoutMs = 120000);

/** Runs a program and returns its standard output only, as bytes. */
juce::MemoryBlock runProgramForStdout (const juce::StringArray& arguments, bool* ok = nullptr, int timeoutMs = 120000);
} // namespace testing_support

/** Skips the current test with a clear message when a reference program is missing. */
#define WAVORIUM_REQUIRE_PROGRAM(name) \
    if (testing_support::findProgram (name).isEmpty()) \
        GTEST_SKIP() << "reference program '" << name << "' is not installed (scripts/test installs it)"
