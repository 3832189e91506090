// Clicks that wobble and drags that start and end in the real program's folder tree and file list:
// on X11 the program's own window takes its own drags as drops. Every file is hashed before and after.
#include "program/LibraryProgramTestSupport.h"

using namespace program_test;

namespace
{
/** Rec holds the folders A, B and C with one, two and three recordings; Rec is selected. */
struct LibraryScene
{
    LibraryScene()
    {
        for (auto* path : { "A/a1.wav", "B/b1.wav", "B/b2.wav", "C/c1.wav", "C/c2.wav", "C/c3.wav" })
            EXPECT_TRUE (writeRecording (root.getChildFile (path))) << path;

        writeLibrarySettings (config.getFolder(), root, root, layout.drawerDepth);
    }

    testing_support::TempFolder config, data;
    juce::File root = data["Rec"];
    LibraryLayout layout { 300 };
};

/** Tree rows of the scene: Rec, then A, B and C one level in. */
constexpr int recRow = 0, rowOfA = 1, rowOfB = 2, rowOfC = 3;

int selectedTreeRow (XConnection& x, Window w)
{
    int found = -1;

    for (int row = recRow; row <= rowOfC; ++row)
        if (isTreeRowSelected (x, w, row, row == recRow ? 0 : 1))
            found = found == -1 ? row : -2;   // -2: more than one

    return found;
}
} // namespace

TEST (Program, TreeClicksThatWobbleAFewPixelsSelectAndListTheFolder)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    LibraryScene scene;
    const auto before = hashTree (scene.data.getFolder());

    ProgramProcess program (scene.config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);
    ASSERT_TRUE (waitFor ([&] { return selectedTreeRow (x, window) == recRow; }, 20000))
        << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "tree-start");

    // Press on a folder, move 1 to 3 pixels, let go. The seventh press is on A's lower edge and
    // ends 3 pixels down in B's row: still a click on A.
    struct Click { int row, dx, dy, pressOffset, expectedRow, recordings; };
    const Click clicks[] = {
        { rowOfA, 1, 0, 0, rowOfA, 1 },  { rowOfB, 2, 1, 0, rowOfB, 2 },  { rowOfC, 0, 2, 0, rowOfC, 3 },
        { rowOfA, 3, 0, 0, rowOfA, 1 },  { recRow, 1, -1, 0, recRow, 0 }, { rowOfC, -2, 1, 0, rowOfC, 3 },
        { rowOfA, 0, 3, 8, rowOfA, 1 },  { rowOfB, 2, 2, 0, rowOfB, 2 },  { rowOfC, 0, -3, 0, rowOfC, 3 },
        { rowOfB, -1, 2, 0, rowOfB, 2 },
    };

    int boxes = 0;

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (juce::String ("row ") + juce::String (c.row) + " moved " + juce::String (c.dx) + "," + juce::String (c.dy));
        const int level = c.row == recRow ? 0 : 1;
        ASSERT_TRUE (pressMoveRelease (window, LibraryLayout::treeBoxLeft (level) + 14,
                                       LibraryLayout::treeRowCentre (c.row) + c.pressOffset, c.dx, c.dy));

        if (errorBoxAppears (x))
        {
            ++boxes;
            ADD_FAILURE() << "an error box";
        }

        parkPointer (window);
        EXPECT_TRUE (waitFor ([&] { return selectedTreeRow (x, window) == c.expectedRow
                                        && countListedRows (x, window, scene.layout) == c.recordings; }, 10000))
            << "selected row " << selectedTreeRow (x, window) << ", " << countListedRows (x, window, scene.layout)
            << " rows listed; " << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "tree-click");
    }

    EXPECT_EQ (boxes, 0);
    EXPECT_EQ (hashTree (scene.data.getFolder()), before) << "nothing on disk changed";

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
    EXPECT_EQ (hashTree (scene.data.getFolder()), before);
}

TEST (Program, ListRowsNudgedOrHeldAndLetGoOverTheListChangeNothing)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    LibraryScene scene;
    const auto before = hashTree (scene.data.getFolder());

    ProgramProcess program (scene.config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);

    ASSERT_TRUE (clickAt (window, LibraryLayout::treeBoxLeft (1) + 14, LibraryLayout::treeRowCentre (rowOfC)));
    ASSERT_TRUE (waitFor ([&] { return countListedRows (x, window, scene.layout) == 3; }, 20000))
        << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "list-start");

    // Dragged 6 pixels along or down its row, and held 400 ms before a 1-pixel move: each a drag of
    // the framework's gesture, let go over the list.
    struct Gesture { const char* name; int row, dx, dy, holdMs; };
    const Gesture gestures[] = {
        { "dragged 6 px right", 0, 6, 0, 50 },
        { "held, then moved 1 px", 1, 1, 0, 400 },
        { "dragged 6 px down", 2, 0, 6, 50 },
        { "held, then moved 1 px up", 0, 0, -1, 400 },
        { "dragged 6 px left", 1, -6, 0, 50 },
    };

    int boxes = 0;

    for (const auto& g : gestures)
    {
        SCOPED_TRACE (g.name);
        ASSERT_TRUE (pressMoveRelease (window, LibraryLayout::listLeft + 700, scene.layout.listRowCentre (g.row), g.dx, g.dy, g.holdMs, 2));

        if (errorBoxAppears (x, 2500))
        {
            ++boxes;
            ADD_FAILURE() << "an error box";
        }

        parkPointer (window);
        EXPECT_TRUE (waitFor ([&] { return countListedRows (x, window, scene.layout) == 3; }, 5000))
            << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "list-gesture");
    }

    EXPECT_EQ (boxes, 0);
    EXPECT_EQ (hashTree (scene.data.getFolder()), before) << "nothing on disk changed";

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
    EXPECT_EQ (hashTree (scene.data.getFolder()), before);
}

TEST (Program, AFolderDraggedOntoAnotherFolderIsCopiedIntoIt)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    LibraryScene scene;
    const auto before = hashTree (scene.data.getFolder());
    const auto copied = scene.root.getChildFile ("C/A/a1.wav");

    ProgramProcess program (scene.config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);

    // A pressed and carried over B to C in steps of 5 pixels.
    const int startY = LibraryLayout::treeRowCentre (rowOfA);
    ASSERT_TRUE (pressMoveRelease (window, LibraryLayout::treeBoxLeft (1) + 14, startY, 0,
                                   LibraryLayout::treeRowCentre (rowOfC) - startY, 50, 5, 80));

    EXPECT_FALSE (errorBoxAppears (x, 1000));
    ASSERT_TRUE (waitFor ([&] { return copied.existsAsFile(); }, 20000)) << "A was copied into C";

    // The copy is whole and the rest is as it was.
    const auto hashes = juce::StringArray::fromLines (hashTree (scene.data.getFolder()));
    auto expected = juce::StringArray::fromLines (before);
    juce::String lineOfA1;

    for (const auto& line : expected)
        if (line.startsWith ("Rec/A/a1.wav "))
            lineOfA1 = line;

    ASSERT_TRUE (lineOfA1.isNotEmpty());
    expected.add ("Rec/C/A/");
    expected.add (lineOfA1.replace ("Rec/A/a1.wav", "Rec/C/A/a1.wav"));
    expected.sort (false);
    EXPECT_EQ (hashes.joinIntoString ("\n"), expected.joinIntoString ("\n"));

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
}
