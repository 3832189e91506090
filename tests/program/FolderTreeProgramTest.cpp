// The folder tree in the real program: a folder renamed through F2 and moved to the trash through
// Delete and the question's "Move to trashbin".
#include "app/RecycleBin.h"
#include "program/ProgramTestSupport.h"

using namespace program_test;

TEST (Program, FolderTreeRenamesAndTrashesAFolder)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config, dataHome, data;
    const auto root = data["Rec"];
    ASSERT_TRUE (root.getChildFile ("Day1").createDirectory().wasOk());
    ASSERT_TRUE (root.getChildFile ("Day1/take.wav").replaceWithText ("take"));
    ASSERT_TRUE (root.getChildFile ("Day2").createDirectory().wasOk());
    const auto settingsFile = config["VORN/OMBRIX Wavorium/settings.xml"];

    {
        // The library's one root, open in the tree.
        ProgramSettings settings;
        settings.roots.add (root);
        settings.openTreeIds.add (root.getFullPathName());
        settings.treeScrollsToTop = false;
        settings.mainWindowState = settings.folderTreePaneDepth = settings.drawerDepth = juce::var();
        ASSERT_TRUE (writeProgramSettings (settingsFile, settings));
    }

    const auto previousDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const bool hadDataHome = std::getenv ("XDG_DATA_HOME") != nullptr;
    ::setenv ("XDG_DATA_HOME", dataHome.getFolder().getFullPathName().toRawUTF8(), 1);
    const juce::ScopeGuard restoreDataHome { [&]
    {
        if (hadDataHome)
            ::setenv ("XDG_DATA_HOME", previousDataHome.toRawUTF8(), 1);
        else
            ::unsetenv ("XDG_DATA_HOME");
    } };

    ProgramProcess program (config.getFolder());
    ASSERT_TRUE (program.started());
    auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u);
    settledArea (x, window);

    // The tree lies below the menu bar (24), the two headers (32 each) and a gap of 4; rows are 20
    // high, a subfolder's box begins two indents (20 each) in. Rec is row 0, its folders follow.
    const auto clickRow = [&] (int row)
    {
        const bool clicked = clickAt (window, 40 + 12, 24 + 68 + row * 20 + 10);
        juce::Thread::sleep (300);
        return clicked;
    };

    // Rename Day1 through F2, typing and Return.
    ASSERT_TRUE (clickRow (1));
    ASSERT_TRUE (pressKeys (window, { "F2" }));
    juce::Thread::sleep (300);
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "50", "Take 7" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (waitFor ([&] { return root.getChildFile ("Take 7/take.wav").existsAsFile(); }, 20000));
    EXPECT_FALSE (root.getChildFile ("Day1").exists());

    // Now Day2 is row 1 and "Take 7" row 2: Delete, and "m" for "Move to trashbin".
    ASSERT_TRUE (clickRow (2));
    ASSERT_TRUE (pressKeys (window, { "Delete" }));
    auto confirm = waitForWindow (x, 20000, "Confirm");
    ASSERT_NE (confirm, 0u) << "the question appeared";
    ASSERT_TRUE (pressKeys (confirm, { "m" }));
    EXPECT_TRUE (waitFor ([&] { return ! root.getChildFile ("Take 7").exists(); }, 20000));

    const auto trash = dataHome["Trash"];
    EXPECT_EQ (trash.getChildFile ("files/Take 7/take.wav").loadFileAsString(), "take");
    EXPECT_TRUE (trash.getChildFile ("info/Take 7.trashinfo").loadFileAsString()
                     .contains ("Path=" + RecycleBin::encodeTrashInfoPath (root.getChildFile ("Take 7").getFullPathName())));
    EXPECT_TRUE (root.getChildFile ("Day2").isDirectory());

    ASSERT_TRUE (pressKeys (window, { "alt+F4" }));
    EXPECT_EQ (program.waitForExit (60000), 0);
}
