// The file list pane on the program's services and real files: cell texts, column state across
// restarts, opening rows, keys, cut dimming, the bars, and the margin's context menu.

#include "app/AppCommands.h"
#include "app/DiskName.h"
#include "library/FileListPaneImpl.h"
#include "library/FileListTestSupport.h"
#include "library/ThumbnailComponent.h"
#include "support/AppRig.h"
#include "support/RawNames.h"

namespace
{
using namespace filelist_test;
using testing_support::AppRig;
using testing_support::pumpUntil;

// One call of onFilesChosen: the chosen file names joined by commas, and whether playback was
// asked for.
struct Opened
{
    juce::String files;
    bool play;
};

class FileListPaneTest : public ::testing::Test
{
protected:
    // The pane is destroyed before the rig, since it was built on the rig's context and model.
    void TearDown() override
    {
        pane.reset();
        rig.reset();
    }

    // Waits up to 20 s for the model to go idle, then pumps 20 ms so its change message reaches
    // the pane before any check.
    void listFolder (const juce::File& folder)
    {
        rig->fileListModel->setFolder (folder);
        ASSERT_TRUE (pumpUntil ([this] { return rig->fileListModel->isIdle(); }, 20000));
        testing_support::pumpFor (20);   // the model's change message
    }

    // Drops any earlier pane, then builds one on the rig's model at 1200 by 600 that records every
    // open request in opened.
    FileListPaneImpl& makePane()
    {
        pane.reset();
        pane = std::make_unique<FileListPaneImpl> (rig->context.get(), rig->fileListModel.get());
        pane->setBounds (0, 0, 1200, 600);
        pane->onFilesChosen = [this] (const juce::Array<juce::File>& files, bool play)
        {
            juce::StringArray names;

            for (auto& f : files)
                names.add (f.getFileName());

            opened.push_back ({ names.joinIntoString (","), play });
        };
        return *pane;
    }

    // A linear search of the model's rows by name, returning -1 when none matches.
    int row (const juce::String& name) const
    {
        for (int i = 0; i < rig->fileListModel->getNumItems(); ++i)
            if (rig->fileListModel->getItem (i)->name == name)
                return i;

        return -1;
    }

    std::unique_ptr<AppRig> rig = std::make_unique<AppRig>();
    testing_support::TempFolder files;
    std::unique_ptr<FileListPaneImpl> pane;
    std::vector<Opened> opened;
};

// A synthetic event with zero pressure, orientation, rotation and tilt, whose mouse-down position
// equals its position.
juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<int> position, juce::ModifierKeys mods, int clicks = 1)
{
    const auto p = position.toFloat();
    return { juce::Desktop::getInstance().getMainMouseSource(), p, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
             &target, &target, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), clicks, false };
}

/** A left click on the header at x, as the header sees it. */
void clickHeader (juce::TableHeaderComponent& header, int x)
{
    // A move, a down and an up at one spot, sent straight to the header's own handlers.
    const auto e = mouseEventAt (header, { x, header.getHeight() / 2 }, juce::ModifierKeys::leftButtonModifier);
    header.mouseMove (e);
    header.mouseDown (e);
    header.mouseUp (e.withNewPosition (e.position));
}

int columnX (juce::TableHeaderComponent& header, int columnId)
{
    // The centre x of the column among the visible columns.
    return header.getColumnPosition (header.getIndexOfColumnId (columnId, true)).getCentreX();
}

