// File and folder names that are not valid UTF-8 (written by older systems in Latin-1) through the
// real program: such a file is listed as a row of its own, a click highlights just that row, and
// every command on it (open, rename, delete, the paste of its cut) or on such a folder (delete) is
// refused with one "ERROR" box; the list of such a folder says why it is empty. Nothing but what the
// user chose is touched. Every file is compared by its bytes before and after.
#include "library/FileListTestSupport.h"
#include "program/LibraryProgramTestSupport.h"
#include "support/RawNames.h"

#include <cstdio>

using namespace program_test;
using namespace raw_names;

namespace
{
/** A recording made by sox under a plain name, then given its name as bytes. */
bool writeRecordingAs (const std::string& path, const char* seconds, const char* hertz, const juce::File& scratch)
{
    const auto plain = scratch.getChildFile ("made.wav");
    return testing_support::runProgram ({ "sox", "-q", "-n", "-r", "48000", "-b", "16", "-c", "1", plain.getFullPathName(),
                                          "synth", seconds, "sine", hertz, "gain", "-6" }).exitCode == 0
        && std::rename (bytesOf (plain).c_str(), path.c_str()) == 0;
}

/** The box that came first of the two, answered so the test goes on: "ERROR" with Return, "Confirm"
    with the key given; an empty text when none came. A key that came before the box could take it
    is pressed again until the box is gone. */
juce::String answerBox (XConnection& x, const juce::String& confirmKey)
{
    juce::String which;
    Window box = 0;

    waitFor ([&]
    {
        for (const auto* name : { "ERROR", "Confirm" })
        {
            if ((box = x.findWindow (name)) != 0)
            {
                which = name;
                return true;
            }
        }

        return false;
    }, 30000);

    const auto key = which == "ERROR" ? juce::String ("Return") : confirmKey;

    for (int attempt = 0; which.isNotEmpty() && attempt < 5; ++attempt)
        if (pressKeys (box, { key }) && waitUntilGone (x, which, 4000))
            break;

    return which;
}
} // namespace

class NonUtf8NamesProgramTest : public testing::TestWithParam<XSetup>
{
protected:
    void SetUp() override
    {
        WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

        if (GetParam() == XSetup::openbox)
        {
            windowManager = std::make_unique<WindowManagerProcess>();

            if (! windowManager->started())
                GTEST_SKIP() << "no window manager can run here (openbox missing or the display is shared)";
        }

        const auto top = data.path();
        ASSERT_TRUE (makeFolder (top + "/lib") && makeFolder (top + "/lib/names") && makeFolder (top + "/lib/plain"));
        ASSERT_TRUE (makeFolder (top + "/latin") && makeFolder (top + "/latin/d\xe9"));
        ASSERT_TRUE (writeRecordingAs (top + "/lib/names/caf\xe9.wav", "2", "500", scratch.getFolder()));
        ASSERT_TRUE (writeRecordingAs (top + "/lib/names/caf\t.wav", "3", "550", scratch.getFolder()));
        ASSERT_TRUE (writeRecordingAs (top + "/lib/plain/plain.wav", "1", "440", scratch.getFolder()));
        ASSERT_TRUE (writeRecordingAs (top + "/latin/d\xe9/x.wav", "2", "600", scratch.getFolder()));
        ASSERT_TRUE (writeRecordingAs (top + "/latin/d\xe9/take.wav", "3", "650", scratch.getFolder()));

        const auto lib = data.getFolder().getChildFile ("lib"), latin = data.getFolder().getChildFile ("latin");
        ProgramSettings settings;
        settings.roots.add (lib);
        settings.roots.add (latin);
        const auto id = [] (const juce::File& f) { return f.getFullPathName().replaceCharacter ('/', '\\'); };
        settings.openTreeIds.add (id (lib));
        settings.openTreeIds.add (id (latin));
        settings.selectedTreeIds.add ("/root/" + id (lib) + "/" + id (lib.getChildFile ("names")));
        settings.drawerDepth = layout.drawerDepth;
        settings.more.set ("FileListShowFilterBar", false);
        settings.more.set ("FileListShowRenameBar", false);
        settings.more.set ("FileListSortOrder", "1,1");
        ASSERT_TRUE (writeProgramSettings (config["VORN/OMBRIX Wavorium/settings.xml"], settings));

        trashHere = std::make_unique<filelist_test::ScopedDataHome> (dataHome.getFolder());   // the program's trash
        before = snapshot (data.path());

        program = std::make_unique<ProgramProcess> (config.getFolder());
        window = waitForSettledWindow (x, *program);
        ASSERT_NE (window, 0u);
        ASSERT_TRUE (waitFor ([&] { return countListedRows (x, window, layout) == 2; }, 30000)) << "both names are listed";
    }

