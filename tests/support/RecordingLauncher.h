#pragma once

#include "app/ProcessLauncher.h"

namespace testing_support
{
/** A launcher that starts nothing and keeps the argument vector of every start it was asked for. */
struct RecordingLauncher : ProcessLauncher
{
    bool startDetached (const juce::StringArray& arguments) override
    {
        started.add (arguments);
        return true;
    }

    /** Each start's arguments joined by '|', for comparing whole calls at once. */
    juce::StringArray calls() const
    {
        juce::StringArray joined;

        for (auto& arguments : started)
            joined.add (arguments.joinIntoString ("|"));

        return joined;
    }

    juce::Array<juce::StringArray> started;
};
} // namespace testing_support
