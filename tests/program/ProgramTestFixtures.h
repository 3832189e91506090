#pragma once

// What the program tests' fixtures share: the X setup they start under, a generated recording, the
// tree's id of a folder, and the frame count and hash of a file as the peers read them.
#include "program/ProgramTestSupport.h"

namespace program_test
{
/** Readies the X setup of a parametrised test: the tools it needs present, the machine-wide program
    lock taken (before a window manager starts, so that none starts under another test's program),
    and openbox started for XSetup::openbox. Empty when ready; else why the test is to be skipped. */
inline juce::String prepareXSetup (XConnection& x, XSetup setup, std::initializer_list<const char*> tools,
                                   std::unique_ptr<WindowManagerProcess>& windowManager)
{
    if (! x.isOpen())
        return "no X display (run the tests through scripts/test)";

    for (auto* tool : tools)
        if (testing_support::findProgram (tool).isEmpty())
            return juce::String (tool) + " is needed (scripts/test installs it)";

    holdMachineWideProgramLock();

    if (setup == XSetup::openbox)
    {
        windowManager = std::make_unique<WindowManagerProcess>();

        if (! windowManager->started())
            return "no window manager can run here (openbox missing or the display is shared)";
    }

    return {};
}

/** 10 s of stereo 16-bit noise at 48 kHz whose level steps every 0.2 s, so that a cut shows. */
inline bool writeNoiseRecording (const juce::File& file, int seed)
{
    constexpr int numFrames = 480000;
    juce::AudioBuffer<float> data (2, numFrames);

    for (int c = 0; c < 2; ++c)
    {
        juce::Random random (seed + c);

        for (int i = 0; i < numFrames; ++i)
            data.setSample (c, i, (random.nextFloat() - 0.5f) * (0.2f + 0.8f * (float) ((i / 9600) % 5) / 4.0f));
    }

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (data, 0, numFrames);
}

/** A folder's id in the tree's stored state. */
inline juce::String treeIdOf (const juce::File& folder)
{
    return folder.getFullPathName().replaceCharacter ('/', '\\');
}

/** The frames of a recording as soxi counts them. */
inline juce::int64 soxFrames (const juce::File& file)
{
    return testing_support::runProgram ({ "soxi", "-s", file.getFullPathName() }).output.trim().getLargeIntValue();
}

/** A file's SHA-256 as sha256sum gives it; a file it cannot read gives a text no hash equals. */
inline juce::String sha256Of (const juce::File& file)
{
    const auto r = testing_support::runProgram ({ "sha256sum", "-b", "--", file.getFullPathName() });
    return r.exitCode == 0 ? r.output.upToFirstOccurrenceOf (" ", false, false) : "unreadable " + file.getFullPathName();
}
} // namespace program_test
