// Where keys go in the real program, without and with a window manager: after a menu or another
// window closed, from the settings window, after a press on the drawer's bar, and the horizontal
// zoom keys.
#include "program/ProgramTestFixtures.h"

using namespace program_test;

namespace
{
constexpr int numFrames = 480000;   // 10 s

// Places in the main window (content 1280 x 960 below the title bar, the player drawer 300 deep):
// the "Wave Editor" menu, the rows of the tree (menu bar 24, headers 2 x 32, gap 4, rows 20 high),
// the first row of the file list, the ruler with the waveform below it,
// and the drawer's bar with its arrow at the right end.
constexpr int editMenuX = 85, viewMenuX = 145, waveEditorMenuX = 240;
constexpr int viewItemX = 185, viewRenameBarY = 59;
// Items of the "Edit" menu, and of the tree's context menu from where it opens.
constexpr int editItemX = 150, editRenameY = 162, editNewSubfolderY = 195;
constexpr int contextItemDX = 96, contextRenameDY = 136, contextNewSubfolderDY = 169;
constexpr int treeRowY0 = 24 + 68 + 10;
constexpr int firstRowX = 600, firstRowY = 482;
constexpr int filterFieldX = 450, filterFieldY = 24 + 300 + 16;
constexpr int prefixFieldX = 600, prefixFieldY = 24 + 300 + 32 + 16;
const juce::Rectangle<int> viewArea { 240, 50, 1000, 240 };
// The first row's name in the file list, the start of "Takes" in the tree, and the tree's rows
// left of the "Edit" menu and of a context menu opened on "Takes".
const juce::Rectangle<int> firstNameArea { 206, 475, 60, 14 }, takesNameArea { 64, treeRowY0 + 20 - 7, 30, 14 },
                           treeLeftOfEditMenu { 4, treeRowY0 + 10, 50, 80 },
                           treeLeftOfContextMenu { 4, treeRowY0 + 10, 94, 80 };
constexpr int barX = 700, barY = 24 + 300 - 7, closedBarY = 24 + 7, arrowX = 1270;
} // namespace

class KeyFocusProgramTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "soxi" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (takes.createDirectory().wasOk());
        ASSERT_TRUE (writeNoiseRecording (take, 5));
        ASSERT_TRUE (writeNoiseRecording (takes.getChildFile ("zz.wav"), 5));

        auto settings = settingsListing (root, takes);
        settings.keyMappings.add ({ 1, "setup", "ctrl + shift + O" });
        settings.playerSelectMode = 1;
        ASSERT_NO_FATAL_FAILURE (startProgram (settings));

        // The folder is listed: the first row shows its name.
        ASSERT_TRUE (waitFor ([&] { return showsText (firstNameArea); }, 30000)) << "the folder's files are listed";
    }

    /** Opens the context menu of a place in the window with a right click and waits until it is
        shown and drawn (the click sent again while none came). */
    bool openContextMenu (int cx, int cy)
    {
        return openMenuAt (x, window, cx, cy, 3);
    }

    bool showsText (juce::Rectangle<int> area) { return showsDrawing (x, window, area); }

    /** Clicks a row of the file list and waits until the editor shows the recording it loaded.
        On a loaded machine a click on a row just listed has come to nothing: the same row is
        clicked again (it loads the same recording), which the log says. */
    bool openRecording (int rowX, int rowY)
    {
        const auto before = x.capture (window, viewArea);

        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! click (rowX, rowY))
                return false;

            if (waitFor ([&] { return ! samePixels (x.capture (window, viewArea), before); }, 10000 * attempt))
                return waitUntilSteady (x, window, viewArea);   // the recording is read whole

            logStep ("the editor shows nothing " + juce::String (10 * attempt) + " s after a click on the row: clicking again");
        }

        return false;
    }

    /** The names in a folder, quoted, for a failure's message. */
    static juce::String namesIn (const juce::File& folder)
    {
        juce::StringArray names;

        for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
            names.add (child.getFileName().quoted());

        return names.joinIntoString (", ");
    }

    /** Drags a selection in the waveform between two x positions of the window and waits until
        the view shows it. */
    bool dragInWaveform (int fromX, int toX)
    {
        const auto before = x.capture (window, viewArea);

        // A drag that came to nothing on a loaded machine is made again: it selects the same range.
        for (int attempt = 1; attempt <= 3; ++attempt)
        {
            if (! pressMoveRelease (window, fromX, 150, toX - fromX, 0))
                return false;

            if (waitFor ([&] { return ! samePixels (x.capture (window, viewArea), before); }, 10000 * attempt))
                return true;

            logStep ("the view is unchanged " + juce::String (10 * attempt) + " s after a drag in the waveform: dragging again");
        }

        return false;
    }

    bool saveAndWait()
    {
        const auto modified = take.getLastModificationTime();
        if (! keys ({ "ctrl+s" }))
            return false;

        return answerBox (x, "File has been changed", "Return")   // "Save"
            && waitFor ([&] { return take.getLastModificationTime() != modified; }, 60000)
            && waitUntilGone (x, "Work in progress...", 60000);
    }

    const juce::File root = data["Library"];
    const juce::File takes = root.getChildFile ("Takes");
    const juce::File take = takes.getChildFile ("take.wav");
};

