#pragma once

// A library of real folders with recordings, and where the real program shows its folder tree and
// its file list, for tests that drive the two with the mouse.
#include "program/ProgramTestSupport.h"

/** Skips the test without an X display or without the programs that the library scenes use. */
#define WAVORIUM_REQUIRE_LIBRARY_SCENE(x) \
    if (! (x).isOpen()) \
        GTEST_SKIP() << "no X display (run the tests through scripts/test)"; \
    WAVORIUM_REQUIRE_PROGRAM ("xdotool"); \
    WAVORIUM_REQUIRE_PROGRAM ("sox"); \
    WAVORIUM_REQUIRE_PROGRAM ("sha256sum")

namespace program_test
{
/** The started program's main window once it stands still; 0 when none came. */
inline Window waitForSettledWindow (XConnection& x, ProgramProcess& program)
{
    auto window = program.started() ? waitForWindow (x, 60000) : 0;

    if (window == 0)
        return 0;

    // The window first found may still stand at another size than the scene's stored 1280 x 960.
    waitFor ([&]
    {
        if (const auto found = x.findWindow (title); found != 0)
            window = found;

        const auto area = x.getScreenArea (window);
        return area.getWidth() == 1280 && area.getHeight() == 960;
    }, 20000);

    settledArea (x, window);
    return window;
}

/** Closes the program with Alt+F4: its exit code, or -1 when it did not end. The keys go to the
    window once no box is left open over it and it holds the keyboard focus; when the program has
    not ended 20 s later and the window still holds the focus (no question came up), the keys are
    pressed again, which the log says. */
inline int quitWithAltF4 (ProgramProcess& program, Window w)
{
    XConnection x;

    for (int attempt = 1; attempt <= 3; ++attempt)
    {
        // A box that has just closed may still take the focus back for a moment.
        if (! x.isOpen() || ! focusWindow (x, w, 20000, true) || ! xdotool ({ "key", "alt+F4" }))
            return program.waitForExit (20000);

        const auto code = program.waitForExit (attempt == 3 ? 40000 : 20000);

        if (code != -1)
            return code;

        if (! x.isOpen() || ! x.isViewable (w) || ! x.holdsFocus (w))
            return program.waitForExit (30000);

        logStep ("the program still runs 20 s after Alt+F4 and its window holds the focus: pressing Alt+F4 again");
    }

    return -1;
}

/** One recording of a fifth of a second, written by sox. */
inline bool writeRecording (const juce::File& file)
{
    return file.getParentDirectory().createDirectory().wasOk()
        && testing_support::runProgram ({ "sox", "-q", "-n", "-r", "48000", "-b", "16", "-c", "1",
                                          file.getFullPathName(), "synth", "0.2", "sine", "440", "gain", "-6" }).exitCode == 0;
}

/** The tree's identifier of a folder, as the saved state holds it. */
inline juce::String treeItemId (const juce::File& folder)
{
    return "/root/" + folder.getFullPathName().replaceCharacter ('/', '\\');
}

/** Settings of a library of one open root with the given folder selected (none when invalid): a
    main window of 1280 x 960, the tree 200 wide, the drawer at the depth, the list without its bars. */
inline void writeLibrarySettings (const juce::File& configHome, const juce::File& root, const juce::File& selected,
                                  int drawerDepth)
{
    ProgramSettings settings;
    settings.roots.add (root);
    settings.openTreeIds.add (root.getFullPathName());

    if (selected != juce::File())
        settings.selectedTreeIds.add (treeItemId (selected));

    settings.drawerDepth = drawerDepth;
    settings.more.set ("FileListShowFilterBar", false);
    settings.more.set ("FileListShowRenameBar", false);
    writeProgramSettings (configHome.getChildFile ("VORN/OMBRIX Wavorium/settings.xml"), settings);
}

/** Places in the main window of those settings: below the menu bar (24), the tree's rows of 20 begin
    below its two headers and a gap (68); the file list lies right of the tree and the split bar
    (205), below the drawer, its rows of 22 below a header of 28. */
struct LibraryLayout
{
    int drawerDepth;

    static constexpr int menuBar = 24, listLeft = 205;

    static int treeRowCentre (int row) { return menuBar + 68 + row * 20 + 10; }

    /** Where a folder's box begins: the roots one indent in, their folders two. */
    static int treeBoxLeft (int level) { return 20 * (level + 1); }

    int listRowTop (int row) const { return menuBar + drawerDepth + 28 + row * 22; }
    int listRowCentre (int row) const { return listRowTop (row) + 11; }
};

/** True when the tree's row shows its folder selected: its box is filled in another colour than the
    tree around it. */
inline bool isTreeRowSelected (XConnection& x, Window w, int row, int level)
{
    const auto y = LibraryLayout::treeRowCentre (row);
    const auto strip = x.capture (w, { 1, y, LibraryLayout::treeBoxLeft (level) + 1, 1 });
    return strip.isValid() && strip.getPixelAt (0, 0) != strip.getPixelAt (strip.getWidth() - 1, 0);
}

/** How many rows from the top of the file list show text in the Name column. */
inline int countListedRows (XConnection& x, Window w, const LibraryLayout& layout, int maxRows = 8)
{
    int rows = 0;

    for (; rows < maxRows; ++rows)
    {
        // The row without its bottom line; text differs from the row's own colour at its left edge.
        const auto strip = x.capture (w, { LibraryLayout::listLeft + 1, layout.listRowTop (rows) + 2, 40, 18 });

        if (! strip.isValid())
            break;

        const auto background = strip.getPixelAt (0, 0);
        int marks = 0;

        for (int py = 0; py < strip.getHeight(); ++py)
            for (int px = 0; px < strip.getWidth(); ++px)
                marks += strip.getPixelAt (px, py) != background ? 1 : 0;

        if (marks < 10)
            break;
    }

    return rows;
}

/** Moves the pointer to the empty foot of the folder tree, where it shows no tooltip and covers
    nothing that a test reads. */
inline bool parkPointer (Window w)
{
    return xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), "100", "900" });
}

/** Waits a while for a box titled "ERROR"; when one comes, it is answered with Return so the test
    can go on, and the result is true. */
inline bool errorBoxAppears (XConnection& x, int timeoutMs = 1500)
{
    const auto box = waitForWindow (x, timeoutMs, "ERROR");

    if (box == 0)
        return false;

    answerBox (x, "ERROR", "Return", 5000);
    return true;
}
} // namespace program_test
