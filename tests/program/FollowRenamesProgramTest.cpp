// The open recording follows the program's own renames of its file and of its folder, and the file
// clipboard never pastes a file the user did not cut or copy; without and with a window manager.
// Every file of the library is hashed before and after.
#include "program/ProgramTestFixtures.h"
#include "support/ImmutableFile.h"

using namespace program_test;

namespace
{
constexpr int numFrames = 480000;   // 10 s

/** The hash list of hashTree with one file's line taken out: its hash, or empty when it is not there. */
juce::String takeLine (juce::StringArray& lines, const juce::String& relativePath)
{
    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].startsWith (relativePath + " "))
        {
            const auto hash = lines[i].fromLastOccurrenceOf (" ", false, false);
            lines.remove (i);
            return hash;
        }
    }

    return {};
}

// Places in the main window (content 1280 x 960 below the title bar, the player drawer 300 deep,
// both bars of the file list shown): the tree's rows (20 high; the library's folders one level in),
// the file list's rows (22 high) and the player's title.
constexpr int treeRowY0 = 24 + 68 + 10;
constexpr int firstRowX = 600, firstRowY = 482, listRowHeight = 22;
constexpr int contextItemDX = 96, contextRenameDY = 136;
const juce::Rectangle<int> titleArea (205, 46, 600, 24);
const juce::Rectangle<int> firstNameArea { 206, 475, 60, 14 };

/** The library's folders in the tree's order: the root, then dst, open and src. */
constexpr int dstRow = 1, openRow = 2, srcRow = 3;

juce::Rectangle<int> treeNameArea (int row)
{
    return { 64, treeRowY0 + 20 * row - 7, 30, 14 };
}
} // namespace

class FollowRenamesProgramTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "soxi", "sha256sum", "tesseract" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;

        int seed = 3;

        for (auto* path : { "open/edit.wav", "src/a.wav", "src/b.wav", "src/c.wav" })
        {
            ASSERT_TRUE (root.getChildFile (path).getParentDirectory().createDirectory().wasOk());
            ASSERT_TRUE (writeNoiseRecording (root.getChildFile (path), seed += 10)) << path;
        }

        ASSERT_TRUE (root.getChildFile ("dst").createDirectory().wasOk());
    }

    /** Starts the program with the folder listed. */
    void start (const juce::File& listed)
    {
        auto settings = settingsListing (root, listed);
        settings.playerSelectMode = 1;
        ASSERT_NO_FATAL_FAILURE (startProgram (settings));
        ASSERT_TRUE (waitForListedName (firstNameArea));
    }

    /** Waits until the file list shows a name in the area (the folder is listed). */
    bool waitForListedName (juce::Rectangle<int> area)
    {
        return waitFor ([&]
        {
            const auto shot = x.capture (window, area);

            if (! shot.isValid())
                return false;

            const auto background = shot.getPixelAt (0, 0);
            int marks = 0;

            for (int py = 0; py < shot.getHeight(); ++py)
                for (int px = 0; px < shot.getWidth(); ++px)
                    marks += shot.getPixelAt (px, py) != background ? 1 : 0;

            return marks >= 10;
        }, 30000);
    }

    bool clickListRow (int row) { return click (firstRowX, firstRowY + listRowHeight * row); }
    bool clickTreeRow (int row) { return click (200 / 2, treeRowY0 + 20 * row); }

    /** The player's title as the user reads it. */
    bool titleReads (const juce::String& expected)
    {
        juce::String read;
        const bool ok = waitFor ([&] { return (read = readTextAt (x, window, titleArea, ocr.getFolder())) == expected; }, 20000);
        EXPECT_TRUE (ok) << "the title reads \"" << read << "\", not \"" << expected << "\"";
        return ok;
    }

    /** Opens the first row of the list in the editor and cuts 2 s to 3 s from it. */
    void openAndCut()
    {
        ASSERT_TRUE (clickListRow (0));
        ASSERT_TRUE (titleReads ("edit.wav"));

        ASSERT_TRUE (selectInEditor ("00:00:02.000", "00:00:03.000"));
        ASSERT_TRUE (keys ({ "ctrl+x" }));
        ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
        ASSERT_TRUE (titleReads ("edit.wav*"));
    }

    /** Save, answered "Save"; true once the file has the edit, false at an error box or none. */
    bool saveInto (const juce::File& file)
    {
        if (! keys ({ "ctrl+s" }))
            return false;

        auto question = waitForWindow (x, 20000, "File has been changed");

        if (question == 0 || ! pressKeys (question, { "Return" }))   // "Save"
            return false;

        bool failed = false;
        const bool saved = waitFor ([&]
        {
            failed = x.findWindow ("ERROR") != 0;
            return failed || (file.existsAsFile() && soxFrames (file) == numFrames - 48000);
        }, 60000);

        return saved && ! failed && waitUntilGone (x, "Work in progress...", 60000);
    }

    testing_support::TempFolder ocr;
    const juce::File root = data["Library"];
};