TEST_P (KeyFocusProgramTest, DeleteAfterAMenuOrTheMixerWindowDeletesTheSelectedAudio)
{
    ASSERT_TRUE (openRecording (firstRowX, firstRowY));

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round + 1));
        ASSERT_TRUE (dragInWaveform (500, 600));
        ASSERT_TRUE (openMenu (waveEditorMenuX));
        ASSERT_TRUE (keys ({ "Escape" }));
        ASSERT_TRUE (keys ({ "Delete" }));
        EXPECT_TRUE (noBoxShown()) << "Delete went to the folder or the file list";
        ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
    }

    // The mixer window through the menu (its last item), closed again.
    ASSERT_TRUE (selectInEditor ("00:00:02.000", "00:00:03.000"));
    ASSERT_TRUE (openMenu (waveEditorMenuX));
    ASSERT_TRUE (keys ({ "Up", "Return" }));
    auto mixer = waitForWindow (x, 20000, "Mixer");
    ASSERT_NE (mixer, 0u);
    settledArea (x, mixer);
    x.requestClose (mixer);
    ASSERT_TRUE (waitUntilGone (x, "Mixer", 20000));
    ASSERT_TRUE (keys ({ "Delete" }));
    EXPECT_TRUE (noBoxShown()) << "Delete went to the file list or the folder";

    ASSERT_TRUE (saveAndWait());
    EXPECT_TRUE (takes.isDirectory());
    // Each drag covers a tenth of the view (about a second while the recording lasts about ten), the
    // last selection one second exactly.
    const auto frames = soxFrames (take);
    EXPECT_GT (frames, 0);
    EXPECT_LE (frames, (juce::int64) numFrames - 48000 - 3 * 24000) << "the selections were deleted from the recording";
}

TEST_P (KeyFocusProgramTest, KeysInTheSettingsWindowChangeNoFolderButRefresh)
{
    ASSERT_TRUE (click (200 / 2, treeRowY0 + 20 * 1));   // "Takes" in the tree holds the focus
    const auto before = hashTree (data.getFolder());
    const int windowsBefore = x.countViewableTopLevelWindows();

    ASSERT_TRUE (keys ({ "ctrl+shift+o" }));   // "Setup...", through a key: a menu would leave its pixels behind
    auto setup = waitForWindow (x, 20000, juce::String (title) + " - Setup");
    ASSERT_NE (setup, 0u);
    settledArea (x, setup);
    const int windowsWithSetup = x.countViewableTopLevelWindows();
    EXPECT_EQ (windowsWithSetup, windowsBefore + 1);

    // A window manager may place the settings window over the tree (seen under openbox on a loaded
    // machine), where the tree's pixels cannot be read: moved aside, as a user would to watch it.
    const juce::Rectangle<int> treeArea { 4, 24 + 68 + 4, 190, 100 };
    const auto treeOnScreen = treeArea + x.getScreenArea (window).getPosition();

    if (settledArea (x, setup).intersects (treeOnScreen))
    {
        logStep ("the settings window covers the tree: moving it aside");
        ASSERT_TRUE (xdotool ({ "windowmove", juce::String ((juce::int64) setup), "600", "300" }));
        ASSERT_TRUE (waitFor ([&] { return ! x.getScreenArea (setup).intersects (treeOnScreen); }, 10000));
        settledArea (x, setup);
    }

    // The settings window holds the focus (without a window manager nothing gives it the focus).
    ASSERT_TRUE (pressKeys (setup, {}));
    juce::Thread::sleep (700);
    const auto treeImage = [&] { return settledImage (treeArea); };
    const auto treeBefore = treeImage();

    for (auto key : { "Delete", "BackSpace", "ctrl+x", "ctrl+v", "F2" })
    {
        SCOPED_TRACE (key);
        ASSERT_TRUE (pressKeys (setup, { key }));
        juce::Thread::sleep (700);
        EXPECT_EQ (x.countViewableTopLevelWindows(), windowsWithSetup) << "a box or an editor opened";
        EXPECT_EQ (hashTree (data.getFolder()), before);
    }

    EXPECT_TRUE (samePixels (treeImage(), treeBefore)) << "no folder marked or being renamed";

    // F5 still rescans: a folder made behind the program's back appears in the tree.
    ASSERT_TRUE (root.getChildFile ("Day 9").createDirectory().wasOk());
    ASSERT_TRUE (pressKeys (setup, { "F5" }));
    const auto listed = [&] { return ! samePixels (treeImage(), treeBefore); };

    // A refresh is harmless to repeat: a key lost on a busy machine is sent once more.
    if (! waitFor (listed, 10000))
    {
        logStep ("the new folder is not listed 10 s after F5: pressing it again");
        ASSERT_TRUE (pressKeys (setup, { "F5" }));
    }

    EXPECT_TRUE (waitFor (listed, 20000)) << "the new folder is listed";
    EXPECT_TRUE (takes.isDirectory());
    EXPECT_TRUE (take.existsAsFile());
}

