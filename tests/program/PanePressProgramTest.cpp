// A press in a pane makes it the pane the user works in, without and with a window manager: keys and
// the editor's toolbar buttons act there after a box or a menu took the focus; and a closed menu
// leaves no picture of itself behind. A pointer resting on a row's name shows the row's tip.
#include "program/ProgramTestFixtures.h"

using namespace program_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int numFrames = 480000;   // 10 s


/** Whether two pictures show the same: no pixel differs by more than a few levels in a channel
    (a part painted again alone may blend its edges a level apart from a paint of the whole). */
bool showTheSame (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);

            if (std::abs (p.getRed() - q.getRed()) > 4 || std::abs (p.getGreen() - q.getGreen()) > 4
                || std::abs (p.getBlue() - q.getBlue()) > 4)
                return false;
        }

    return true;
}

// Places in the main window (content 1280 x 960 below the title bar, the player drawer 300 deep):
// the menu bar's "Wave Editor" and its "Mute" item, the tree's row "Takes", the file list's rows,
// the editor's clipboard buttons "cut" and "delete", and the waveform.
constexpr int waveEditorMenuX = 240, muteItemX = 220, muteItemY = 171;
constexpr int takesX = 100, takesY = 24 + 68 + 10 + 20, dayX = 90, dayY = takesY + 20, takesExpanderX = 29;
constexpr int contextPasteDX = 40, contextPasteDY = 89;
constexpr int rowX = 600, firstRowY = 482, secondRowY = 503;
constexpr int cutButtonX = 520, deleteButtonX = 593, toolbarY = 36;
const juce::Rectangle<int> viewArea { 240, 90, 960, 190 };
} // namespace

class PanePressProgramTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "soxi" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (day.createDirectory().wasOk());
        ASSERT_TRUE (writeNoiseRecording (take, 5));
        ASSERT_TRUE (writeNoiseRecording (takes.getChildFile ("zz.wav"), 9));

        auto settings = settingsListing (root, takes);
        settings.keyMappings.add ({ 20, "save as", "ctrl + shift + S" });
        settings.playerSelectMode = 0;   // a row opens in the editor by a double click only
        ASSERT_NO_FATAL_FAILURE (startProgram (settings));
        ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, rowArea (secondRowY)), emptyRow()); }, 20000))
            << "the folder is listed";
    }

    static juce::Rectangle<int> rowArea (int rowY) { return { 200, rowY - 8, 180, 16 }; }

    juce::Image emptyRow() { return x.capture (window, rowArea (firstRowY + 21 * 10)); }

    /** Opens the first row in the editor with a double click, which also starts playing it; where no
        audio device is open the program says so in a box, which the user closes with its button. */
    void openFirstRowByDoubleClick()
    {
        const auto emptyView = x.capture (window, viewArea);
        ASSERT_TRUE (click (rowX, firstRowY, 1, 2));
        ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, viewArea), emptyView); }, 30000))
            << "the recording shows in the editor";

        if (auto box = waitForWindow (x, 5000, "ERROR"))
        {
            const auto area = settledArea (x, box);
            ASSERT_TRUE (clickAt (box, area.getWidth() / 2, area.getHeight() - 38));   // "OK"

            // On a busy machine under a window manager the box has been seen standing a button's
            // height too short, its "OK" cut off; the user then closes it with Return.
            if (! waitUntilGone (x, "ERROR", 5000))
            {
                logStep ("the \"ERROR\" box is still open 5 s after a click on its \"OK\": closing it with Return");
                ASSERT_TRUE (answerBox (x, "ERROR", "Return"));
            }
        }
        else
        {
            ASSERT_TRUE (keys ({ "space" }));   // stopped, so that the waveform's picture changes only by an edit
        }
    }

    /** Drags a selection in the waveform between two x positions of the window. */
    bool dragInWaveform (int fromX, int toX)
    {
        const bool dragged = pressMoveRelease (window, fromX, 150, toX - fromX, 0);
        juce::Thread::sleep (500);
        return dragged;
    }

    /** Saves the recording under a new name in its folder through "Save as" and the framework's chooser. */
    void saveAs (const juce::String& name)
    {
        ASSERT_TRUE (pressKeys (window, { "ctrl+shift+s" }));
        auto chooser = waitForWindow (x, 30000, "Save as");
        ASSERT_NE (chooser, 0u);
        const auto chooserArea = settledArea (x, chooser);
        ASSERT_TRUE (clickAt (chooser, chooserArea.getWidth() / 2, chooserArea.getHeight() - 70));   // the name box
        ASSERT_TRUE (pressKeys (chooser, { "ctrl+a" }));
        ASSERT_TRUE (typeText (chooser, name));
        ASSERT_TRUE (pressKeys (chooser, { "Return" }));
        ASSERT_TRUE (waitUntilGone (x, "Save as", 30000));
        const auto target = takes.getChildFile (name);
        juce::int64 lastSize = -1;
        ASSERT_TRUE (waitFor ([&]
        {
            const auto size = target.existsAsFile() ? target.getSize() : -1;
            const bool settled = size > 0 && size == lastSize;
            lastSize = size;
            return settled;
        }, 60000));
        ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
    }

    const juce::File root = data["Library"];
    const juce::File takes = root.getChildFile ("Takes");
    const juce::File take = takes.getChildFile ("Dawn Chorus 07.wav");
    const juce::File day = takes.getChildFile ("Day 1");
};