TEST_P (FollowRenamesProgramTest, ARecordingRenamedWhileEditedIsSavedUnderItsNewName)
{
    const auto open = root.getChildFile ("open");
    auto before = juce::StringArray::fromLines (hashTree (root));
    ASSERT_NO_FATAL_FAILURE (start (open));
    ASSERT_NO_FATAL_FAILURE (openAndCut());

    // F2 in the file list, where the row stays highlighted. Without a window manager the first
    // click after the progress window does not move the keyboard focus to the list; the second,
    // later than a double click, does.
    ASSERT_TRUE (clickListRow (0));
    juce::Thread::sleep (700);
    ASSERT_TRUE (clickListRow (0));
    const auto nameBefore = x.capture (window, firstNameArea);
    ASSERT_TRUE (keys ({ "F2" }));
    ASSERT_TRUE (waitForChange (firstNameArea, nameBefore));
    ASSERT_TRUE (typeAndReturn ("edit3"));
    ASSERT_TRUE (waitFor ([&] { return open.getChildFile ("edit3.wav").existsAsFile(); }, 20000));
    titleReads ("edit3.wav*");

    EXPECT_TRUE (saveInto (open.getChildFile ("edit3.wav")));
    EXPECT_FALSE (open.getChildFile ("edit.wav").exists()) << "the edit was written under the old name";

    auto after = juce::StringArray::fromLines (hashTree (root));
    const auto oldHash = takeLine (before, "open/edit.wav");
    const auto newHash = takeLine (after, "open/edit3.wav");
    EXPECT_NE (newHash, oldHash) << "the renamed file lacks the edit";
    EXPECT_EQ (after, before) << "no other file changed";
    EXPECT_EQ (soxFrames (open.getChildFile ("edit3.wav")), numFrames - 48000);
}

TEST_P (FollowRenamesProgramTest, ARecordingWhoseFolderIsRenamedWhileEditedIsSavedInTheRenamedFolder)
{
    const auto open = root.getChildFile ("open"), renamed = root.getChildFile ("edit2");
    auto before = juce::StringArray::fromLines (hashTree (root));
    ASSERT_NO_FATAL_FAILURE (start (open));
    ASSERT_NO_FATAL_FAILURE (openAndCut());

    // "Rename" from the folder's context menu in the tree.
    ASSERT_TRUE (click (200 / 2, treeRowY0 + 20 * openRow, 3));
    ASSERT_TRUE (waitForMenu());
    const auto nameBefore = x.capture (window, treeNameArea (openRow));
    ASSERT_TRUE (click (200 / 2 + contextItemDX, treeRowY0 + 20 * openRow + contextRenameDY));
    ASSERT_TRUE (waitForChange (treeNameArea (openRow), nameBefore));
    ASSERT_TRUE (typeAndReturn ("edit2"));
    ASSERT_TRUE (waitFor ([&] { return renamed.isDirectory() && ! open.exists(); }, 20000));
    titleReads ("edit.wav*");

    EXPECT_TRUE (saveInto (renamed.getChildFile ("edit.wav")));
    EXPECT_FALSE (open.exists()) << "the old folder was made again";

    auto after = juce::StringArray::fromLines (hashTree (root));
    const auto oldHash = takeLine (before, "open/edit.wav");
    const auto newHash = takeLine (after, "edit2/edit.wav");
    EXPECT_NE (newHash, oldHash) << "the recording in the renamed folder lacks the edit";
    before.removeString ("open/");
    after.removeString ("edit2/");
    EXPECT_EQ (after, before) << "no other file changed";
}

