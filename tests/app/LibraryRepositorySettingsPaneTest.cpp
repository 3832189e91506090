/*
 * Drives LibraryRepositorySettingsPane on a desktop window over a LibraryRepositoryImpl whose
 * folders live in a temporary folder. The fixture builds the AppContext on a settings file, then
 * the repository, then the pane, and routes refusal texts to a recording error box instead of an
 * alert. The repository broadcasts its changes later, so tests call settle to deliver them.
 * rootNames reads the repository and is current at once, while rowNames reads what the pane shows
 * and changes only after settle. Buttons are found by name and clicked through the window peer,
 * and the last tests drive the framework's file chooser on the desktop.
 */
#include "app/AppLookAndFeel.h"
#include "app/LibraryRepositorySettingsPane.h"
#include "library/LibraryRepositoryImpl.h"
#include "support/ComponentTestSupport.h"
#include "support/RawNames.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

using namespace testing_support;
using Pane = LibraryRepositorySettingsPane;

namespace
{
// The pane's refusal texts, compared exactly.
const juce::String alreadyThere = "The given folder already exists in the library.";
const juce::String conflicts = "The given folder conflicts with an existing folder in the library.";

/** A page on a window of its own over a library in a temporary folder; "ERROR" texts are recorded. */
class LibraryPaneTest : public ::testing::Test
{
protected:
    LibraryPaneTest()
        : context (temp["settings.xml"], AppContext::makeSettingsOptions(), 16),
          repository (&context)
    {
    }

    ~LibraryPaneTest() override
    {
        // The pane is destroyed here, before the pumping below.
        pane.reset();
        pumpFor (0);   // the repository's last broadcast has no listener left
    }

    void SetUp() override
    {
        // Without a display the test is skipped before any pane is made.
        WAVORIUM_REQUIRE_DISPLAY();
        makePane();
    }

    void makePane()
    {
        pane = std::make_unique<Pane> (&repository);
        // Refusals are recorded instead of shown. RefusalsOpenOneErrorBox clears this so the pane
        // shows its own box.
        pane->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
        pane->setSize (480, 320);
        pane->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        pane->setVisible (true);
    }

    juce::File folder (const juce::String& name) const
    {
        // Every test folder lies under "lib" in the temporary folder and is created on disk.
        auto f = temp["lib"].getChildFile (name);
        EXPECT_TRUE (f.createDirectory().wasOk());
        return f;
    }

    void addRoots (std::initializer_list<const char*> names)
    {
        for (auto* name : names)
            EXPECT_TRUE (repository.addFolder (folder (name), nullptr));

        // Delivers the broadcasts of the additions, so the rows show the new roots.
        settle();
    }

    /** Delivers the repository's broadcast, as the message loop does. */
    void settle() { repository.dispatchPendingMessages(); }

    juce::StringArray rootNames() const
    {
        juce::StringArray names;
        for (auto* root : repository.getFolders())
            names.add (root->folder.getFileName());
        return names;
    }

    juce::StringArray rowNames() const
    {
        juce::StringArray names;
        for (auto& path : pane->getShownPaths())
            names.add (juce::File (path).getFileName());
        return names;
    }

    juce::DrawableButton& button (const juce::String& name)
    {
        // Finds the first DrawableButton with the given component name.
        auto* found = findComponent<juce::DrawableButton> (*pane, [&] (auto& b) { return b.getName() == name; });
        EXPECT_NE (found, nullptr) << name;
        return *found;
    }

    Pane::FileDroppableListBox& list() { return *findComponent<Pane::FileDroppableListBox> (*pane); }

    juce::Label& hint()
    {
        // The hint is found by the start of its text.
        return *findComponent<juce::Label> (*pane, [] (auto& l) { return l.getText().startsWith ("Add folders here"); });
    }

    juce::String enabledButtons()
    {
        juce::StringArray names;
        // Names come in the order add, remove, down, up, joined as for example "add,remove".
        for (auto* name : { "add", "remove", "down", "up" })
            if (button (name).isEnabled())
                names.add (name);
        return names.joinIntoString (",");
    }

