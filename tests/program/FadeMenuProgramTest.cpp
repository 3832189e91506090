// Fade in and fade out chosen from the "Wave Editor" menu of the real program, without and with a
// window manager, change the audio as a user expects: sox reads the file saved with "Save as".
#include "program/ProgramTestSupport.h"

using namespace program_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int numFrames = 480000;   // 10 s

/** A 440 Hz sine at half of full scale in both channels. */
bool writeSine (const juce::File& file)
{
    juce::AudioBuffer<float> data (2, numFrames);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numFrames; ++i)
            data.setSample (c, i, 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * i / rate));

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (data, 0, numFrames);
}

/** One value of sox's "stat" effect (e.g. "Maximum amplitude") over a part of the file. */
double soxStat (const juce::File& file, double start, double length, const juce::String& what)
{
    const auto r = testing_support::runProgram ({ "sox", file.getFullPathName(), "-n", "trim", juce::String (start, 3),
                                                  juce::String (length, 3), "stat" });

    for (auto& line : juce::StringArray::fromLines (r.output))
        if (line.startsWith (what + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

    ADD_FAILURE() << "sox gave no " << what << ": " << r.output;
    return -1;
}

// Places in the main window of a first start (content 1280 x 960 below the title bar): the menu
// bar's "Wave Editor", the first row of the file list, the selection read-outs and the waveform.
constexpr int waveEditorMenuX = 240, menuY = 10;
constexpr int firstRowX = 600, firstRowY = 482;
constexpr int selectionStartX = 1121, selectionEndX = 1225, readOutY = 36;
const juce::Rectangle<int> viewArea { 240, 110, 1000, 80 };
// The waveform fitted to the view: 0 s at x 249, 10 s at x 1252; a line through the dark band above
// the first lane.
constexpr double viewStartX = 249, viewPixelsPerSecond = 100.3;
constexpr int selectionProbeY = 100;
// The "Wave Editor" menu: 22 items and 6 separators of 10 pixels below a border of 2; "Fadein" is
// the eighth item, after two separators.
constexpr int menuItems = 22, menuSeparators = 6, separatorHeight = 10, menuBorder = 2, fadeInIndex = 7, separatorsBeforeFadeIn = 2;
} // namespace

class FadeMenuProgramTest : public testing::TestWithParam<XSetup>
{
protected:
    void SetUp() override
    {
        if (! x.isOpen())
            GTEST_SKIP() << "no X display (run the tests through scripts/test)";

        for (auto* program : { "xdotool", "sox", "soxi" })
            if (testing_support::findProgram (program).isEmpty())
                GTEST_SKIP() << program << " is needed (scripts/test installs it)";

        // Taken before a window manager starts, so that none starts under another test's program.
        holdMachineWideProgramLock();

        if (GetParam() == XSetup::openbox)
        {
            windowManager = std::make_unique<WindowManagerProcess>();

            if (! windowManager->started())
                GTEST_SKIP() << "no window manager can run here (openbox missing or the display is shared)";
        }
    }

    /** Waits until an area of the main window shows other pixels than before. */
    bool waitForChange (juce::Rectangle<int> area, const juce::Image& before)
    {
        return before.isValid() && waitFor ([&] { return ! samePixels (x.capture (window, area), before); }, 30000);
    }

    /** Whether the waveform shows the selection from one time to another: in the dark band above
        the first lane, the selection's colour lies inside it and another colour around it. */
    bool selectionShown (double from, double to)
    {
        // Short of the right edge: a window manager may place the window a pixel off the screen.
        const auto line = x.capture (window, { 0, selectionProbeY, 1200, 1 });
        const auto at = [&] (double t) { return line.getPixelAt (juce::roundToInt (viewStartX + t * viewPixelsPerSecond), 0); };
        return at (from - 0.3) == at (to + 0.3) && at (from + 0.2) == at (to - 0.2) && at (from + 0.2) != at (from - 0.3);
    }

    /** Types the selection (whole seconds) into the read-outs, again until the waveform shows it. */
    bool selectInEditor (int from, int to)
    {
        const auto text = [] (int seconds) { return juce::String::formatted ("00:00:%02d.000", seconds); };
        const auto type = [&] (int readOutX, int seconds)
        {
            return clickAt (window, readOutX, readOutY) && pressKeys (window, { "ctrl+a" }) && typeText (window, text (seconds))
                && pressKeys (window, { "Return" });
        };

        return waitFor ([&]
        {
            return type (selectionStartX, from) && type (selectionEndX, to)
                && waitFor ([&] { return selectionShown (from, to); }, 5000);
        }, 60000);
    }

    /** Opens "Wave Editor" and clicks the item of the given index after the given separators,
        once the edit shows in the waveform. */
    bool chooseWaveEditorItem (int index, int separatorsBefore)
    {
        const auto before = x.capture (window, viewArea);

        // Clicked again when a click went astray (the read-out still closing its editor, say).
        const auto menuShown = [&] { return x.findWindow ("menu") != 0; };

        if (! waitFor ([&] { return (menuShown() || clickAt (window, waveEditorMenuX, menuY)) && waitFor (menuShown, 3000); }, 30000))
            return false;

        const auto menu = x.findWindow ("menu");
        const auto area = settledArea (x, menu);
        // The item height follows the font: what the separators leave, shared by the items.
        const auto itemHeight = (area.getHeight() - menuSeparators * separatorHeight) / menuItems;
        const auto y = menuBorder + index * itemHeight + separatorsBefore * separatorHeight + itemHeight / 2;

        return clickAt (menu, 40, y) && waitUntilGone (x, "menu", 20000)
            && waitForChange (viewArea, before) && waitUntilGone (x, "Work in progress...", 60000);
    }

    XConnection x;
    std::unique_ptr<WindowManagerProcess> windowManager;
    testing_support::TempFolder config, data;
    Window window = 0;
};

TEST_P (FadeMenuProgramTest, FadeInAndFadeOutFromTheMenuRampTheSelection)
{
    const auto folder = data["Recordings"];
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto source = folder.getChildFile ("sine.wav");
    ASSERT_TRUE (writeSine (source));
    juce::MemoryBlock sourceBytes;
    ASSERT_TRUE (source.loadFileAsData (sourceBytes));

    ProgramSettings settings;
    settings.roots.add (folder);
    settings.selectedTreeIds.add ("/root/" + folder.getFullPathName().replaceCharacter ('/', '\\'));
    settings.keyMappings.add ({ 20, "save as", "ctrl + shift + S" });
    settings.playerSelectMode = 1;   // a click loads the row
    ASSERT_TRUE (writeProgramSettings (config["VORN/OMBRIX Wavorium/settings.xml"], settings));

    ProgramProcess program (config.getFolder());
    ASSERT_TRUE (program.started());
    window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u);
    settledArea (x, window);

    // Click the row until the waveform shows.
    const auto empty = x.capture (window, viewArea);
    ASSERT_TRUE (waitFor ([&] { return clickAt (window, firstRowX, firstRowY) && waitForChange (viewArea, empty); }, 60000))
        << "the recording opened";
    juce::Thread::sleep (500);

    ASSERT_TRUE (selectInEditor (2, 4));
    ASSERT_TRUE (chooseWaveEditorItem (fadeInIndex, separatorsBeforeFadeIn)) << "Fadein";
    ASSERT_TRUE (selectInEditor (6, 8));
    ASSERT_TRUE (chooseWaveEditorItem (fadeInIndex + 1, separatorsBeforeFadeIn)) << "Fadeout";

    const auto target = folder.getChildFile ("faded.wav");
    // Pressed again when the keys went astray (the edit's progress window just closing, say).
    Window chooser = 0;
    ASSERT_TRUE (waitFor ([&]
    {
        return (chooser = x.findWindow ("Save as")) != 0
            || (pressKeys (window, { "ctrl+shift+s" }) && (chooser = waitForWindow (x, 5000, "Save as")) != 0);
    }, 60000)) << "the framework's own file chooser opens";
    const auto chooserArea = settledArea (x, chooser);
    ASSERT_TRUE (clickAt (chooser, chooserArea.getWidth() / 2, chooserArea.getHeight() - 70));   // the name box
    ASSERT_TRUE (pressKeys (chooser, { "ctrl+a" }));
    ASSERT_TRUE (typeText (chooser, "faded.wav"));
    ASSERT_TRUE (pressKeys (chooser, { "Return" }));
    ASSERT_TRUE (waitUntilGone (x, "Save as", 30000));
    ASSERT_TRUE (waitFor ([&] { return target.existsAsFile(); }, 60000));
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));

    x.requestClose (window);
    EXPECT_EQ (program.waitForExit (60000), 0);

    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", target.getFullPathName() }).output.trim(), juce::String (numFrames));

    // Outside the two ranges the sine is untouched; inside they rise from silence and fall to it,
    // linearly (the mean square of a ramped sine is a third of the sine's).
    struct Part { double start, length; double minPeak, maxPeak; };
    const Part parts[] = {
        { 0.5, 1.0, 0.49, 0.51 },
        { 2.0, 0.1, 0.0, 0.03 },
        { 3.9, 0.1, 0.46, 0.51 },
        { 4.5, 1.0, 0.49, 0.51 },
        { 6.0, 0.1, 0.46, 0.51 },
        { 7.9, 0.1, 0.0, 0.03 },
        { 8.5, 1.0, 0.49, 0.51 },
    };

    for (const auto& part : parts)
    {
        const auto peak = soxStat (target, part.start, part.length, "Maximum amplitude");
        EXPECT_GE (peak, part.minPeak) << part.start;
        EXPECT_LE (peak, part.maxPeak) << part.start;
    }

    const auto sineRms = 0.5 / std::sqrt (2.0);

    for (const double start : { 2.0, 6.0 })
        EXPECT_NEAR (soxStat (target, start, 2.0, "RMS     amplitude"), sineRms / std::sqrt (3.0), 0.01) << start;

    juce::MemoryBlock after;
    ASSERT_TRUE (source.loadFileAsData (after));
    EXPECT_TRUE (after == sourceBytes) << "the source is untouched";
}

INSTANTIATE_TEST_SUITE_P (Program, FadeMenuProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