TEST_F (FileListPaneTest, CellTexts)
{
    WavShape mono48;
    // Fields are channels, rate, frames, bits and the floating-point flag; 441 frames at 44.1 kHz
    // last 0.010 s.
    WavShape mono44 { 1, 44100.0, 441, 24 };
    WavShape float11 { 2, 11025.0, 110, 32, true };
    // 1002000 / 8000 = 125.25 s, shown as "2:05.250".
    WavShape long8k { 1, 8000.0, 1002000, 16 };   // 125.25 s
    WavShape member { 1, 48000.0, 480, 24 };
    mono48.info.set ("ICMT", "first take");

    writeWav (files["a48.wav"], mono48);
    writeWav (files["b44.wav"], mono44);
    writeWav (files["c11.wav"], float11);
    writeWav (files["d125.wav"], long8k);
    // The two members fold into the row "Set_TR.wav", whose channel cell "2" is the two mono
    // members added up.
    writeWav (files["Set_TR01.wav"], member);
    writeWav (files["Set_TR02.wav"], member);
    files["notes.txt"].replaceWithText ("not audio");
    rig->fileListModel->setShowUnsupportedFiles (true);
    listFolder (files.getFolder());
    makePane();

    struct Case { const char* row; int column; juce::String text; };
    // Column 1 holds the name, 2 the waveform with no text, 3 the duration, 4 the rate, 5 the
    // format, 6 the channels, 7 the comment and 10 the size; a file with no audio data shows only
    // its name and size.
    const Case cases[] {
        { "a48.wav", 1, "a48.wav" }, { "a48.wav", 3, "0.010" }, { "a48.wav", 4, "48 kHz" }, { "a48.wav", 5, "Int16" },
        { "a48.wav", 6, "1" }, { "a48.wav", 7, "first take" },
        { "b44.wav", 4, "44.1 kHz" }, { "b44.wav", 5, "Int24" },
        { "c11.wav", 4, "11.025 kHz" }, { "c11.wav", 5, "Float32" }, { "c11.wav", 6, "2" },
        { "d125.wav", 3, "2:05.250" },
        { "Set_TR.wav", 5, "Int24" }, { "Set_TR.wav", 6, "2" }, { "Set_TR.wav", 2, "" },
        { "notes.txt", 1, "notes.txt" }, { "notes.txt", 3, "" }, { "notes.txt", 4, "" }, { "notes.txt", 5, "" },
        { "notes.txt", 6, "" }, { "notes.txt", 7, "" }, { "notes.txt", 10, "9 bytes" },
    };

    for (auto& c : cases)
    {
        const auto* r = rig->fileListModel->getItem (row (c.row));
        ASSERT_NE (r, nullptr) << c.row;
        EXPECT_EQ (FileListPaneImpl::getCellText (*r, c.column), c.text) << c.row << " column " << c.column;
    }

    const auto* text = rig->fileListModel->getItem (row ("notes.txt"));
    // Column 9 formats the modification time in local time.
    const auto modified = juce::Time (text->first().modified).formatted ("%Y-%m-%d %H:%M:%S");
    EXPECT_EQ (FileListPaneImpl::getCellText (*text, 9), modified);
    // Only the length of column 8 is checked: 19 characters, the same as the date-and-time format
    // above.
    EXPECT_EQ (FileListPaneImpl::getCellText (*text, 8).length(), 19);

    // A set's name tooltip lists its members as relative paths, one per line; other columns and
    // out-of-range rows give none.
    EXPECT_EQ (pane->getCellTooltip (row ("Set_TR.wav"), 1), "./Set_TR01.wav\n./Set_TR02.wav");
    EXPECT_EQ (pane->getCellTooltip (row ("Set_TR.wav"), 3), "");
    EXPECT_EQ (pane->getCellTooltip (999, 1), "");

    // Cells: a waveform only for readable audio; no request for the text file.
    std::unique_ptr<juce::Component> cell (pane->refreshComponentForCell (row ("Set_TR.wav"), 2, false, nullptr));
    // The waveform cell draws one thumbnail per member, here two.
    ASSERT_NE (dynamic_cast<ThumbnailComponent*> (cell.get()), nullptr);
    EXPECT_EQ (static_cast<ThumbnailComponent*> (cell.get())->getWaveformDraw().getNumThumbnails(), 2);
    // Ownership is given up so the cell can be passed back as the existing component.
    auto* kept = cell.release();
    // The same row and column reuse the component it is given.
    EXPECT_EQ (pane->refreshComponentForCell (row ("Set_TR.wav"), 2, false, kept), kept);
    EXPECT_EQ (pane->refreshComponentForCell (row ("notes.txt"), 2, false, kept), nullptr);   // deletes it
    // Columns other than the waveform get no component.
    EXPECT_EQ (pane->refreshComponentForCell (row ("a48.wav"), 3, false, nullptr), nullptr);

    // Selecting the text file's row must not open anything.
    pane->getTable().selectRow (row ("notes.txt"));
    EXPECT_TRUE (opened.empty());
}

