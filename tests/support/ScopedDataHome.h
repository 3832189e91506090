#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace testing_support
{
/** Points the user's trash (XDG_DATA_HOME) into a folder of the test while it lives. */
struct ScopedDataHome
{
    explicit ScopedDataHome (const juce::File& folder)
        : hadPrevious (std::getenv ("XDG_DATA_HOME") != nullptr),
          previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
    {
        ::setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedDataHome()
    {
        if (hadPrevious)
            ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    }

    const bool hadPrevious;
    const juce::String previous;
};
} // namespace testing_support