    void selectRow (int row)
    {
        auto& box = list();
        // x is 20 and y is the middle of the row: with a row height of h, row 1 is clicked at h +
        // h / 2.
        const juce::Point<int> inRow (20, row * box.getRowHeight() + box.getRowHeight() / 2);
        sendMouse (box, inRow, true);
        sendMouse (box, inRow, false);
        EXPECT_EQ (box.getSelectedRow(), row);
    }

    TempFolder temp;
    AppContext context;
    LibraryRepositoryImpl repository;
    std::unique_ptr<Pane> pane;
    juce::StringArray errors;
};
} // namespace

TEST_F (LibraryPaneTest, EmptyLibraryShowsTheHintAndOnlyAdd)
{
    EXPECT_TRUE (hint().isVisible());
    bool clicksSelf = true, clicksChildren = true;
    hint().getInterceptsMouseClicks (clicksSelf, clicksChildren);
    // The hint passes every click through to the list beneath it.
    EXPECT_FALSE (clicksSelf || clicksChildren);
    EXPECT_EQ (enabledButtons(), "add");
    EXPECT_EQ (button ("add").getTooltip(), "add new target folders");
    EXPECT_EQ (button ("remove").getTooltip(), "remove the selected item");
    EXPECT_EQ (button ("down").getTooltip(), "move down the selected item");
    EXPECT_EQ (button ("up").getTooltip(), "move up the selected item");

    // buttons right to left at the top, the title beside them, the list and hint below
    EXPECT_EQ (button ("up").getBounds(), juce::Rectangle<int> (16 + 448 - 24, 16, 24, 24));
    // The four 24-wide buttons sit right to left from 16 + 448, so add, the fourth, starts 96 in.
    // The list starts below them at y 40 and is 320 - 40 - 16 = 264 high.
    EXPECT_EQ (button ("add").getBounds(), juce::Rectangle<int> (16 + 448 - 96, 16, 24, 24));
    EXPECT_EQ (list().getBounds(), juce::Rectangle<int> (16, 40, 448, 264));
    EXPECT_EQ (hint().getBounds(), list().getBounds());

    addRoots ({ "A" });
    EXPECT_FALSE (hint().isVisible());
    EXPECT_EQ (rowNames().joinIntoString (","), "A");
}

TEST_F (LibraryPaneTest, DroppedFoldersAreAddedAndEachRefusalTextIsShownOnce)
{
    addRoots ({ "A" });

    // one new, one already a root
    list().filesDropped ({ folder ("B").getFullPathName(), folder ("A").getFullPathName() }, 10, 10);
    // B is added and A is refused with alreadyThere, reported once.
    settle();
    EXPECT_EQ (rootNames().joinIntoString (","), "A,B");
    EXPECT_EQ (rowNames().joinIntoString (","), "A,B");
    EXPECT_EQ (errors, juce::StringArray (alreadyThere));

    // three folders inside one root: the conflict once
    errors.clear();
    // All three lie inside root A, but the conflict text is reported only once.
    pane->addFolders ({ folder ("A/x"), folder ("A/y"), folder ("A/z") });
    EXPECT_EQ (errors, juce::StringArray (conflicts));

    // both texts, each once, in the order they first came
    errors.clear();
    pane->addFolders ({ folder ("A/x"), folder ("B"), folder ("A/y"), folder ("C") });
    // Both texts arrive in one call, joined by a newline, with the conflict first because it came
    // first.
    EXPECT_EQ (errors, juce::StringArray (conflicts + "\n" + alreadyThere)) << "one box, one line per text";
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "A,B,C") << "what could be added stays added";
}

TEST_F (LibraryPaneTest, RefusalsOpenOneErrorBox)
{
    addRoots ({ "A" });
    // An empty callback makes the pane show its own alert box.
    pane->setErrorBox ({});
    pane->addFolders ({ folder ("A"), folder ("A/x"), folder ("A") });

    // After the box appears, 100 ms more shows that the three refusals open no second box.
    ASSERT_TRUE (pumpUntil ([] { return countOnDesktop<juce::AlertWindow>() > 0; }));
    pumpFor (100);
    EXPECT_EQ (countOnDesktop<juce::AlertWindow>(), 1);
    auto* box = findOnDesktop<juce::AlertWindow>();
    EXPECT_EQ (box->getName(), "ERROR");
    // The box is closed and the test waits until it is gone, so the desktop is empty afterwards.
    box->exitModalState (0);
    pumpUntil ([] { return countOnDesktop<juce::AlertWindow>() == 0; });
}