TEST_P (PanePressProgramTest, KeysAndToolbarButtonsAfterADragActOnTheAudio)
{
    ASSERT_NO_FATAL_FAILURE (openFirstRowByDoubleClick());
    const auto filesBefore = hashTree (data.getFolder());

    struct Action
    {
        const char* name;
        std::function<bool()> act;
    };

    const Action actions[] = {
        { "Delete", [&] { return keys ({ "Delete" }); } },
        { "Ctrl+X", [&] { return keys ({ "ctrl+x" }); } },
        { "the toolbar's cut", [&] { return click (cutButtonX, toolbarY); } },
        { "the toolbar's delete", [&] { return click (deleteButtonX, toolbarY); } },
    };

    int cuts = 0;

    for (const bool menuFirst : { false, true })
    {
        for (const auto& action : actions)
        {
            SCOPED_TRACE (juce::String (action.name) + (menuFirst ? " after a menu" : ""));
            ASSERT_TRUE (dragInWaveform (300, 350));

            if (menuFirst)
            {
                ASSERT_TRUE (click (waveEditorMenuX, menuBarY));
                ASSERT_TRUE (waitForMenu());
                ASSERT_TRUE (keys ({ "Escape" }));
                ASSERT_TRUE (waitUntilGone (x, "menu", 20000));
            }

            const auto before = settledImage (viewArea);
            ASSERT_TRUE (action.act());
            EXPECT_TRUE (noBoxShown()) << "it went to the file list or the folder";
            ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
            const bool cut = waitFor ([&] { return ! samePixels (x.capture (window, viewArea), before); }, 10000);
            EXPECT_TRUE (cut) << "the selected audio is cut";
            cuts += cut ? 1 : 0;

            // A box shown by a wrong target is closed unanswered.
            if (auto confirm = x.findWindow ("Confirm"))
            {
                ASSERT_TRUE (pressKeys (confirm, { "Escape" }));
                ASSERT_TRUE (waitUntilGone (x, "Confirm", 20000));
            }
        }
    }

    EXPECT_EQ (hashTree (data.getFolder()), filesBefore) << "no file changed, moved or marked before a save";

    // Each drag covers about half a second of the ten; the peer reads what the cuts left.
    ASSERT_NO_FATAL_FAILURE (saveAs ("cut.wav"));
    const auto frames = testing_support::runProgram ({ "soxi", "-s", takes.getChildFile ("cut.wav").getFullPathName() })
                            .output.trim().getLargeIntValue();
    EXPECT_GT (frames, 0);
    EXPECT_LE (frames, (juce::int64) numFrames - cuts * (juce::int64) (0.3 * rate));
    EXPECT_EQ (cuts, 8);
    EXPECT_TRUE (take.existsAsFile());
}

