// The folder tree in the real program: a folder renamed through F2 and moved to the trash through
// Delete and the question's "Move to trashbin".
#include "app/RecycleBin.h"
#include "program/LibraryProgramTestSupport.h"
#include "support/ScopedDataHome.h"

using namespace program_test;

TEST (Program, FolderTreeRenamesAndTrashesAFolder)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("tesseract");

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

    const testing_support::ScopedDataHome scopedDataHome (dataHome.getFolder());

    ProgramProcess program (config.getFolder());
    ASSERT_TRUE (program.started());
    auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u);
    settledArea (x, window);

    // The tree lies below the menu bar (24), the two headers (32 each) and a gap of 4; rows are 20
    // high, a subfolder's box begins two indents (20 each) in. Rec is row 0, its folders follow.
    // Clicks a folder's row and waits until the tree shows it selected (clicked again while not).
    const auto clickRow = [&] (int row)
    {
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! clickAt (window, 40 + 12, LibraryLayout::treeRowCentre (row)))
                return false;

            if (waitFor ([&] { return isTreeRowSelected (x, window, row, 1); }, 5000 * attempt))
                return true;

            logStep ("the tree's row " + juce::String (row) + " is not selected after a click: clicking again");
        }

        return false;
    };

    // Rename Day1 through F2, typing and Return once the name editor shows over the row.
    ASSERT_TRUE (clickRow (1));
    const juce::Rectangle<int> nameArea { 64, LibraryLayout::treeRowCentre (1) - 7, 60, 14 };
    const auto nameBefore = x.capture (window, nameArea);
    ASSERT_TRUE (pressKeys (window, { "F2" }));
    ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, nameArea), nameBefore); }, 20000)) << "the name editor opened";
    ASSERT_TRUE (xdotool ({ "key", "ctrl+a" }));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "50", "Take 7" }));
    ASSERT_TRUE (xdotool ({ "key", "Return" }));
    EXPECT_TRUE (waitFor ([&] { return root.getChildFile ("Take 7/take.wav").existsAsFile(); }, 20000));
    EXPECT_FALSE (root.getChildFile ("Day1").exists());

    // Now Day2 is row 1 and "Take 7" row 2: Delete, and "m" for "Move to trashbin".
    // The tree shows the new name in row 2 (read by Tesseract) before the click.
    const juce::Rectangle<int> row2Name { 62, LibraryLayout::treeRowCentre (2) - 9, 80, 18 };
    ASSERT_TRUE (waitFor ([&] { return readTextAt (x, window, row2Name, config.getFolder()).contains ("Take"); }, 20000))
        << "the tree shows the renamed folder in row 2: " << readTextAt (x, window, row2Name, config.getFolder());
    ASSERT_TRUE (clickRow (2));
    ASSERT_TRUE (pressKeys (window, { "Delete" }));
    ASSERT_TRUE (answerBox (x, "Confirm", "m")) << "the question appeared and took the answer";
    EXPECT_TRUE (waitFor ([&] { return ! root.getChildFile ("Take 7").exists(); }, 20000));

    const auto trash = dataHome["Trash"];
    EXPECT_EQ (trash.getChildFile ("files/Take 7/take.wav").loadFileAsString(), "take");
    EXPECT_TRUE (trash.getChildFile ("info/Take 7.trashinfo").loadFileAsString()
                     .contains ("Path=" + RecycleBin::encodeTrashInfoPath (root.getChildFile ("Take 7").getFullPathName())));
    EXPECT_TRUE (root.getChildFile ("Day2").isDirectory());

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
}