TEST_F (FileListPaneTest, SubfolderTooltipsAndSlashes)
{
    writeWav (files["Day1/Take_TR01.wav"]);
    rig->fileListModel->setRecurseSubfolders (true);
    listFolder (files.getFolder());
    makePane();
    // A single file in a subfolder gets its path below the listed folder as its tooltip.
    EXPECT_EQ (pane->getCellTooltip (row ("Take_TR01.wav"), 1), "Day1/Take_TR01.wav");
}

TEST_F (FileListPaneTest, ColumnStateSurvivesARestart)
{
    WAVORIUM_REQUIRE_DISPLAY();   // the header takes clicks only on screen
    writeWav (files["a.wav"]);
    listFolder (files.getFolder());
    auto& header = makePane().getTable().getHeader();
    pane->addToDesktop (0);
    pane->setVisible (true);

    // The width of the sample text rounded up, plus 16.
    const auto sampleWidth = [this] (const char* text)
    {
        return (int) std::ceil (pane->getListFont().getStringWidthFloat (text)) + 16;
    };

    EXPECT_EQ (header.getColumnWidth (1), 200);
    EXPECT_EQ (header.getColumnWidth (2), 160);
    EXPECT_EQ (header.getColumnWidth (7), 200);
    EXPECT_EQ (header.getColumnWidth (3), sampleWidth ("00:00:00.000"));
    EXPECT_EQ (header.getColumnWidth (6), sampleWidth ("00"));
    EXPECT_EQ (header.getColumnWidth (10), sampleWidth ("0.00 MB"));
    EXPECT_EQ (header.getSortColumnId(), 1);

    // The waveform does not sort; Duration sorts ascending, then descending.
    clickHeader (header, columnX (header, 2));
    EXPECT_EQ (header.getSortColumnId(), 1);
    // A second click on the same column reverses its direction.
    clickHeader (header, columnX (header, 3));
    clickHeader (header, columnX (header, 3));
    EXPECT_EQ (header.getSortColumnId(), 3);
    EXPECT_FALSE (header.isSortedForwards());
    // The new sort order reaches the model asynchronously, so the check waits for it.
    EXPECT_TRUE (pumpUntil ([this] { return rig->fileListModel->getSortOrder() == FileListSortOrder { 3, false }; }));

    header.moveColumn (7, 0);
    header.setColumnWidth (1, 321);
    header.setColumnVisible (9, false);
    // The moved, resized and hidden columns are captured as text to compare after the restart.
    const auto layout = header.toString();

    // The pane goes before the restart so nothing holds on to the old model.
    pane.reset();
    rig->restart();
    listFolder (files.getFolder());
    auto& again = makePane().getTable().getHeader();
    EXPECT_EQ (again.toString(), layout);
    EXPECT_EQ (again.getColumnIdOfIndex (0, true), 7);
    EXPECT_EQ (again.getColumnWidth (1), 321);
    EXPECT_FALSE (again.isColumnVisible (9));
    EXPECT_EQ (again.getSortColumnId(), 3);
    EXPECT_FALSE (again.isSortedForwards());
}

TEST_F (FileListPaneTest, OpeningRows)
{
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        writeWav (files[name]);

    listFolder (files.getFolder());
    auto& table = makePane().getTable();

    // A plain selection of one row opens it without playing.
    table.selectRow (row ("a.wav"));
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_EQ (opened[0].files, "a.wav");
    EXPECT_FALSE (opened[0].play);

    // Adding a second row to the selection opens nothing.
    table.selectRow (row ("b.wav"), false, false);   // as Ctrl+click adds it
    EXPECT_EQ (table.getNumSelectedRows(), 2);
    EXPECT_EQ (opened.size(), 1u);

    // Return with two rows selected opens nothing more.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (opened.size(), 1u);

    pane->cellDoubleClicked (row ("c.wav"), 1, mouseEventAt (table, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, 2));
    ASSERT_EQ (opened.size(), 2u);
    EXPECT_EQ (opened[1].files, "c.wav");
    EXPECT_TRUE (opened[1].play);

    // Return with one row, and the Playback command.
    table.selectRow (row ("b.wav"));
    // The selection itself opens b.wav without playing, and Return opens it again with play, so
    // two more entries make four.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_EQ (opened.size(), 4u);
    EXPECT_EQ (opened[3].files, "b.wav");
    EXPECT_TRUE (opened[3].play);

    juce::ApplicationCommandInfo info (AppCommandIDs::playback);
    // With one row selected the Playback command is enabled, and performing it opens with play.
    EXPECT_TRUE (pane->updateCommandInfo (AppCommandIDs::playback, info));
    EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);
    EXPECT_TRUE (pane->perform (juce::ApplicationCommandTarget::InvocationInfo (AppCommandIDs::playback)));
    ASSERT_EQ (opened.size(), 5u);
    EXPECT_TRUE (opened[4].play);

    table.selectRow (row ("c.wav"), false, false);
    EXPECT_TRUE (pane->updateCommandInfo (AppCommandIDs::playback, info));
    // With two rows selected the command is disabled.
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isDisabled, 0);

    // With no callback left, selecting a row must still work and record nothing.
    pane->onFilesChosen = nullptr;
    table.selectRow (row ("a.wav"));
    EXPECT_EQ (opened.size(), 5u);
}