    void TearDown() override
    {
        if (program != nullptr && program->isRunning())
        {
            x.requestClose (window);
            program->waitForExit (20000);
        }

        program.reset();
        trashHere.reset();
    }

    bool click (int cx, int cy) { return clickAt (window, cx, cy); }

    bool clickListRow (int row) { return click (LibraryLayout::listLeft + 60, layout.listRowCentre (row)); }

    /** The list rows from the top that show the highlight colour at their right end, as "0", "1", "01". */
    juce::String highlightedRows()
    {
        const auto top = layout.listRowTop (0);
        const auto strip = x.capture (window, { 1200, top, 1, 6 * 22 });
        juce::String rows;

        if (! strip.isValid())
            return "none captured";

        // Below the rows the list shows its plain colour; a row's top lines hold no text.
        const auto plainColour = strip.getPixelAt (0, 5 * 22 + 2);

        for (int row = 0; row < 2; ++row)
            if (strip.getPixelAt (0, row * 22 + 2) != plainColour)
                rows << row;

        return rows;
    }

    XConnection x;
    std::unique_ptr<WindowManagerProcess> windowManager;
    testing_support::TempFolder config, dataHome, scratch;
    RawTempFolder data;
    const LibraryLayout layout { 300 };
    std::map<std::string, std::string> before;
    std::unique_ptr<filelist_test::ScopedDataHome> trashHere;
    std::unique_ptr<ProgramProcess> program;
    Window window = 0;
};