TEST_P (PanePressProgramTest, AfterAMenuAPressOnAFileRowTakesF2ToThatFile)
{
    const auto takeHash = sha256Of (take), otherHash = sha256Of (takes.getChildFile ("zz.wav"));
    ASSERT_NO_FATAL_FAILURE (openFirstRowByDoubleClick());
    ASSERT_TRUE (dragInWaveform (300, 400));
    ASSERT_TRUE (dragInWaveform (320, 420));   // the user adjusts the selection

    // "Mute" from the menu bar with the mouse, then a click on the second row and F2.
    ASSERT_TRUE (click (waveEditorMenuX, menuBarY));
    ASSERT_TRUE (waitForMenu());
    ASSERT_TRUE (click (muteItemX, muteItemY));
    ASSERT_TRUE (waitUntilGone (x, "menu", 20000));
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));

    const auto nameBefore = x.capture (window, rowArea (secondRowY));
    ASSERT_TRUE (click (rowX, secondRowY));
    ASSERT_TRUE (keys ({ "F2" }));
    ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, rowArea (secondRowY)), nameBefore); }, 20000))
        << "the name editor opens on the row";
    ASSERT_TRUE (typeAndReturn ("Dusk"));

    EXPECT_TRUE (waitFor ([&] { return takes.getChildFile ("Dusk.wav").existsAsFile(); }, 20000));
    EXPECT_FALSE (takes.getChildFile ("zz.wav").exists());
    EXPECT_TRUE (takes.isDirectory()) << "the folder keeps its name";
    EXPECT_EQ (sha256Of (takes.getChildFile ("Dusk.wav")), otherHash);
    EXPECT_EQ (sha256Of (take), takeHash) << "the muted recording is not saved";
}

TEST_P (PanePressProgramTest, AClosedContextMenuLeavesNoPictureBehind)
{
    // A file to paste: the first row copied; the tree's "Day 1" chosen, where it goes each round
    // (and is taken away again by the test).
    const auto takeHash = sha256Of (take);
    ASSERT_TRUE (click (rowX, firstRowY));
    ASSERT_TRUE (keys ({ "ctrl+c" }));
    const auto closedTree = x.capture (window, { 0, dayY - 8, 190, 16 });
    ASSERT_TRUE (click (takesExpanderX, takesY));
    ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, { 0, dayY - 8, 190, 16 }), closedTree); }, 20000))
        << "\"Day 1\" shows below \"Takes\"";
    ASSERT_TRUE (click (dayX, dayY));
    const auto windowArea = settledArea (x, window);
    // Where the menu opens (at the pointer), within the screen with a window manager's frame too.
    const juce::Rectangle<int> around { 0, dayY - 40, 600, 500 };

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + juce::String (round + 1));
        const auto before = settledImage (around);

        ASSERT_TRUE (click (dayX, dayY, 3));
        ASSERT_TRUE (waitForMenu());
        const auto menuArea = x.getScreenArea (x.findWindow ("menu")).translated (-windowArea.getX(), -windowArea.getY())
                                                                     .getIntersection (around);
        ASSERT_FALSE (menuArea.isEmpty()) << x.getScreenArea (x.findWindow ("menu")).toString() << " " << windowArea.toString();
        ASSERT_TRUE (click (dayX + contextPasteDX, dayY + contextPasteDY));
        ASSERT_TRUE (waitUntilGone (x, "menu", 20000));
        const auto pasted = day.getChildFile (take.getFileName());
        ASSERT_TRUE (waitFor ([&] { return pasted.existsAsFile() && sha256Of (pasted) == takeHash; }, 20000))
            << "the paste is done";
        ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));

        juce::Thread::sleep (1000);
        const auto after = x.capture (window, menuArea);
        const auto expected = before.getClippedImage (menuArea - around.getPosition());
        ASSERT_TRUE (after.isValid() && expected.isValid()) << menuArea.toString();
        EXPECT_TRUE (showTheSame (after, expected)) << "the menu's picture stays: " << keepImage (after, "menu-after")
                                                    << " against " << keepImage (expected, "menu-before");
        EXPECT_TRUE (x.findWindow ("ERROR") == 0);
        ASSERT_TRUE (pasted.deleteFile());
    }
}

TEST_P (PanePressProgramTest, APointerRestingOnARowsNameShowsItsTipAndElsewhereNone)
{
    const auto tipShown = [&] { return x.shownWindowNames().joinIntoString (" ").contains ("\"tooltip\""); };
    const auto rest = [&] (int px, int py)
    {
        return xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (px), juce::String (py) });
    };

    ASSERT_TRUE (rest (230, firstRowY));
    EXPECT_TRUE (waitFor (tipShown, 10000)) << "a tip shows over the first row's name";

    ASSERT_TRUE (rest (1100, firstRowY));
    EXPECT_TRUE (waitFor ([&] { return ! tipShown(); }, 10000)) << "the tip goes over another column";
    juce::Thread::sleep (2000);
    EXPECT_FALSE (tipShown()) << "no tip comes over another column";

    ASSERT_TRUE (rest (230, secondRowY));
    EXPECT_TRUE (waitFor (tipShown, 10000)) << "a tip shows over the second row's name";
}

INSTANTIATE_TEST_SUITE_P (Program, PanePressProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
