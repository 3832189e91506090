// The player's drawer above the file list in the real program: the window shrunk below the drawer's
// depth and grown again, and clicks on a closed drawer's bar that slip a pixel.
#include "program/LibraryProgramTestSupport.h"

using namespace program_test;

namespace
{
// The drawer dock lies right of the tree and the split bar, below the menu bar; its bar of 14 runs
// along the drawer's lower edge, the arrow button at its right end.
constexpr int dockLeft = 205, dockWidth = 1075, barSize = 14, depth = 600;

juce::Rectangle<int> barArea (int drawerDepth) { return { dockLeft, LibraryLayout::menuBar + drawerDepth - barSize, dockWidth, barSize }; }
juce::Rectangle<int> headerArea (int drawerDepth) { return { dockLeft, LibraryLayout::menuBar + drawerDepth, dockWidth, 28 }; }

struct DrawerScene
{
    DrawerScene()
    {
        EXPECT_TRUE (writeRecording (root.getChildFile ("take.wav")));
        writeLibrarySettings (config.getFolder(), root, root, depth);
    }

    int savedDepth() const
    {
        juce::PropertiesFile settings (config["VORN/OMBRIX Wavorium/settings.xml"], AppContext::makeSettingsOptions());
        return settings.getIntValue ("AudioPlayerDrawerDepth", -1);
    }

    testing_support::TempFolder config, data;
    juce::File root = data["Rec"];
};

/** Waits until the window shows the picture in the area. */
bool shows (XConnection& x, Window w, juce::Rectangle<int> area, const juce::Image& picture, const char* name)
{
    if (waitFor ([&] { return samePixels (x.capture (w, area), picture); }, 10000))
        return true;

    ADD_FAILURE() << name << " is not where it belongs: " << keepImage (x.capture (w, x.getScreenArea (w).withZeroOrigin()), name)
                  << " (expected " << keepImage (picture, juce::String (name) + "-expected") << ")";
    return false;
}
} // namespace

TEST (Program, AWindowLowerThanTheDrawerKeepsTheBarAndGrowsBackToTheDepth)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    DrawerScene scene;
    ProgramProcess program (scene.config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);
    parkPointer (window);
    juce::Thread::sleep (1000);

    const auto bar = x.capture (window, barArea (depth));
    const auto header = x.capture (window, headerArea (depth));
    ASSERT_TRUE (bar.isValid() && header.isValid());

    // 300 and 500 high, the drawer ends where the bar fits in: at the window's foot.
    for (int height : { 300, 500 })
    {
        SCOPED_TRACE (height);
        ASSERT_TRUE (xdotool ({ "windowsize", "--sync", juce::String ((juce::int64) window), "1280", juce::String (height) }));
        EXPECT_TRUE (shows (x, window, barArea (height - LibraryLayout::menuBar), bar, "bar"));
    }

    ASSERT_TRUE (xdotool ({ "windowsize", "--sync", juce::String ((juce::int64) window), "1280", "960" }));
    EXPECT_TRUE (shows (x, window, barArea (depth), bar, "bar-again"));
    EXPECT_TRUE (shows (x, window, headerArea (depth), header, "list-again"));

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
    EXPECT_EQ (scene.savedDepth(), depth);
}

TEST (Program, AClosedDrawersBarClickedWithASlipStaysClosedAndADoubleClickOpensIt)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    DrawerScene scene;
    ProgramProcess program (scene.config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);
    parkPointer (window);
    juce::Thread::sleep (1000);

    const auto openBar = x.capture (window, barArea (depth));
    const auto header = x.capture (window, headerArea (depth));

    // The arrow closes it: the bar at the top of the dock, the list right below.
    const auto arrow = barArea (depth).getRight() - 4 - barSize / 2;
    ASSERT_TRUE (clickAt (window, arrow, barArea (depth).getCentreY()));
    parkPointer (window);
    ASSERT_TRUE (shows (x, window, headerArea (barSize), header, "closed-list"));
    juce::Thread::sleep (500);
    const auto closedBar = x.capture (window, barArea (barSize));

    // Pressed, moved a pixel down (the way it opens), let go: still closed, the arrow unchanged.
    const int barY = barArea (barSize).getCentreY();
    ASSERT_TRUE (pressMoveRelease (window, 600, barY, 0, 1));
    parkPointer (window);
    juce::Thread::sleep (1000);
    EXPECT_TRUE (shows (x, window, barArea (barSize), closedBar, "slipped-bar"));
    EXPECT_TRUE (shows (x, window, headerArea (barSize), header, "slipped-list"));

    // A double click whose first press slips a pixel opens it at its former depth.
    const auto w = juce::String ((juce::int64) window);
    ASSERT_TRUE (xdotool ({ "mousemove", "--window", w, "600", juce::String (barY),
                            "mousedown", "1", "mousemove", "--window", w, "600", juce::String (barY + 1),
                            "mouseup", "1", "mousedown", "1", "mouseup", "1" }));
    parkPointer (window);
    EXPECT_TRUE (shows (x, window, barArea (depth), openBar, "reopened-bar"));
    EXPECT_TRUE (shows (x, window, headerArea (depth), header, "reopened-list"));

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
    EXPECT_EQ (scene.savedDepth(), depth);
}