TEST_P (FollowRenamesProgramTest, APasteTakesNoFileThatCameToTheNameOfOneCutOrCopied)
{
    const auto src = root.getChildFile ("src"), dst = root.getChildFile ("dst");
    const auto hashOf = [] (const juce::File& f)
    {
        return testing_support::runProgram ({ "sha256sum", "-b", f.getFullPathName() }).output.upToFirstOccurrenceOf (" ", false, false);
    };
    const auto hashA = hashOf (src.getChildFile ("a.wav")), hashB = hashOf (src.getChildFile ("b.wav")),
               hashC = hashOf (src.getChildFile ("c.wav"));
    ASSERT_NO_FATAL_FAILURE (start (src));

    // Cut a.wav, then trash it with the program.
    ASSERT_TRUE (clickListRow (0));
    ASSERT_TRUE (keys ({ "ctrl+x", "Delete" }));
    auto confirm = waitForWindow (x, 20000, "Confirm");
    ASSERT_NE (confirm, 0u);
    ASSERT_TRUE (pressKeys (confirm, { "Return" }));   // "Move to trashbin"
    ASSERT_TRUE (waitFor ([&] { return ! src.getChildFile ("a.wav").exists(); }, 20000));
    ASSERT_TRUE (waitUntilGone (x, "Confirm", 20000));

    // The list drops the trashed row (later than the file goes on a loaded machine, and a click on
    // the row still shown would choose the file that has gone): the third row is empty, the first not.
    const auto thirdNameArea = firstNameArea.translated (0, 2 * 21);
    ASSERT_TRUE (waitFor ([&] { return showsDrawing (x, window, firstNameArea) && ! showsDrawing (x, window, thirdNameArea); }, 20000))
        << "the trashed file's row is gone";

    // Rename b.wav, now the first row, to "a".
    ASSERT_TRUE (clickListRow (0));
    const auto nameBefore = x.capture (window, firstNameArea);
    ASSERT_TRUE (keys ({ "F2" }));
    ASSERT_TRUE (waitForChange (firstNameArea, nameBefore));
    ASSERT_TRUE (typeAndReturn ("a"));
    ASSERT_TRUE (waitFor ([&] { return src.getChildFile ("a.wav").existsAsFile() && ! src.getChildFile ("b.wav").exists(); }, 20000));

    // Paste into dst: the clipboard no longer holds the trashed file, so nothing is pasted.
    ASSERT_TRUE (clickTreeRow (dstRow));
    ASSERT_TRUE (keys ({ "ctrl+v" }));

    // Copy c.wav; another program trashes it and gives its name to a.wav; Paste into dst says why
    // it takes nothing.
    ASSERT_TRUE (clickTreeRow (srcRow));
    ASSERT_TRUE (waitForListedName (firstNameArea));
    ASSERT_TRUE (src.getChildFile ("a.wav").existsAsFile()) << "the paste took the former b.wav";
    ASSERT_TRUE (clickListRow (1));   // c.wav, after a.wav
    ASSERT_TRUE (keys ({ "ctrl+c" }));
    ASSERT_TRUE (src.getChildFile ("c.wav").moveFileTo (data["elsewhere.wav"]));
    ASSERT_TRUE (src.getChildFile ("a.wav").moveFileTo (src.getChildFile ("c.wav")));
    ASSERT_TRUE (clickTreeRow (dstRow));
    ASSERT_TRUE (keys ({ "ctrl+v" }));

    auto error = waitForWindow (x, 20000, "ERROR");
    EXPECT_NE (error, 0u) << "the paste said nothing";
    if (error != 0)
    {
        settledArea (x, error);
        pressKeys (error, { "Return" });
        waitUntilGone (x, "ERROR", 20000);
    }

    EXPECT_EQ (dst.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 0) << hashTree (dst);
    EXPECT_EQ (hashTree (src), "c.wav " + hashB) << "the former b.wav stays where it is, unchanged";
    EXPECT_EQ (hashOf (data["elsewhere.wav"]), hashC);
    EXPECT_EQ (hashOf (dataHome["Trash/files/a.wav"]), hashA);
}

// Copy a recording, open it, cut a second and save: the save wrote a new file under the name, and
// a paste into another folder takes that saved recording.
TEST_P (FollowRenamesProgramTest, APasteAfterTheProgramsOwnSaveTakesTheSavedRecording)
{
    const auto open = root.getChildFile ("open"), dst = root.getChildFile ("dst");
    ASSERT_NO_FATAL_FAILURE (start (open));
    ASSERT_TRUE (clickListRow (0));
    ASSERT_TRUE (keys ({ "ctrl+c" }));
    ASSERT_NO_FATAL_FAILURE (openAndCut());
    ASSERT_TRUE (saveInto (open.getChildFile ("edit.wav")));

    ASSERT_TRUE (clickTreeRow (dstRow));
    ASSERT_TRUE (keys ({ "ctrl+v" }));
    const auto pasted = dst.getChildFile ("edit.wav");
    EXPECT_TRUE (waitFor ([&] { return pasted.existsAsFile() || x.findWindow ("ERROR") != 0; }, 20000));
    EXPECT_EQ (x.findWindow ("ERROR"), 0u) << "the paste was refused";
    EXPECT_EQ (soxFrames (pasted), numFrames - 48000);
    EXPECT_EQ (sha256Of (pasted), sha256Of (open.getChildFile ("edit.wav")));
}

// F2 on a recording in a folder that may not change (immutable, as chattr +i makes it): the
// "ERROR" box says the rename failed, and every file keeps its name and its bytes.
TEST_P (FollowRenamesProgramTest, AnInlineRenameTheDiskRefusesSaysSo)
{
    const auto src = root.getChildFile ("src");
    const auto before = hashTree (root);
    ASSERT_NO_FATAL_FAILURE (start (src));

    testing_support::ScopedImmutable lock (src);
    WAVORIUM_REQUIRE_IMMUTABLE (lock);

    ASSERT_TRUE (clickListRow (0));
    const auto nameBefore = x.capture (window, firstNameArea);
    ASSERT_TRUE (keys ({ "F2" }));
    ASSERT_TRUE (waitForChange (firstNameArea, nameBefore));
    ASSERT_TRUE (typeAndReturn ("z"));

    auto error = waitForWindow (x, 20000, "ERROR");
    EXPECT_NE (error, 0u) << "the failed rename said nothing";

    if (error != 0)
    {
        settledArea (x, error);
        pressKeys (error, { "Return" });
        waitUntilGone (x, "ERROR", 20000);
    }

    EXPECT_EQ (hashTree (root), before);
}

INSTANTIATE_TEST_SUITE_P (Program, FollowRenamesProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
