/*
 * Tests the misc settings pane through its real child components, built from a ModelFixture's
 * context and model. The first test finds each of the pane's three toggle buttons by its text and
 * clicks it through a desktop peer. It then checks that the model option, the button state and the
 * stored setting all flip, and that the file list then shows a row it hid before. The other tests
 * check that a colour scheme picked in the combo box reaches the look-and-feel and the settings,
 * and that the layout holds at several widths and heights.
 */
#include "app/MiscSettingsPane.h"
#include "library/FileListTestSupport.h"
#include "support/ComponentTestSupport.h"
#include "support/WindowTestSupport.h"

using namespace testing_support;

namespace
{
// Finds the first toggle button whose text matches exactly; the first test asserts the result is
// not null before using it.
juce::ToggleButton* toggle (juce::Component& pane, const juce::String& text)
{
    return findComponent<juce::ToggleButton> (pane, [&] (auto& b) { return b.getButtonText() == text; });
}
} // namespace

TEST (MiscSettingsPane, EachToggleSetsTheModelsOptionAndTheListFollowsAtOnce)
{
    WAVORIUM_REQUIRE_DISPLAY();

    struct Case
    {
        const char* text;
        // A pointer to the model's getter for this option, so one loop body can read any of the
        // three options.
        bool (FileListModel::*get)() const;
        // The key is read back with the old value as its default, so a key that was never written
        // fails the check instead of passing by chance.
        const char* key;
        const char* rowAfter;   // a row the file list shows only after the click
    };

    const Case cases[] = {
        { "Show unsupported files", &FileListModel::getShowUnsupportedFiles, "FileListShowUnsupportedFiles", "notes.txt" },
        { "Automatically load items in subfolders", &FileListModel::getRecurseSubfolders, "FileListRecurseSubfolders", "b.wav" },
        { "Display a set of multimono files as a single item", &FileListModel::getHandleMultiMono, "FileListHandleMultiMono", "x_1.wav" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // A fresh fixture for each case, so an option flipped in one case does not carry into the
        // next.
        filelist_test::ModelFixture f;
        // The folder holds one file for each case that the listing hides until that case's option
        // flips.
        filelist_test::writeWav (f.files["a.wav"]);
        filelist_test::writeWav (f.files["x_1.wav"]);
        filelist_test::writeWav (f.files["x_2.wav"]);
        filelist_test::writeWav (f.files["sub/b.wav"]);
        ASSERT_TRUE (f.files["notes.txt"].replaceWithText ("not audio"));
        f.listAndWait (f.files.getFolder());
        // Precondition: the row is absent before the click, or the final check would prove
        // nothing. The joined row names show in the failure message.
        ASSERT_EQ (f.rowIndex (c.rowAfter), -1) << f.rowNames().joinIntoString (",");

        MiscSettingsPane pane (f.context.get(), f.model.get());
        // The pane gets a real peer so clickThroughPeer has a window to send the click through.
        pane.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        pane.setVisible (true);
        auto* button = toggle (pane, c.text);
        ASSERT_NE (button, nullptr);
        // Reads the option through the member pointer; the button must start out matching it.
        const bool before = (f.model.get()->*c.get)();
        EXPECT_EQ (button->getToggleState(), before);

        clickThroughPeer (*button);
        EXPECT_EQ ((f.model.get()->*c.get)(), ! before);
        EXPECT_EQ (button->getToggleState(), ! before);
        EXPECT_EQ (f.context->settings.getBoolValue (c.key, before), ! before);
        // The list is rebuilt after the option changes, so the test waits for idle before looking
        // for the new row.
        EXPECT_TRUE (f.waitIdle());
        EXPECT_NE (f.rowIndex (c.rowAfter), -1) << f.rowNames().joinIntoString (",");
    }
}

TEST (MiscSettingsPane, ColourSchemeBoxShowsTheSchemeAndStoresThePick)
{
    filelist_test::ModelFixture f;
    f.makeModel();
    // Scheme index 2 must show as "Grey". Item ids run one above the scheme index, as the id 4 at
    // index 3 shows.
    f.context->lookAndFeel.setColourScheme (2);

    MiscSettingsPane pane (f.context.get(), f.model.get());
    EXPECT_EQ (pane.getWidth(), 600);
    EXPECT_EQ (pane.getHeight(), 400);
    auto* box = findComponent<juce::ComboBox> (pane);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "Grey");
    EXPECT_EQ (box->getNumItems(), 4);
    EXPECT_EQ (box->getItemText (0), "Dark");
    EXPECT_EQ (box->getItemId (3), 4);

    // Selecting id 4 maps back to scheme 3; a JUCE combo box treats id 0 as no selection, so ids
    // cannot equal the indexes.
    box->setSelectedId (4, juce::sendNotificationSync);
    EXPECT_EQ (f.context->lookAndFeel.getColourScheme(), 3);
    EXPECT_EQ (f.context->settings.getIntValue ("ColourScheme", -1), 3);
    // The pick must change the look-and-feel's colours at once, not only the stored setting.
    EXPECT_EQ (f.context->lookAndFeel.findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0xffefefef));
}