TEST_F (LibraryPaneTest, OnlyDragsOfExistingFoldersAreAccepted)
{
    const auto a = folder ("A").getFullPathName();
    const auto b = folder ("B").getFullPathName();
    const auto file = temp["lib/take.wav"];
    ASSERT_TRUE (file.replaceWithText ("x"));
    const auto missing = temp["lib/gone"].getFullPathName();

    struct Case { const char* what; juce::StringArray paths; bool accepted; };
    // Only a list made up entirely of folders that exist is accepted. An empty list is accepted
    // too.
    const Case cases[] = {
        { "folders", { a, b }, true },
        { "nothing", {}, true },
        { "a file", { file.getFullPathName() }, false },
        { "a mix", { a, file.getFullPathName() }, false },
        { "a missing path", { a, missing }, false },
        { "a relative path", { "lib" }, false },
        { "a text that the framework would read as the home folder", { "~" }, false },
    };

    for (auto& c : cases)
        EXPECT_EQ (list().isInterestedInFileDrag (c.paths), c.accepted) << c.what;

    // A list with no callback takes no interest, and a drop on it is ignored.
    Pane::FileDroppableListBox bare;
    EXPECT_FALSE (bare.isInterestedInFileDrag ({ a })) << "no callback, no interest";
    bare.filesDropped ({ a }, 0, 0);
}

TEST_F (LibraryPaneTest, UpAndDownMoveTheRootAndTheSelectionFollows)
{
    addRoots ({ "A" });
    selectRow (0);
    // With a single root neither up nor down is enabled.
    EXPECT_EQ (enabledButtons(), "add,remove") << "a single root moves nowhere";

    addRoots ({ "B", "C" });
    selectRow (1);
    selectRow (0);
    EXPECT_EQ (enabledButtons(), "add,remove,down");

    // The root moves in the repository at once and the selection follows to row 1, before the list
    // catches up.
    clickThroughPeer (button ("down"));
    EXPECT_EQ (rootNames().joinIntoString (","), "B,A,C");
    EXPECT_EQ (list().getSelectedRow(), 1);
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "B,A,C");
    EXPECT_EQ (enabledButtons(), "add,remove,down,up");

    clickThroughPeer (button ("down"));
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "B,C,A");
    EXPECT_EQ (list().getSelectedRow(), 2);
    EXPECT_EQ (enabledButtons(), "add,remove,up");

    // On the last row moving down does nothing, and moving up on the first row does the same
    // below.
    pane->moveSelectedFolderDown();   // at the end: nothing
    EXPECT_EQ (rootNames().joinIntoString (","), "B,C,A");

    clickThroughPeer (button ("up"));
    clickThroughPeer (button ("up"));
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "A,B,C");
    EXPECT_EQ (list().getSelectedRow(), 0);
    EXPECT_EQ (enabledButtons(), "add,remove,down");

    pane->moveSelectedFolderUp();   // at the top: nothing
    EXPECT_EQ (rootNames().joinIntoString (","), "A,B,C");
}

TEST_F (LibraryPaneTest, RemoveTakesTheRootOutAndLeavesTheFolderOnDisk)
{
    addRoots ({ "A", "B" });
    ASSERT_TRUE (temp["lib/B/take.wav"].replaceWithText ("x"));
    selectRow (1);

    clickThroughPeer (button ("remove"));
    EXPECT_EQ (rootNames().joinIntoString (","), "A");
    EXPECT_EQ (list().getNumSelectedRows(), 0);
    EXPECT_EQ (enabledButtons(), "add");
    // The root leaves the library but its folder and file stay on disk.
    EXPECT_TRUE (temp["lib/B/take.wav"].existsAsFile());
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "A");
}