TEST_F (FileListPaneTest, KeysLeftToTheKeyMappings)
{
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        writeWav (files[name]);

    listFolder (files.getFolder());
    auto& table = makePane().getTable();
    table.selectRow (0);

    const juce::KeyPress notTaken[] {
        { juce::KeyPress::downKey, juce::ModifierKeys::shiftModifier, 0 },
        { 'a', juce::ModifierKeys::ctrlModifier, 0 },
        juce::KeyPress (juce::KeyPress::deleteKey),
        juce::KeyPress (juce::KeyPress::backspaceKey),
        { juce::KeyPress::upKey, juce::ModifierKeys::altModifier, 0 },
    };

    // Each of these keys is declined, so the application's key mappings can handle it.
    for (auto& key : notTaken)
        EXPECT_FALSE (table.keyPressed (key)) << key.getTextDescription();

    EXPECT_EQ (table.getSelectedRow (0), 0);
    // A plain down arrow is taken and moves the selection from row 0 to row 1.
    EXPECT_TRUE (table.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (table.getSelectedRow (0), 1);
}

TEST_F (FileListPaneTest, BarsLayoutHintAndSettings)
{
    auto& p = makePane();
    p.setSize (800, 600);
    // At 800 by 600 the filter bar takes 32 px and the rename bar 88, so the table starts at 120
    // and is 472 high, ending at 592.
    EXPECT_EQ (p.getFilterBar().getBounds(), juce::Rectangle<int> (0, 0, 800, 32));
    EXPECT_EQ (p.getRenameBar().getBounds(), juce::Rectangle<int> (0, 32, 800, 88));
    EXPECT_EQ (p.getTable().getBounds(), juce::Rectangle<int> (0, 120, 800, 472));
    EXPECT_FALSE (p.getEmptyHint().isVisible());

    juce::ApplicationCommandInfo info (AppCommandIDs::showFilterBar);
    EXPECT_TRUE (p.updateCommandInfo (AppCommandIDs::showFilterBar, info));
    EXPECT_NE (info.flags & juce::ApplicationCommandInfo::isTicked, 0);

    for (auto id : { AppCommandIDs::showFilterBar, AppCommandIDs::showRenameBar })
        EXPECT_TRUE (p.perform (juce::ApplicationCommandTarget::InvocationInfo (id)));

    // With both bars hidden the table starts at the top, keeps the same bottom edge, and the hint
    // lies over it.
    EXPECT_EQ (p.getTable().getBounds(), juce::Rectangle<int> (0, 0, 800, 592));
    EXPECT_EQ (p.getEmptyHint().getBounds(), p.getTable().getBounds());
    EXPECT_TRUE (p.updateCommandInfo (AppCommandIDs::showFilterBar, info));
    EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isTicked, 0);
    EXPECT_FALSE (rig->context->settings.getBoolValue ("FileListShowFilterBar", true));
    EXPECT_FALSE (rig->context->settings.getBoolValue ("FileListShowRenameBar", true));
    // A command the pane does not handle returns false.
    EXPECT_FALSE (p.updateCommandInfo (AppCommandIDs::save, info));

    // A model change with no folder shows the hint; a folder hides it.
    rig->fileListModel->refresh();
    // The model has no folder here, so its change message brings up the hint.
    rig->fileListModel->sendChangeMessage();
    testing_support::pumpFor (20);
    EXPECT_TRUE (p.getEmptyHint().isVisible());
    EXPECT_EQ (p.getEmptyHint().getText(), "Please add target folder first in the Library page in the Setup Window.");
    listFolder (files.getFolder());
    EXPECT_FALSE (p.getEmptyHint().isVisible());

    // A folder whose name is not valid UTF-8 lists nothing, and the hint says why.
    const raw_names::ScopedRawCleanup cleanup (files.getFolder());
    // A folder whose name bytes are not valid UTF-8 is made through raw byte calls; latin is the
    // file built from those bytes by DiskName.
    const auto top = raw_names::bytesOf (files.getFolder());
    ASSERT_TRUE (raw_names::makeFolder (top + "/d\xe9") && raw_names::writeFile (top + "/d\xe9/take.wav", "RIFF"));
    const auto latin = juce::File::createFileWithoutCheckingPath (files.getFolder().getFullPathName() + "/" + DiskName::fromBytes ("d\xe9"));
    listFolder (latin);
    EXPECT_EQ (rig->fileListModel->getNumFiles(), 0);
    EXPECT_TRUE (p.getEmptyHint().isVisible());
    // The hint shows DiskName's refusal text for that folder instead of the hint about adding a
    // folder.
    EXPECT_EQ (p.getEmptyHint().getText(), DiskName::refusal (latin));
    EXPECT_TRUE (p.getEmptyHint().getText().startsWith (juce::String (juce::CharPointer_UTF8 ("The name \"d\xef\xbf\xbd\" in the folder")))) << p.getEmptyHint().getText();
    listFolder (files.getFolder());
    EXPECT_FALSE (p.getEmptyHint().isVisible());

    // A new pane reads the bars' states.
    auto& again = makePane();
    // A new pane takes the hidden state of both bars from the settings.
    EXPECT_FALSE (again.getFilterBar().isVisible());
    EXPECT_FALSE (again.getRenameBar().isVisible());
}