TEST_P (KeyFocusProgramTest, APressOnTheDrawerBarLeavesTheFocusInTheFileList)
{
    const auto takeBytes = take.getSize();
    ASSERT_TRUE (click (firstRowX, firstRowY + 21));   // the second row: "zz.wav"

    ASSERT_TRUE (click (barX, barY));
    ASSERT_TRUE (click (arrowX, barY));             // closes the drawer: its bar moves to the top
    ASSERT_TRUE (click (arrowX, closedBarY));       // and opens it again
    ASSERT_TRUE (keys ({ "Delete" }));

    ASSERT_TRUE (answerBox (x, "Confirm", "Return")) << "the file list asks about its row";   // "Move to trashbin"
    EXPECT_TRUE (waitFor ([&] { return ! takes.getChildFile ("zz.wav").exists(); }, 20000));
    EXPECT_TRUE (takes.isDirectory()) << "the folder stays";
    EXPECT_EQ (take.getSize(), takeBytes);
    EXPECT_TRUE (dataHome["Trash/files/zz.wav"].existsAsFile());
}

TEST_P (KeyFocusProgramTest, TheHorizontalZoomKeysWorkOnAUsLayout)
{
    ASSERT_TRUE (openRecording (firstRowX, firstRowY));
    const auto whole = settledImage (viewArea);
    ASSERT_TRUE (whole.isValid());

    ASSERT_TRUE (keys ({ "ctrl+bracketleft" }));
    const auto zoomedIn = settledImage (viewArea);
    EXPECT_FALSE (samePixels (zoomedIn, whole)) << "Ctrl+[ zooms in";

    ASSERT_TRUE (keys ({ "ctrl+shift+2" }));
    EXPECT_FALSE (samePixels (settledImage (viewArea), zoomedIn)) << "Ctrl+Shift+2 (Ctrl + \"@\") zooms out";
}

TEST_P (KeyFocusProgramTest, ANewSubfolderTakesTheNameTypedAtOnce)
{
    // The user clicks the item and types the name as soon as its editor shows; the editor holds
    // "new folder" selected, so the typing replaces it. The editor opens with the new folder's row,
    // seen left of the menus: the expander of "Takes", then the new row's folder icon.
    const auto listing = [&] { return "the folder holds " + namesIn (takes); };

    // From the menu bar, for the tree's selected folder "Takes".
    ASSERT_TRUE (click (200 / 2, treeRowY0 + 20 * 1));
    ASSERT_TRUE (openMenu (editMenuX));
    auto treeBefore = x.capture (window, treeLeftOfEditMenu);
    ASSERT_TRUE (click (editItemX, editNewSubfolderY));
    ASSERT_TRUE (waitForChange (treeLeftOfEditMenu, treeBefore));
    ASSERT_TRUE (typeAndReturn ("Day 5"));
    EXPECT_TRUE (waitFor ([&] { return takes.getChildFile ("Day 5").isDirectory(); }, 20000)) << listing();
    EXPECT_FALSE (takes.getChildFile ("new folder").exists());

    // From the context menu of "Takes" (row 1 still, its new subfolders below it); the menu opens
    // at the pointer. The second time, Backspace clears the proposed name instead of asking to
    // delete the new folder.
    for (auto name : { "Day 6", "Day 7" })
    {
        SCOPED_TRACE (name);
        ASSERT_TRUE (click (200 / 2, treeRowY0 + 20 * 1));
        ASSERT_TRUE (openContextMenu (200 / 2, treeRowY0 + 20 * 1));
        treeBefore = x.capture (window, treeLeftOfContextMenu);
        ASSERT_TRUE (click (200 / 2 + contextItemDX, treeRowY0 + 20 * 1 + contextNewSubfolderDY));
        ASSERT_TRUE (waitForChange (treeLeftOfContextMenu, treeBefore));

        if (juce::String (name) == "Day 7")
        {
            ASSERT_TRUE (keys ({ "BackSpace" }));
            EXPECT_TRUE (noBoxShown()) << "Backspace went to the tree";
        }

        ASSERT_TRUE (typeAndReturn (name));
        EXPECT_TRUE (waitFor ([&] { return takes.getChildFile (name).isDirectory(); }, 20000)) << listing();
        EXPECT_FALSE (takes.getChildFile ("new folder").exists());
    }

    EXPECT_TRUE (take.existsAsFile());
}