TEST_F (LibraryPaneTest, RemoveActsOnTheRootTheRowShowsEvenBeforeTheListCatchesUp)
{
    // Each case selects a row, changes the repository while the list still shows the old roots,
    // then presses remove.
    struct Case
    {
        const char* what;
        int row;
        std::function<void (LibraryRepository&)> change;
        const char* left;
    };

    const Case cases[] = {
        { "a root before it went: the row is past the end", 2,
          [] (LibraryRepository& r) { r.removeFolder (r.getFolders()[0]->folder); }, "B" },
        { "the roots moved: the row's index names another root", 0,
          [] (LibraryRepository& r) { r.moveFolder (0, 2); }, "B,C" },
        { "the shown root is gone already: nothing else goes", 1,
          [] (LibraryRepository& r) { r.removeFolder (r.getFolders()[1]->folder); }, "A,C" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts again from the roots A, B and C, shown in the list.
        repository.clear();
        addRoots ({ "A", "B", "C" });
        selectRow (c.row);

        c.change (repository);   // its broadcast is still pending
        // Remove acts on the root the row shows. In the second case the move gives B,C,A while row
        // 0 still shows A, so A is removed and B,C are left.
        clickThroughPeer (button ("remove"));
        EXPECT_EQ (rootNames().joinIntoString (","), c.left);
        settle();
        EXPECT_EQ (rowNames().joinIntoString (","), c.left);
    }
}

TEST_F (LibraryPaneTest, PaintsRowsAndTheHintFollowsTheLabelColour)
{
    addRoots ({ "A" });
    selectRow (0);

    juce::Image image (juce::Image::ARGB, pane->getWidth(), pane->getHeight(), true);
    juce::Graphics g (image);
    pane->paintEntireComponent (g, false);

    const auto rowPixel = image.getPixelAt (30, list().getY() + 2);
    // The selected row is painted in the popup highlight colour, here 2 pixels below the top of
    // the list.
    EXPECT_EQ (rowPixel, pane->findColour (juce::PopupMenu::highlightedBackgroundColourId)) << "the selected row";
    EXPECT_EQ (image.getPixelAt (2, 2), pane->getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    EXPECT_EQ (hint().findColour (juce::Label::textColourId),
               pane->findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 128));
    EXPECT_NE (button ("add").getNormalImage(), nullptr);
}

//==============================================================================
namespace
{
juce::FileChooserDialogBox* openChooser()
{
    juce::FileChooserDialogBox* found = nullptr;
    // The predicate stores the box it finds and polls for up to 5 s.
    pumpUntil ([&] { return (found = findOnDesktop<juce::FileChooserDialogBox>()) != nullptr; }, 5000);
    return found;
}

void pressChooserButton (juce::FileChooserDialogBox& box, const juce::String& text)
{
    auto* b = findComponent<juce::TextButton> (box, [&] (auto& candidate) { return candidate.getButtonText() == text; });
    ASSERT_NE (b, nullptr) << text.toStdString();
    b->triggerClick();
    // Waits until the chooser has left the desktop, then 50 ms more so that its result reaches the
    // pane.
    pumpUntil ([] { return findOnDesktop<juce::FileChooserDialogBox>() == nullptr; }, 5000);
    pumpFor (50);
}
} // namespace

TEST_F (LibraryPaneTest, ChooserAddsThePickedFolderAndCancelAddsNothing)
{
    const auto picked = folder ("Picked");

    clickThroughPeer (button ("add"));
    auto* box = openChooser();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Choose new library folders");
    auto* browser = findComponent<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    // The browser is set to show the folder "Picked" before Open is pressed.
    browser->setRoot (picked);
    pressChooserButton (*box, "Open");
    settle();
    EXPECT_EQ (rowNames().joinIntoString (","), "Picked");

    pane->chooseFoldersToAdd();
    box = openChooser();
    ASSERT_NE (box, nullptr);
    findComponent<juce::FileBrowserComponent> (*box)->setRoot (folder ("Other"));
    pressChooserButton (*box, "Cancel");
    EXPECT_EQ (rootNames().joinIntoString (","), "Picked");
    EXPECT_TRUE (errors.isEmpty());
}

TEST_F (LibraryPaneTest, ChooserFinishingAfterThePageIsGoneDoesNothing)
{
    pane->chooseFoldersToAdd();
    auto* box = openChooser();
    ASSERT_NE (box, nullptr);
    findComponent<juce::FileBrowserComponent> (*box)->setRoot (folder ("Late"));

    // The pane is destroyed while the chooser is still open, so pressing Open afterwards must add
    // nothing.
    pane.reset();   // the settings window closed under the chooser
    pressChooserButton (*box, "Open");
    EXPECT_EQ (repository.getFolders().size(), 0);
}

// The chooser on a folder holding names that are not valid UTF-8 (written in Latin-1 or a Windows
// code page): it lists every entry under its own bytes, draws such a name with a mark for each byte
// that is not text, as the file list does, and choosing such a folder gets the clear refusal.
TEST_F (LibraryPaneTest, ChooserListsNamesThatAreNotUtf8WithMarksAndChoosingOneIsRefused)
{
    const auto lib = folder ("Odd");
    const raw_names::ScopedRawCleanup cleanup (lib);
    // The folder path as bytes, for the calls that make entries with raw names.
    const auto top = raw_names::bytesOf (lib);
    const std::string tail (150, 'x');
    // Four names hold bytes that are not valid UTF-8, and "plain" does not.
    const std::vector<std::string> onDisk { "Take 5 \x80 " + tail, "Voil\xe0 " + tail, "\xc0 la carte " + tail,
                                            "Take 20\xb0" "C", "plain" };

    for (const auto& name : onDisk)
        ASSERT_TRUE (raw_names::makeFolder (top + "/" + name)) << name;

    // This file must not be listed, since the count waited for below equals the number of folders.
    ASSERT_TRUE (raw_names::writeFile (top + "/caf\xe9.wav", "RIFF"));

    pane->chooseFoldersToAdd();
    auto* box = openChooser();
    ASSERT_NE (box, nullptr);
    auto* browser = findComponent<juce::FileBrowserComponent> (*box);
    ASSERT_NE (browser, nullptr);
    browser->setRoot (lib);
    auto* display = browser->getDisplayComponent();
    ASSERT_NE (display, nullptr);
    auto& listed = display->directoryContentsList;
    // Waits up to 10 s for loading to end with exactly the five folders listed.
    ASSERT_TRUE (pumpUntil ([&] { return ! listed.isStillLoading() && listed.getNumFiles() == (int) onDisk.size(); }, 10000))
        << listed.getNumFiles() << " entries listed";

    std::vector<std::string> names;
    juce::File latin;

    for (int i = 0; i < listed.getNumFiles(); ++i)
    {
        const auto entry = listed.getFile (i);
        names.push_back (entry.getFileName().toStdString());
        EXPECT_TRUE (entry.isDirectory()) << names.back() << ": the entry's path is its own";

        if (names.back() == "Voil\xe0 " + tail)
            latin = entry;
    }

    auto expected = onDisk;
    // Both lists are sorted, so the order of the listing does not matter.
    std::sort (expected.begin(), expected.end());
    std::sort (names.begin(), names.end());
    EXPECT_EQ (names, expected);
    ASSERT_NE (latin, juce::File());

    // A row draws the name with a mark where a byte is not text, as the program draws it: through its
    // look and feel, the desktop's default.
    AppLookAndFeel lookAndFeel;
    // Installs the app's look and feel as the desktop's default for the rest of this scope.
    const ScopedDefaultLookAndFeel installed (lookAndFeel);

    const auto drawRow = [&] (const juce::String& name)
    {
        juce::Image image (juce::Image::RGB, 400, 24, true);
        juce::Graphics g (image);
        lookAndFeel.drawFileBrowserRow (g, 400, 24, latin, name, nullptr, {}, {}, true, false, 0, *display);
        return image;
    };

    // The first seven characters are "Voil", the byte that is not text, a space and 'x'.
    const auto raw = latin.getFileName().substring (0, 7);
    const auto shown = drawRow (raw);
    // The raw name must draw exactly like the text with the mark, and differently from the name
    // with the byte simply dropped.
    EXPECT_TRUE (samePixels (shown, drawRow (juce::String (juce::CharPointer_UTF8 ("Voil\xef\xbf\xbd x")))));
    EXPECT_FALSE (samePixels (shown, drawRow ("Voil x")));

    // Choosing it: the refusal that names it and its folder, and no root.
    display->setSelectedFile (latin);
    pressChooserButton (*box, "Open");
    settle();
    ASSERT_EQ (errors.size(), 1);
    // The refusal names the chosen entry's folder, quoted.
    EXPECT_TRUE (errors[0].contains ("in the folder " + lib.getFullPathName().quoted() + " is not valid UTF-8. Change it with another program first."))
        << errors[0];
    EXPECT_EQ (repository.getFolders().size(), 0);
}