TEST_F (FileListPaneTest, CutRowsAreDimmedUntilTheClipboardChanges)
{
    writeWav (files["a.wav"]);
    writeWav (files["b.wav"]);
    listFolder (files.getFolder());
    auto& p = makePane();

    // Paints the name cell into a transparent 200 by 22 image and returns the highest alpha, so
    // dimming shows as a lower maximum.
    const auto maxAlpha = [&p, this] (const char* name)
    {
        juce::Image image (juce::Image::ARGB, 200, 22, true);
        juce::Graphics g (image);
        p.paintCell (g, row (name), 1, 200, 22, false);
        int alpha = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = juce::jmax (alpha, (int) image.getPixelAt (x, y).getAlpha());

        return alpha;
    };

    EXPECT_GT (maxAlpha ("a.wav"), 200);

    auto& clipboard = rig->context->clipboard;
    // A file list naming a.wav, together with the cut marker, marks a.wav as cut.
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray { files["a.wav"].getFullPathName() }));
    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    clipboard.sendChangeMessage();
    testing_support::pumpFor (20);
    // Only a.wav drops to half opacity or less; b.wav keeps full strength.
    EXPECT_LE (maxAlpha ("a.wav"), 128);
    EXPECT_GT (maxAlpha ("b.wav"), 200);

    // An emptied clipboard undims the row once its change message arrives.
    clipboard.clear();
    clipboard.sendChangeMessage();
    testing_support::pumpFor (20);
    EXPECT_GT (maxAlpha ("a.wav"), 200);
}

TEST_F (FileListPaneTest, SelectingARowLoadsItInThePlayer)
{
    WAVORIUM_REQUIRE_DISPLAY();
    writeWav (files["a.wav"]);
    writeWav (files["b.wav"]);
    // In click-to-load mode a selection alone loads the file into the document.
    rig->player->setSelectMode (WaveCutListPlayer::selectModeClickToLoad);
    auto& window = rig->openMainWindow();
    listFolder (files.getFolder());

    auto& p = dynamic_cast<FileListPaneImpl&> (window.getMainPane().getFileListPane());
    p.getTable().selectRow (row ("b.wav"));
    EXPECT_TRUE (pumpUntil ([this] { return rig->document->getFiles() == juce::Array<juce::File> { files["b.wav"] }; }));
}