TEST (MiscSettingsPane, NarrowPagesShrinkTheComboFirstThenTheLabel)
{
    filelist_test::ModelFixture f;
    f.makeModel();
    MiscSettingsPane pane (f.context.get(), f.model.get());
    auto* label = findComponent<juce::Label> (pane, [] (auto& l) { return l.getText() == "Color Scheme"; });
    auto* box = findComponent<juce::ComboBox> (pane);
    ASSERT_NE (label, nullptr);

    struct Case { int width, labelWidth, boxWidth; };

    // Each of the label and the box is at most 144 wide. At 320 there is 320 - 2*16 = 288 = 144 +
    // 144, and wider pages keep 144 each. At 176 the 144 left all goes to the label and the box
    // gets 0. At 100 the label gets 68. At 20 the margins exceed the width and both get 0.
    for (auto c : { Case { 320, 144, 144 }, Case { 600, 144, 144 }, Case { 176, 144, 0 }, Case { 100, 68, 0 }, Case { 20, 0, 0 } })
    {
        SCOPED_TRACE (c.width);
        pane.setSize (c.width, 200);
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (16, 16, c.labelWidth, 24));
        EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (16 + c.labelWidth, 16, c.boxWidth, 24));
    }

    // three rows after a gap of 16, each 24 high, as wide as the text fits plus a quarter
    pane.setSize (600, 400);
    // The first row's top is the 16 margin, plus the 24 combo row, plus a 16 gap: 56.
    int y = 56;

    for (auto* text : { "Show unsupported files", "Automatically load items in subfolders",
                        "Display a set of multimono files as a single item" })
    {
        auto* button = toggle (pane, text);
        juce::ToggleButton fitted (text);
        // The width 568 is 600 less two margins of 16; the fitted width, times 1.25 and rounded,
        // is what each row must have.
        fitted.setSize (568, 24);
        fitted.changeWidthToFitText();
        EXPECT_EQ (button->getBounds(), juce::Rectangle<int> (16, y, juce::roundToInt (1.25 * fitted.getWidth()), 24)) << text;
        y += 24;
    }

    // a page too low for all rows: the last rows get what is left, then nothing
    pane.setSize (600, 32 + 24 + 16 + 30);
    // The height 102 is 16 top margin + 24 combo + 16 gap + 16 bottom margin + 30. The first row
    // takes 24, the second the 6 left, the third 0.
    EXPECT_EQ (toggle (pane, "Show unsupported files")->getHeight(), 24);
    EXPECT_EQ (toggle (pane, "Automatically load items in subfolders")->getHeight(), 6);
    EXPECT_EQ (toggle (pane, "Display a set of multimono files as a single item")->getHeight(), 0);
}
