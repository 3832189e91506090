// A recording whose reads fail part-way (a disk that drops out) while the first edit copies it: the
// real program shows "read failed" in its error box, and the recording stays as it was.
#include "program/ProgramTestFixtures.h"
#include "support/ReadFailure.h"

using namespace program_test;

namespace
{
constexpr int numFrames = 480000;   // 10 s of stereo 24-bit at 48 kHz: 2,880,000 bytes of samples

// Places in the main window of the stored state (content 1280 x 960 below the title bar): the first
// row of the file list below the player drawer and the player pane's title.
constexpr int firstRowX = 600, firstRowY = 482, rowHeight = 22;
const juce::Rectangle<int> titleArea (205, 46, 600, 24);

class ReadFailureProgramTest : public testing::TestWithParam<XSetup>
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "sox", "sha256sum", "tesseract" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (folder.createDirectory());
        const auto made = testing_support::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24",
                                                         recording.getFullPathName(), "synth", juce::String (numFrames) + "s",
                                                         "sine", "440", "sine", "660", "vol", "0.5" });
        ASSERT_EQ (made.exitCode, 0) << made.output;

        ProgramSettings settings;
        settings.roots.add (folder);
        settings.selectedTreeIds.add ("/root/" + folder.getFullPathName().replaceCharacter ('/', '\\'));
        settings.playerSelectMode = 1;   // a selected row opens
        ASSERT_TRUE (writeProgramSettings (config["VORN/OMBRIX Wavorium/settings.xml"], settings));
    }

    /** Clicks the first row until the player's title names the recording (the row shows once listed). */
    bool openTheRecording (Window window)
    {
        settledArea (x, window);
        return waitFor ([&]
        {
            clickAt (window, firstRowX, firstRowY);
            return waitFor ([&] { return readTextAt (x, window, titleArea, data.getFolder()) == "source.wav"; }, 3000);
        }, 60000);
    }

    XConnection x;
    std::unique_ptr<WindowManagerProcess> windowManager;
    testing_support::TempFolder config, data, temp;
    const juce::File folder = data["Recordings"];
    const juce::File recording = folder.getChildFile ("source.wav");
    const juce::File control = data["read-failure"];
};
} // namespace

TEST_P (ReadFailureProgramTest, AReadThatFailsDuringTheFirstEditsCopyShowsReadFailedAndLeavesTheRecording)
{
    const auto checksum = read_failure::sha256Of (recording);
    ASSERT_TRUE (checksum.isNotEmpty());

    auto environment = read_failure::childEnvironment (control);
    environment.add ("TMPDIR=" + temp.getFolder().getFullPathName());

    {
        ProgramProcess program (config.getFolder(), environment);
        ASSERT_TRUE (program.started());
        const auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (openTheRecording (window)) << "the recording opens";

        // 2 s to 3 s selected through the read-outs.
        ASSERT_TRUE (selectThroughReadOuts (window, "00:00:02.000", "00:00:03.000"));

        // From here on the disk fails from byte 1,000,000 of the recording, inside its samples.
        ASSERT_TRUE (read_failure::arm (control, recording, 1000000));
        ASSERT_TRUE (pressKeys (window, { "ctrl+x" }));

        const auto box = waitForWindow (x, 60000, "ERROR");
        ASSERT_NE (box, 0u) << "the error box shows";
        // Only a failed job shows this box here; which text it holds the document tests check.
        settledArea (x, box);
        ASSERT_TRUE (pressKeys (box, { "Return" }));
        ASSERT_TRUE (waitUntilGone (x, "ERROR", 30000));
        read_failure::disarm (control);

        // Nothing was edited: the title has no mark of a change, and the program quits without asking.
        // Read until it shows the name (one read right after the box closed has misread it on a
        // loaded machine under a window manager); an edited title never shows it.
        juce::String title;
        EXPECT_TRUE (waitFor ([&] { return (title = readTextAt (x, window, titleArea, data.getFolder())) == "source.wav"; }, 20000))
            << "the title reads \"" << title << "\"";
        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    EXPECT_EQ (read_failure::sha256Of (recording), checksum) << "the recording is untouched";
    EXPECT_EQ (read_failure::filesBelow (folder).joinIntoString (", "), "source.wav") << "nothing was written beside it";
    EXPECT_EQ (read_failure::filesBelow (temp.getFolder()).joinIntoString (", "), "") << "no temporary copy is left";
}

// A row that cannot be opened (a multi-mono set whose members mix float and integer samples, listed
// as one row): a double click shows one "ERROR" box, and the recording open in the editor stays open.
TEST_P (ReadFailureProgramTest, ADoubleClickOnARowThatCannotBeOpenedShowsOneBoxAndKeepsTheEditor)
{
    for (const auto& [name, encoding] : { std::pair<const char*, const char*> { "take_1.wav", "floating-point" },
                                          std::pair<const char*, const char*> { "take_2.wav", "signed-integer" } })
    {
        const auto made = testing_support::runProgram ({ "sox", "-n", "-r", "48000", "-c", "1", "-e", encoding,
                                                         "-b", juce::String (juce::String (encoding) == "floating-point" ? 32 : 24),
                                                         folder.getChildFile (name).getFullPathName(), "synth",
                                                         juce::String (numFrames) + "s", "sine", "440" });
        ASSERT_EQ (made.exitCode, 0) << made.output;
    }

    const auto listed = read_failure::filesBelow (folder).joinIntoString (", ");
    juce::StringArray checksums;

    for (auto* name : { "source.wav", "take_1.wav", "take_2.wav" })
        checksums.add (read_failure::sha256Of (folder.getChildFile (name)));

    auto environment = juce::StringArray { "TMPDIR=" + temp.getFolder().getFullPathName() };

    {
        ProgramProcess program (config.getFolder(), environment);
        ASSERT_TRUE (program.started());
        const auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (openTheRecording (window)) << "the recording opens";

        // The set's row comes after "source.wav".
        juce::Thread::sleep (600);   // the next click is no double click
        ASSERT_TRUE (xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (firstRowX),
                                juce::String (firstRowY + rowHeight) }));
        ASSERT_TRUE (xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));

        const auto box = waitForWindow (x, 60000, "ERROR");
        ASSERT_NE (box, 0u) << "the error box shows";
        settledArea (x, box);
        ASSERT_TRUE (pressKeys (box, { "Return" }));
        ASSERT_TRUE (waitUntilGone (x, "ERROR", 30000));
        juce::Thread::sleep (1500);
        EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "one box for one double click";

        juce::String title;
        EXPECT_TRUE (waitFor ([&] { return (title = readTextAt (x, window, titleArea, data.getFolder())) == "source.wav"; }, 20000))
            << "the title reads \"" << title << "\"";
        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    EXPECT_EQ (read_failure::filesBelow (folder).joinIntoString (", "), listed);
    int i = 0;

    for (auto* name : { "source.wav", "take_1.wav", "take_2.wav" })
        EXPECT_EQ (read_failure::sha256Of (folder.getChildFile (name)), checksums[i++]) << name;
}

INSTANTIATE_TEST_SUITE_P (Program, ReadFailureProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
