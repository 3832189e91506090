#pragma once

// What the program tests' fixtures share: the X setup they start under, a generated recording, the
// tree's id of a folder, the frame count and hash of a file as the peers read them, and a fixture
// that starts the program and drives it with plain keys and clicks as a user gives them.
#include "program/ProgramTestSupport.h"
#include "support/ScopedDataHome.h"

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

/** Settings whose library is the one root, open in the tree, with its folder listed chosen. */
inline ProgramSettings settingsListing (const juce::File& root, const juce::File& listed)
{
    ProgramSettings settings;
    settings.roots.add (root);
    settings.openTreeIds.add (treeIdOf (root));
    settings.selectedTreeIds.add ("/root/" + treeIdOf (root) + "/" + treeIdOf (listed));
    return settings;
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

// Places in the main window (content 1280 x 960 below the title bar): the menu bar's row, and the two
// selection read-outs at the right end of the player pane's top strip.
inline constexpr int menuBarY = 10;
inline constexpr int selectionStartX = 1121, selectionEndX = 1225, readOutY = 36;

/** Selects a range through the read-outs (a click opens each with its text selected), the keys sent
    to the window. */
inline bool selectThroughReadOuts (Window window, const juce::String& from, const juce::String& to)
{
    return clickAt (window, selectionStartX, readOutY) && typeText (window, from) && pressKeys (window, { "Return" })
        && clickAt (window, selectionEndX, readOutY) && typeText (window, to) && pressKeys (window, { "Return" });
}

/** A program test under each X setup: the program started with its settings and the trash in the
    test's own folder, driven with plain keys and clicks, and closed at the end without keeping a
    changed recording. */
class ProgramFixture : public testing::TestWithParam<XSetup>
{
protected:
    void TearDown() override
    {
        if (program != nullptr && program->isRunning())
        {
            x.requestClose (window);

            // A changed recording asks before quitting: the test does not keep it.
            if (waitForWindow (x, 5000, "File has been changed") != 0)
                answerBox (x, "File has been changed", "d");

            program->waitForExit (10000);
        }

        program.reset();
    }

    /** Writes the settings, starts the program and waits until its main window is shown and placed. */
    void startProgram (const ProgramSettings& settings)
    {
        const auto settingsFile = config["VORN/OMBRIX Wavorium/settings.xml"];
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (writeProgramSettings (settingsFile, settings));

        program = std::make_unique<ProgramProcess> (config.getFolder());
        ASSERT_TRUE (program->started());
        window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        settledArea (x, window);
    }

    /** Plain keys, as a user types them: nothing moves the X focus first. Each waits until the
        X server has the focus somewhere (with none, it drops keys; with the root, the window under
        the pointer gets them). */
    bool keys (const juce::StringArray& toPress)
    {
        for (auto& key : toPress)
        {
            juce::Thread::sleep (300);

            if (! waitFor ([&] { return x.getFocus() != None; }, 20000))
            {
                logStep ("no window holds the keyboard focus for the key " + key);
                return false;
            }

            if (! xdotool ({ "key", key }))
                return false;
        }

        juce::Thread::sleep (500);
        return true;
    }

    /** Types a text at once, as a user does after choosing an item, and presses Return. */
    bool typeAndReturn (const juce::String& text)
    {
        return xdotool ({ "type", "--delay", "60", text }) && keys ({ "Return" });
    }

    /** Clicks a place of the main window (a double click with repeat 2). */
    bool click (int cx, int cy, int button = 1, int repeat = 1)
    {
        const bool moved = xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (cx), juce::String (cy) });
        const bool clicked = moved
                          && (repeat == 1 ? xdotool ({ "click", juce::String (button) })
                                          : xdotool ({ "click", "--repeat", juce::String (repeat), "--delay", "80", juce::String (button) }));
        juce::Thread::sleep (500);
        return clicked;
    }

    /** Waits until an area of the main window shows other pixels than before: the program has
        answered a click (at once for a user, later on a loaded machine). */
    bool waitForChange (juce::Rectangle<int> area, const juce::Image& before)
    {
        const bool changed = before.isValid() && waitFor ([&] { return ! samePixels (x.capture (window, area), before); }, 20000);

        if (! changed)
            ADD_FAILURE() << "nothing changed; the window is in " << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "unchanged");

        return changed;
    }

    /** Opens a menu of the menu bar with a click and waits until its popup is shown and drawn
        (the click sent again while none came). */
    bool openMenu (int menuX)
    {
        return openMenuAt (x, window, menuX, menuBarY);
    }

    /** The framework names each popup menu's window "menu" (counting the windows misleads: the
        program's other windows come and go meanwhile). */
    bool waitForMenu()
    {
        return waitFor ([&] { return x.findWindow ("menu") != 0; }, 20000);
    }

    /** Selects a range of the open recording through the read-outs, typed as a user types. */
    bool selectInEditor (const juce::String& from, const juce::String& to)
    {
        const auto type = [] (const juce::String& text) { return xdotool ({ "type", "--delay", "40", text }); };
        return click (selectionStartX, readOutY) && keys ({ "ctrl+a" }) && type (from) && keys ({ "Return" })
            && click (selectionEndX, readOutY) && keys ({ "ctrl+a" }) && type (to) && keys ({ "Return" });
    }

    /** No question or message box is shown (every box of the program is one of these). */
    bool noBoxShown()
    {
        juce::Thread::sleep (1000);
        return x.findWindow ("Confirm") == 0 && x.findWindow ("ERROR") == 0 && x.findWindow ("Information") == 0;
    }

    /** The pixels of an area of the main window once they stay the same for a second (it repaints
        what a closed menu covered). */
    juce::Image settledImage (juce::Rectangle<int> area)
    {
        auto image = x.capture (window, area);

        for (int i = 0; i < 20; ++i)
        {
            juce::Thread::sleep (1000);
            auto next = x.capture (window, area);

            if (samePixels (next, image))
                break;

            image = next;
        }

        return image;
    }

    XConnection x;
    std::unique_ptr<WindowManagerProcess> windowManager;
    testing_support::TempFolder config, dataHome, data;
    const testing_support::ScopedDataHome trash { dataHome.getFolder() };   // the program inherits it
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;
};
} // namespace program_test
