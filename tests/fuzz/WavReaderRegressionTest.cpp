/*
 * Replays each kept fuzz input through the same check that the fuzz target runs, expects an empty
 * result and names the file on failure.
 */
#include "fuzz/WavReaderFuzzCheck.h"
#include "support/TestSupport.h"

// Every input the fuzzer found crashing, hanging or breaking an invariant is kept and replayed here.
TEST (WavReaderFuzzRegressions, ReplayEveryKeptInput)
{
    const auto sourceDir = juce::SystemStats::getEnvironmentVariable ("WAVORIUM_TEST_SOURCE_DIR", {});
    ASSERT_TRUE (sourceDir.isNotEmpty()) << "ctest sets WAVORIUM_TEST_SOURCE_DIR";
    const auto folder = juce::File (sourceDir).getChildFile ("fuzz/regressions");
    int replayed = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
    {
        // Files whose names start with a dot are skipped, so hidden files in the folder are never
        // replayed.
        if (entry.getFile().getFileName().startsWithChar ('.'))
            continue;

        juce::MemoryBlock bytes;
        ASSERT_TRUE (entry.getFile().loadFileAsData (bytes));
        EXPECT_EQ (checkWavReaderOnBytes (bytes.getData(), bytes.getSize()), juce::String())
            << entry.getFile().getFileName();
        ++replayed;
    }

    // A wrong or empty folder fails here instead of passing with zero checks.
    EXPECT_GT (replayed, 0) << "no regression inputs in " << folder.getFullPathName();
}
