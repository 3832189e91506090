// The file list's highlight through the real program: it stays on the files the user chose when a
// paste, a filter or a rename changes the rows, and Delete takes exactly those files to the trash
// (trash-list, from trash-cli, is the oracle). Every file is hashed before and after.
#include "library/FileListTestSupport.h"
#include "program/LibraryProgramTestSupport.h"

#include <map>

using namespace program_test;

namespace
{
juce::String utf8 (const char* text)
{
    return juce::String (juce::CharPointer_UTF8 (text));
}

juce::String hashOf (const juce::File& file)
{
    const auto r = testing_support::runProgram ({ "sha256sum", "--", file.getFullPathName() });
    return r.exitCode == 0 ? r.output.upToFirstOccurrenceOf (" ", false, false) : "unreadable " + file.getFullPathName();
}

/** Every file below the folder by its relative path, with the hash of its bytes. */
std::map<juce::String, juce::String> hashAll (const juce::File& folder)
{
    std::map<juce::String, juce::String> hashes;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, true))
        hashes[f.getRelativePathFrom (folder)] = hashOf (f);

    return hashes;
}

/** The names in a folder, for a failure's message. */
juce::String namesOf (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false))
        names.add (f.getFileName().quoted());

    names.sort (false);
    return names.joinIntoString (", ");
}

/** Reads the screen's pixels, to tell highlighted rows from the others. */
class ScreenReader
{
public:
    ScreenReader() : display (XOpenDisplay (nullptr)) {}
    ~ScreenReader() { if (display != nullptr) XCloseDisplay (display); }

    /** The colours of one screen line from x to x + width. */
    std::vector<juce::uint32> line (int x, int y, int width)
    {
        std::vector<juce::uint32> pixels;

        if (auto* image = XGetImage (display, DefaultRootWindow (display), x, y, (unsigned) width, 1, AllPlanes, ZPixmap))
        {
            for (int i = 0; i < width; ++i)
                pixels.push_back ((juce::uint32) XGetPixel (image, i, 0) & 0xffffff);

            XDestroyImage (image);
        }

        return pixels;
    }

    /** The colour most of the line has. */
    juce::uint32 dominant (int x, int y, int width)
    {
        std::map<juce::uint32, int> counts;

        for (auto p : line (x, y, width))
            ++counts[p];

        juce::uint32 best = 0;
        int most = -1;

        for (auto& [colour, count] : counts)
            if (count > most)
                most = count, best = colour;

        return best;
    }

private:
    Display* display;
};

void writeSettings (const juce::File& settingsFile, const juce::File& root, const juce::File& selected)
{
    // The tree names an item by its parents' names and its own, each a path with backslashes.
    const auto nameOf = [] (const juce::File& f) { return f.getFullPathName().replaceCharacter ('/', '\\'); };
    ProgramSettings settings;
    settings.roots.add (root);
    settings.openTreeIds.add (root.getFullPathName());
    settings.selectedTreeIds.add ("/root/" + nameOf (root) + "/" + nameOf (selected));
    settings.more.set ("FileListSortOrder", "1,1");   // by name, ascending
    writeProgramSettings (settingsFile, settings);
}

// The first row of the file list in the window state above (as the editor's program test finds it).
constexpr int firstRowX = 600, firstRowY = 482;
constexpr int rowHeight = 22;
constexpr int treeRowX = 52, treeFirstRowY = 24 + 68 + 10;
} // namespace