TEST_P (NonUtf8NamesProgramTest, OnlyWhatTheUserChoseIsTouchedAndEveryOtherCommandIsRefused)
{
    // Delete, "Move to trashbin", on each of the two "caf" rows: each asks first; then the Latin-1
    // name is refused, and the other goes to the trash alone.
    const auto trashRow = [&] (int row)
    {
        EXPECT_TRUE (clickListRow (row));
        EXPECT_TRUE (waitFor ([&] { return highlightedRows() == juce::String (row); }, 20000)) << "only the clicked row: " << highlightedRows();
        EXPECT_TRUE (xdotool ({ "key", "Delete" }));
        EXPECT_EQ (answerBox (x, "m"), "Confirm");
        EXPECT_TRUE (waitFor ([&] { return x.findWindow ("ERROR") != 0 || ! exists (data.path() + "/lib/names/caf\t.wav"); }, 30000));
        return x.findWindow ("ERROR") != 0 ? answerBox (x, "Escape") : juce::String ("trashed");
    };

    if (trashRow (0) == "ERROR")
    {
        ASSERT_EQ (trashRow (1), "trashed");
    }
    else
    {
        ASSERT_TRUE (waitFor ([&] { return countListedRows (x, window, layout) == 1; }, 20000));
        ASSERT_EQ (trashRow (0), "ERROR");
    }

    ASSERT_TRUE (waitFor ([&] { return countListedRows (x, window, layout) == 1; }, 20000)) << "the Latin-1 name stays listed";
    const int latinRow = 0;

    // Open (Return, and a double click), rename (refused once a name is typed), copy and cut of the
    // Latin-1 row: open and rename are refused, copy and cut take it onto the clipboard only.
    for (const auto* key : { "Return", "F2", "ctrl+c", "ctrl+x", "double" })
    {
        SCOPED_TRACE (key);
        ASSERT_TRUE (clickListRow (latinRow));
        ASSERT_TRUE (waitFor ([&] { return highlightedRows() == juce::String (latinRow); }, 20000));
        juce::Thread::sleep (600);   // the next click is no double click

        if (juce::String (key) == "double")
            ASSERT_TRUE (xdotool ({ "click", "--repeat", "2", "--delay", "80", "1" }));
        else
            ASSERT_TRUE (xdotool ({ "key", key }));

        if (juce::String (key) == "F2")
        {
            juce::Thread::sleep (600);
            ASSERT_TRUE (xdotool ({ "type", "--delay", "50", "renamed" }));
            ASSERT_TRUE (xdotool ({ "key", "Return" }));
        }

        if (juce::String (key).startsWith ("ctrl"))
        {
            juce::Thread::sleep (1000);
            EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "the clipboard of the program touches no disk";
        }
        else
        {
            EXPECT_EQ (answerBox (x, "Escape"), "ERROR");
        }
    }

    // A drag of it: refused once, not at every move of the pointer.
    ASSERT_TRUE (pressMoveRelease (window, LibraryLayout::listLeft + 60, layout.listRowCentre (latinRow), 0, 300));
    EXPECT_EQ (answerBox (x, "Escape"), "ERROR");
    juce::Thread::sleep (1000);
    EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "one box for one drag";

    // Paste of the cut into "plain": refused once, and nothing arrives.
    ASSERT_TRUE (click (LibraryLayout::treeBoxLeft (1) + 30, LibraryLayout::treeRowCentre (2)));
    ASSERT_TRUE (waitFor ([&] { return countListedRows (x, window, layout) == 1; }, 20000));
    ASSERT_TRUE (clickListRow (0));
    ASSERT_TRUE (xdotool ({ "key", "ctrl+v" }));
    EXPECT_EQ (answerBox (x, "Escape"), "ERROR");
    juce::Thread::sleep (1000);
    EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "one box for one paste";
    EXPECT_EQ (namesIn (data.path() + "/lib/plain"), std::vector<std::string> { "plain.wav" });

    // The folder "d\xe9": its listing is refused, and its deletion once asked.
    ASSERT_TRUE (click (10, LibraryLayout::treeRowCentre (3)));   // opens "latin"
    ASSERT_TRUE (waitFor ([&]
    {
        const auto strip = x.capture (window, { 40, LibraryLayout::treeRowCentre (4) - 6, 60, 12 });
        int marks = 0;

        for (int py = 0; strip.isValid() && py < strip.getHeight(); ++py)
            for (int px = 0; px < strip.getWidth(); ++px)
                marks += strip.getPixelAt (px, py) != strip.getPixelAt (0, 0) ? 1 : 0;

        return marks > 10;
    }, 20000)) << "the folder inside \"latin\" is shown";
    ASSERT_TRUE (click (LibraryLayout::treeBoxLeft (1) + 30, LibraryLayout::treeRowCentre (4)));
    juce::Thread::sleep (1500);
    EXPECT_EQ (countListedRows (x, window, layout), 0) << "nothing inside it is listed";
    EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "the empty list says why, without a box";
    ASSERT_TRUE (click (LibraryLayout::treeBoxLeft (1) + 30, LibraryLayout::treeRowCentre (4)));   // the keys go to the tree
    ASSERT_TRUE (xdotool ({ "key", "Delete" }));
    EXPECT_EQ (answerBox (x, "m"), "Confirm");
    EXPECT_EQ (answerBox (x, "Escape"), "ERROR");

    ASSERT_EQ (quitWithAltF4 (*program, window), 0);

    auto expected = before;
    const auto trashed = expected.at ("lib/names/caf\t.wav");
    expected.erase ("lib/names/caf\t.wav");
    EXPECT_TRUE (snapshot (data.path()) == expected) << "every other file is as it was";

    const auto trash = snapshot (bytesOf (dataHome.getFolder()) + "/Trash/files");
    ASSERT_EQ (trash.size(), 1u);
    EXPECT_EQ (trash.begin()->first, "caf\t.wav");
    EXPECT_TRUE (trash.begin()->second == trashed);
}

INSTANTIATE_TEST_SUITE_P (Program, NonUtf8NamesProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