TEST_F (FileListPaneTest, MarginRightClickOpensTheMenuOtherWindowsDoNot)
{
    WAVORIUM_REQUIRE_DISPLAY();
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    writeWav (files["a.wav"]);
    listFolder (files.getFolder());

    auto& p = makePane();
    int menus = 0;
    p.onPopupMenu = [&menus] { ++menus; };
    p.setBounds (100, 100, 1000, 400);
    auto& header = p.getTable().getHeader();

    // Hiding three columns makes the header narrower than the table, leaving a margin to its
    // right.
    for (auto id : { 7, 8, 9 })
        header.setColumnVisible (id, false);

    p.addToDesktop (0);
    p.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&p] { return p.isShowing() && p.getPeer() != nullptr; }));
    testing_support::pumpFor (200);

    const auto tableBounds = p.getTable().getScreenBounds();
    ASSERT_LT (header.getTotalWidth() + 40, tableBounds.getWidth());
    // 30 px right of the last column and 8 px below the header, on the first row.
    const juce::Point<int> margin (tableBounds.getX() + header.getTotalWidth() + 30,
                                   tableBounds.getY() + header.getHeight() + 8);

    const auto rightClick = [&margin]
    {
        // A real right-click through the window system at the margin point.
        const auto result = testing_support::runProgram ({ testing_support::findProgram ("xdotool"), "mousemove",
                                                           juce::String (margin.x), juce::String (margin.y), "click", "3" });
        EXPECT_EQ (result.exitCode, 0) << result.output;
    };

    // Right of the last column, on the first row: the framework reports no cell there.
    rightClick();
    testing_support::pumpFor (100);
    EXPECT_TRUE (pumpUntil ([&menus] { return menus == 1; }, 5000));

    // Another window lying above the margin: its mouse-ups are none of this pane's business.
    juce::Component other;
    // A 60 by 30 window centred on the margin point and brought to the front, so it receives the
    // next click.
    other.setBounds (margin.x - 30, margin.y - 15, 60, 30);
    other.addToDesktop (0);
    other.setVisible (true);
    other.toFront (false);
    ASSERT_TRUE (pumpUntil ([&other] { return other.isShowing(); }));
    testing_support::pumpFor (200);

    rightClick();
    testing_support::pumpFor (500);
    // The click went to the other window, so the count stays at one.
    EXPECT_EQ (menus, 1);

    other.removeFromDesktop();
    p.removeFromDesktop();
}
} // namespace

// The table fills and empties out of sight (which spares the window system a question per cell) but
// always comes back on screen with every row, and keeps the keyboard focus when it holds it.
TEST_F (FileListPaneTest, TableFillsAndEmptiesOnScreenAndKeepsTheFocus)
{
    WAVORIUM_REQUIRE_DISPLAY();
    for (auto name : { "a.wav", "b.wav", "c.wav" })
        writeWav (files[name]);

    testing_support::TempFolder empty;
    makePane();
    pane->addToDesktop (0);
    pane->setVisible (true);
    auto& table = pane->getTable();

    // The same sequence runs once without keyboard focus and once with the table holding it.
    for (const bool focused : { false, true })
    {
        SCOPED_TRACE (focused ? "focused" : "not focused");

        if (focused)
            table.grabKeyboardFocus();

        const auto hadFocus = table.hasKeyboardFocus (true);

        // Full, then empty, then full again, so the table both empties and refills.
        for (const auto* folder : { &files, &empty, &files })
        {
            listFolder (folder->getFolder());
            EXPECT_TRUE (table.isVisible());
            EXPECT_TRUE (table.isShowing());
            // Three rows for the full folder, none for the empty one.
            EXPECT_EQ (table.getNumRows(), folder == &files ? 3 : 0);
            EXPECT_EQ (table.hasKeyboardFocus (true), hadFocus);

            if (folder == &files)
                EXPECT_NE (table.getCellComponent (2, 0), nullptr);   // the rows' cells were made
        }
    }
}