TEST_P (KeyFocusProgramTest, ARenameChosenWithTheMouseTakesTheNameTypedAtOnce)
{
    // The file list's row through the "Edit" menu; the editor holds the name without its extension
    // and shows over the row's name (below the menu).
    ASSERT_TRUE (click (firstRowX, firstRowY));
    ASSERT_TRUE (openMenu (editMenuX));
    const auto nameBefore = x.capture (window, firstNameArea);
    ASSERT_TRUE (click (editItemX, editRenameY));
    ASSERT_TRUE (waitForChange (firstNameArea, nameBefore));
    ASSERT_TRUE (typeAndReturn ("Day 8"));
    EXPECT_TRUE (waitFor ([&] { return takes.getChildFile ("Day 8.wav").existsAsFile(); }, 20000))
        << "the folder holds " << namesIn (takes);
    EXPECT_FALSE (take.exists());

    // The tree's folder through its context menu, which opens right of the folder's name.
    ASSERT_TRUE (openContextMenu (200 / 2, treeRowY0 + 20 * 1));
    const auto folderNameBefore = x.capture (window, takesNameArea);
    ASSERT_TRUE (click (200 / 2 + contextItemDX, treeRowY0 + 20 * 1 + contextRenameDY));
    ASSERT_TRUE (waitForChange (takesNameArea, folderNameBefore));
    ASSERT_TRUE (typeAndReturn ("Day 9"));
    EXPECT_TRUE (waitFor ([&] { return root.getChildFile ("Day 9").isDirectory(); }, 20000))
        << "the library holds " << namesIn (root);
    EXPECT_FALSE (takes.exists());
    EXPECT_TRUE (root.getChildFile ("Day 9/Day 8.wav").existsAsFile());
}

TEST_P (KeyFocusProgramTest, DeleteAfterARenameBarFieldAndAMenuAsksAboutTheRow)
{
    // A field of the rename bar being edited when the user opens a menu: the edit is kept as the
    // field closes, and Delete afterwards is about the file list's selected row.
    ASSERT_TRUE (click (firstRowX, firstRowY + 21));   // "zz.wav"
    ASSERT_TRUE (click (prefixFieldX, prefixFieldY));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "60", "ab" }));
    ASSERT_TRUE (openMenu (editMenuX));
    ASSERT_TRUE (keys ({ "Escape", "Delete" }));

    ASSERT_TRUE (answerBox (x, "Confirm", "Return"));   // "Move to trashbin"
    EXPECT_TRUE (waitFor ([&] { return dataHome["Trash/files/zz.wav"].existsAsFile(); }, 20000));
    EXPECT_TRUE (takes.isDirectory()) << "the folder was asked about instead of the row";
    EXPECT_TRUE (take.existsAsFile());
}

TEST_P (KeyFocusProgramTest, SearchWordsTypedOnAfterAMenuAreKept)
{
    // The user types search words, hides the rename bar through the "View" menu with the mouse and
    // types on: the filter holds all the words.
    ASSERT_TRUE (click (filterFieldX, filterFieldY));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "60", "ta" }));
    ASSERT_TRUE (openMenu (viewMenuX));
    ASSERT_TRUE (click (viewItemX, viewRenameBarY));
    ASSERT_TRUE (xdotool ({ "type", "--delay", "60", "ke" }));
    ASSERT_TRUE (keys ({ "Return" }));

    // The filter in use is stored as the program ends.
    x.requestClose (window);
    ASSERT_EQ (program->waitForExit (20000), 0);
    juce::PropertiesFile settings (config["VORN/OMBRIX Wavorium/settings.xml"], AppContext::makeSettingsOptions());
    EXPECT_EQ (juce::StringArray::fromLines (settings.getValue ("FileListFilterHistory"))[0], "take");
    EXPECT_FALSE (settings.getBoolValue ("FileListShowRenameBar", true)) << "the menu's item was chosen";
}

INSTANTIATE_TEST_SUITE_P (Program, KeyFocusProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