TEST (Program, FileListHighlightFollowsTheChosenFiles)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("trash-list");

    testing_support::TempFolder config, dataHome, data;
    const auto root = data["Rec"];
    const auto day = root.getChildFile ("Day");
    const auto other = root.getChildFile ("Other");
    ASSERT_TRUE (day.createDirectory().wasOk());
    ASSERT_TRUE (other.createDirectory().wasOk());

    const auto umlauts = utf8 ("R\xc3\xb6hre \xc3\x9c" "berblick.wav");
    const juce::StringArray dayNames { "A.wav", "B.wav", "birdsong at dawn.wav", "C_keep.wav", "D_keep.wav", "hum_long.wav", umlauts };

    for (int i = 0; i < dayNames.size(); ++i)
        ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", day.getChildFile (dayNames[i]).getFullPathName(),
                                                  "synth", "0.5", "sine", juce::String (200 + 50 * i) }).exitCode, 0);

    ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-r", "44100", "-c", "2", "-b", "16", other.getChildFile ("0 first.wav").getFullPathName(),
                                              "synth", "0.5", "sine", "99" }).exitCode, 0);

    const auto before = hashAll (root);
    writeSettings (config["VORN/OMBRIX Wavorium/settings.xml"], root, day);

    const filelist_test::ScopedDataHome trashHere (dataHome.getFolder());   // the program's trash, and trash-list's

    ProgramProcess program (config.getFolder());
    ASSERT_TRUE (program.started());
    auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u);
    const auto area = settledArea (x, window);

    const auto rowY = [] (int row) { return firstRowY + row * rowHeight; };
    const auto click = [&] (int px, int py, bool withCtrl = false)
    {
        bool ok = xdotool ({ "mousemove", "--window", juce::String ((juce::int64) window), juce::String (px), juce::String (py) });

        if (withCtrl)
            ok = ok && xdotool ({ "keydown", "ctrl" });

        ok = ok && xdotool ({ "click", "1" });

        if (withCtrl)
            ok = ok && xdotool ({ "keyup", "ctrl" });

        juce::Thread::sleep (400);
        return ok;
    };

    // The highlight colour, from a row the user clicked (clicked again until the listing is
    // there), against the colour of one not clicked.
    ScreenReader screen;
    const auto lineOf = [&] (int row) { return screen.dominant (area.getX() + 220, area.getY() + rowY (row) - 8, 1040); };
    ASSERT_TRUE (waitFor ([&] { return click (firstRowX, rowY (3)) && lineOf (3) != lineOf (0); }, 60000))
        << "a clicked row is highlighted";
    const auto highlight = lineOf (3);
    const auto plainRow = lineOf (0);

    const auto highlightedRows = [&] (int numRows)
    {
        juce::Array<int> rows;

        for (int r = 0; r < numRows; ++r)
            if (lineOf (r) == highlight)
                rows.add (r);

        return rows;
    };

    // The highlighted rows as names, through the names listed in display order; the screen is read
    // until it shows the expected names or the time is up.
    const auto highlightedNames = [&] (const juce::StringArray& listed)
    {
        juce::StringArray names;

        for (auto r : highlightedRows (listed.size()))
            names.add (listed[r]);

        return names.joinIntoString (" | ");
    };

    const auto expectHighlighted = [&] (const juce::StringArray& listed, const juce::StringArray& names)
    {
        const auto wanted = names.joinIntoString (" | ");
        waitFor ([&] { return highlightedNames (listed) == wanted; }, 20000);
        EXPECT_EQ (highlightedNames (listed), wanted);
    };

    // A click on a row once the folder is listed.
    const auto clickListedRow = [&] (int row) { return waitFor ([&] { return click (firstRowX, rowY (row)) && lineOf (row) == highlight; }, 30000); };

    // 1. Paste a file that sorts first while two rows below it are highlighted.
    ASSERT_TRUE (click (treeRowX, treeFirstRowY + 2 * 20));   // Other: one row, a click below it highlights nothing
    ASSERT_TRUE (waitFor ([&] { return click (firstRowX, rowY (1)) && lineOf (1) == plainRow; }, 20000));
    ASSERT_TRUE (clickListedRow (0));
    ASSERT_TRUE (pressKeys (window, { "ctrl+c" }));
    ASSERT_TRUE (click (treeRowX, treeFirstRowY + 1 * 20));   // Day
    ASSERT_TRUE (waitFor ([&] { return lineOf (0) != highlight; }, 20000));
    ASSERT_TRUE (clickListedRow (3));
    ASSERT_TRUE (click (firstRowX, rowY (4), true));
    expectHighlighted (dayNames, { "C_keep.wav", "D_keep.wav" });
    ASSERT_TRUE (pressKeys (window, { "ctrl+v" }));
    ASSERT_TRUE (waitFor ([&] { return day.getChildFile ("0 first.wav").existsAsFile(); }, 20000));

    auto listed = dayNames;
    listed.insert (0, "0 first.wav");
    expectHighlighted (listed, { "C_keep.wav", "D_keep.wav" });

    // 2. A filter that only the two other files match: nothing is highlighted, then or after.
    ASSERT_TRUE (click (firstRowX, rowY (1)));         // A.wav
    ASSERT_TRUE (click (firstRowX, rowY (2), true));   // B.wav
    expectHighlighted (listed, { "A.wav", "B.wav" });

    // The filter's search field lies in the filter bar, 32 + 88 + the header (28) above the rows.
    const auto filterX = 200 + 4 + 4 + 72 + 4 + 100;
    const auto filterY = firstRowY - rowHeight / 2 - 28 - 88 - 16;
    ASSERT_TRUE (click (filterX, filterY));
    ASSERT_TRUE (typeText (window, "keep"));
    ASSERT_TRUE (pressKeys (window, { "Return" }));
    waitFor ([&] { return highlightedRows (2).isEmpty(); }, 20000);
    EXPECT_TRUE (highlightedRows (2).isEmpty()) << "rows of files the user did not choose stay plain";

    // Case folded beyond ASCII: the umlaut name is found by its lower-case words.
    ASSERT_TRUE (click (filterX, filterY));
    ASSERT_TRUE (pressKeys (window, { "ctrl+a", "BackSpace" }));
    ASSERT_TRUE (typeText (window, utf8 ("\xc3\xbc" "berblick r\xc3\xb6hre")));
    ASSERT_TRUE (pressKeys (window, { "Return" }));
    EXPECT_TRUE (clickListedRow (0)) << "one row listed, and it can be chosen";

    ASSERT_TRUE (click (filterX, filterY));
    ASSERT_TRUE (pressKeys (window, { "ctrl+a", "BackSpace", "Return" }));
    expectHighlighted (listed, { umlauts });

    // 3. Two files renamed with the prefix "zz_" sort to the end and stay highlighted.
    ASSERT_TRUE (click (firstRowX, rowY (3)));          // birdsong at dawn.wav
    ASSERT_TRUE (click (firstRowX, rowY (6), true));    // hum_long.wav
    expectHighlighted (listed, { "birdsong at dawn.wav", "hum_long.wav" });

    const auto renameBarY = firstRowY - rowHeight / 2 - 28 - 88;
    const juce::Rectangle<int> prefixField { 200 + 176 + 4, renameBarY + 6, 60, 20 };
    const auto emptyPrefix = x.capture (window, prefixField);
    ASSERT_TRUE (click (200 + 176 + 40, renameBarY + 16));   // Prefix
    ASSERT_TRUE (typeText (window, "zz_"));
    ASSERT_TRUE (waitFor ([&] { return ! samePixels (x.capture (window, prefixField), emptyPrefix); }, 20000)) << "the prefix shows";
    ASSERT_TRUE (pressKeys (window, { "Return" }));

    // The Enter button; a click lost on a loaded machine (nothing renamed 10 s later) is sent again.
    const auto renamed = [&] { return day.getChildFile ("zz_hum_long.wav").existsAsFile(); };
    const auto untouched = [&] { return day.getChildFile ("hum_long.wav").existsAsFile() && ! day.getChildFile ("zz_birdsong at dawn.wav").exists(); };

    for (int attempt = 1; attempt <= 3 && ! renamed(); ++attempt)
    {
        ASSERT_TRUE (click (area.getWidth() - 156 + 32, renameBarY + 72));   // Enter

        if (waitFor (renamed, 10000 * attempt) || ! untouched())
            break;

        logStep ("nothing renamed " + juce::String (10 * attempt) + " s after the click on Enter: clicking again");
    }

    ASSERT_TRUE (waitFor (renamed, 20000)) << "the files are named " << namesOf (day);

    listed = { "0 first.wav", "A.wav", "B.wav", "C_keep.wav", "D_keep.wav", umlauts, "zz_birdsong at dawn.wav", "zz_hum_long.wav" };
    expectHighlighted (listed, { "zz_birdsong at dawn.wav", "zz_hum_long.wav" });

    // 4. Delete, "Move to trashbin": the trash holds exactly the two renamed files.
    ASSERT_TRUE (pressKeys (window, { "Delete" }));
    ASSERT_TRUE (answerBox (x, "Confirm", "m")) << "the question appeared and took the answer";
    EXPECT_TRUE (waitFor ([&] { return ! day.getChildFile ("zz_hum_long.wav").exists(); }, 20000));

    // The trash's records are written with the move; trash-list shows them once both are there.
    const auto trashListed = [&] { return testing_support::runProgram ({ "trash-list" }).output.contains ("zz_hum_long.wav")
                                       && testing_support::runProgram ({ "trash-list" }).output.contains ("zz_birdsong at dawn.wav"); };
    waitFor (trashListed, 20000);
    const auto trashList = testing_support::runProgram ({ "trash-list" });
    juce::StringArray trashed;

    for (auto& line : juce::StringArray::fromLines (trashList.output))
        if (line.contains (root.getFullPathName()))
            trashed.add (line.fromFirstOccurrenceOf (root.getFullPathName() + "/", false, false));

    trashed.sort (false);
    EXPECT_EQ (trashed.joinIntoString (" | "), "Day/zz_birdsong at dawn.wav | Day/zz_hum_long.wav") << trashList.output;

    EXPECT_EQ (quitWithAltF4 (program, window), 0);

    // Every file: unchanged where it was, the renamed ones in the trash with their bytes, the pasted
    // copy equal to its source.
    auto expected = before;
    expected.erase ("Day/birdsong at dawn.wav");
    expected.erase ("Day/hum_long.wav");
    expected["Day/0 first.wav"] = before.at ("Other/0 first.wav");
    EXPECT_EQ (hashAll (root), expected);

    const auto trashFiles = dataHome["Trash/files"];
    EXPECT_EQ (hashOf (trashFiles.getChildFile ("zz_birdsong at dawn.wav")), before.at ("Day/birdsong at dawn.wav"));
    EXPECT_EQ (hashOf (trashFiles.getChildFile ("zz_hum_long.wav")), before.at ("Day/hum_long.wav"));
}
