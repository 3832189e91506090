// A recording whose name takes the longest a name can (255 bytes) goes to the trash through the real
// program, without and with a window manager: the question box stays on the screen, trash-list (the
// peer, from trash-cli) lists the file under its whole path, and trash-restore brings it back byte
// for byte. The trash lies in the test's own folder.
#include "program/ProgramTestFixtures.h"

using namespace program_test;

namespace
{
/** The X screen's size, as xdotool reports it. */
juce::Rectangle<int> screenArea()
{
    const auto r = testing_support::runProgram ({ "xdotool", "getdisplaygeometry" });
    const auto sizes = juce::StringArray::fromTokens (r.output.trim(), " ", {});
    return sizes.size() == 2 ? juce::Rectangle<int> (sizes[0].getIntValue(), sizes[1].getIntValue()) : juce::Rectangle<int>();
}

// The first row of the file list in the main window of a first start (content 1280 x 960, the
// player drawer 200 deep).
constexpr int firstRowX = 600, firstRowY = 482;
} // namespace

class TrashLongNameProgramTest : public testing::TestWithParam<XSetup>
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "sox", "trash-list", "trash-restore", "sha256sum" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;
    }

    XConnection x;
    std::unique_ptr<WindowManagerProcess> windowManager;
    testing_support::TempFolder config, dataHome, data;
};

TEST_P (TrashLongNameProgramTest, AFileWithA255ByteNameGoesToTheTrashAndComesBackWhole)
{
    const auto root = data["Library"];
    const auto takes = root.getChildFile ("Takes");
    ASSERT_TRUE (takes.createDirectory().wasOk());

    // 5 + 123 × 2 + 4 = 255 bytes: the name inside the trash must be shortened to go beside ".trashinfo".
    const auto name = "Take_" + juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 123) + ".wav";
    ASSERT_EQ (name.getNumBytesAsUTF8(), (size_t) 255);
    const auto take = takes.getChildFile (name);
    ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", take.getFullPathName(),
                                              "synth", "0.5", "sine", "440" }).exitCode, 0);
    const auto hash = sha256Of (take);

    ProgramSettings settings;
    settings.roots.add (root);
    settings.openTreeIds.add (treeIdOf (root));
    settings.selectedTreeIds.add ("/root/" + treeIdOf (root) + "/" + treeIdOf (takes));
    settings.playerSelectMode = 0;   // a click only selects
    ASSERT_TRUE (writeProgramSettings (config["VORN/OMBRIX Wavorium/settings.xml"], settings));

    const auto dataHomeEntry = "XDG_DATA_HOME=" + dataHome.getFolder().getFullPathName();
    ProgramProcess program (config.getFolder(), { dataHomeEntry });
    ASSERT_TRUE (program.started());
    const auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u);
    settledArea (x, window);

    // Click the row and press Delete until the question shows: the folder is listed by then.
    Window confirm = 0;
    ASSERT_TRUE (waitFor ([&]
    {
        return clickAt (window, firstRowX, firstRowY) && pressKeys (window, { "Delete" })
            && (confirm = waitForWindow (x, 3000, "Confirm")) != 0;
    }, 60000)) << "the question about the file appeared";

    // The question names the whole path, yet stays on the screen with its buttons.
    const auto screen = screenArea();
    ASSERT_FALSE (screen.isEmpty());
    const auto box = settledArea (x, confirm);
    EXPECT_TRUE (screen.contains (box)) << box.toString() << " on " << screen.toString();

    // "m" is the first button's key: "Move to trashbin". Typed as the user types, to the box in front.
    juce::Thread::sleep (300);
    ASSERT_TRUE (xdotool ({ "key", "m" }));
    ASSERT_TRUE (waitFor ([&] { return ! take.exists(); }, 20000)) << "the file left its folder";
    EXPECT_TRUE (waitUntilGone (x, "Confirm", 5000));
    EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "no failure was reported";

    const auto list = testing_support::runProgram ({ "env", dataHomeEntry, "trash-list" });
    EXPECT_TRUE (list.output.contains (take.getFullPathName())) << list.output;

    x.requestClose (window);
    EXPECT_EQ (program.waitForExit (60000), 0);

    // trash-restore asks which entry to restore: the one and only, 0.
    const auto restore = testing_support::runProgram ({ "sh", "-c", "printf '0\\n' | env \"$0\" trash-restore \"$1\"",
                                                        dataHomeEntry, takes.getFullPathName() });
    ASSERT_TRUE (take.existsAsFile()) << restore.output;
    EXPECT_EQ (sha256Of (take), hash);
    EXPECT_TRUE (dataHome["Trash/files"].findChildFiles (juce::File::findFilesAndDirectories, false).isEmpty());
}

INSTANTIATE_TEST_SUITE_P (Program, TrashLongNameProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
