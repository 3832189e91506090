// The filter bar on a real model: when typed words are applied, what reaches the model, the
// history box, the row count and the layout.

#include "library/FilterBarPane.h"
#include "library/FileListTestSupport.h"
#include "support/WindowTestSupport.h"

namespace
{
using namespace filelist_test;

/** The program's model, counting the filters handed to it. */
class CountingModel : public FileListModelImpl
{
public:
    using FileListModelImpl::FileListModelImpl;

    // Records each text the bar hands over, then forwards it so the model still filters.
    void setFilterText (const juce::String& text) override
    {
        applied.add (text);
        FileListModelImpl::setFilterText (text);
    }

    juce::StringArray applied;
};

class FilterBarPaneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two of the three files contain "abc", which the later row counts rely on.
        model = std::make_unique<CountingModel> (fixture.context.get());
        writeWav (fixture.files["abc one.wav"]);
        writeWav (fixture.files["abc two.wav"]);
        writeWav (fixture.files["other.wav"]);
        model->setFolder (fixture.files.getFolder());
        // Waits for the listing to finish before the bar is built, because a new bar reads the
        // model's state when it is made.
        ASSERT_TRUE (testing_support::pumpUntil ([this] { return model->isIdle(); }));
        bar = std::make_unique<FilterBarPane> (fixture.context.get(), model.get());
        // The layout test's expected bounds assume this 600 by 32 size.
        bar->setBounds (0, 0, 600, 32);
    }

    void TearDown() override
    {
        // The bar is destroyed before the model it points to.
        bar.reset();
        model.reset();
    }

    // Inserts one character at a time and runs the message loop after each, for at least 1 ms.
    // This lets timers and events run between keys.
    void type (const juce::String& text, int pauseMs = 0)
    {
        for (auto c : text)
        {
            bar->getSearchEditor().insertTextAtCaret (juce::String::charToString (c));
            testing_support::pumpFor (pauseMs > 0 ? pauseMs : 1);
        }
    }

    ModelFixture fixture;
    std::unique_ptr<CountingModel> model;
    std::unique_ptr<FilterBarPane> bar;
};

TEST_F (FilterBarPaneTest, TypedWordsApplyOnceAfterTheLastKey)
{
    // Three keys 100 ms apart and then 250 ms of quiet still apply nothing, so the delay is
    // counted from the last key.
    type ("abc", 100);
    testing_support::pumpFor (250);
    EXPECT_TRUE (model->applied.isEmpty());   // 350 ms after the c

    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! model->applied.isEmpty(); }, 2000));
    // Waiting a further 700 ms after the first application shows that it happened once, not once
    // per key.
    testing_support::pumpFor (700);
    EXPECT_TEXTS (model->applied, juce::StringArray { "abc" });
    // Only "abc one.wav" and "abc two.wav" match.
    EXPECT_EQ (bar->getStatusLabel().getText(), "2 items");
}

TEST_F (FilterBarPaneTest, ReturnAppliesAtOnceAndNoTimerFollows)
{
    type ("abc");
    // Return applies without waiting, and no pending apply remains, so nothing arrives in the
    // following 800 ms.
    bar->getSearchEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    ASSERT_TRUE (testing_support::pumpUntil ([this] { return ! model->applied.isEmpty(); }, 200));
    EXPECT_FALSE (bar->isApplyPending());
    testing_support::pumpFor (800);
    EXPECT_TEXTS (model->applied, juce::StringArray { "abc" });
}

TEST_F (FilterBarPaneTest, WordsAreTrimmedTheFieldKeepsItsSpaces)
{
    bar->getSearchEditor().setText ("  abc  ", juce::dontSendNotification);
    bar->applyFilter();
    EXPECT_EQ (model->getFilterText(), "abc");
    EXPECT_EQ (bar->getSearchEditor().getText(), "  abc  ");

    // The same words again reach nothing.
    bar->getSearchEditor().setText ("abc ", juce::dontSendNotification);
    // "abc " trims to the words already applied, so the model gets nothing new.
    bar->applyFilter();
    EXPECT_TEXTS (model->applied, juce::StringArray { "abc" });
}

TEST_F (FilterBarPaneTest, HistoryPickAppliesAndMovesToTheFront)
{
    // Two applications put both texts in the history, with the latest first.
    for (auto words : { "one", "two" })
    {
        bar->getSearchEditor().setText (words, juce::dontSendNotification);
        bar->applyFilter();
    }

    auto& box = bar->getHistoryBox();
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "two");
    // Item ids start at 1 for the first row.
    EXPECT_EQ (box.getItemId (0), 1);

    // Choosing the older entry fills the field, applies the text and moves it to the front of both
    // the model's history and the box.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (bar->getSearchEditor().getText(), "one");
    EXPECT_EQ (model->getFilterText(), "one");
    EXPECT_EQ (model->getFilterHistory()[0], "one");
    EXPECT_EQ (box.getItemText (0), "one");
}

TEST_F (FilterBarPaneTest, ANewBarShowsTheModelsFilter)
{
    bar->getSearchEditor().setText ("abc", juce::dontSendNotification);
    bar->applyFilter();

    // A second bar on the same model takes its field text, history and count from the model.
    FilterBarPane again (fixture.context.get(), model.get());
    EXPECT_EQ (again.getSearchEditor().getText(), "abc");
    EXPECT_EQ (again.getHistoryBox().getItemText (0), "abc");
    EXPECT_EQ (again.getStatusLabel().getText(), "2 items");
}

TEST_F (FilterBarPaneTest, LayoutAndClose)
{
    // With a 4 px margin, the title sits at x 4 and is 72 wide, the history box follows at 80, and
    // the status label at 324. The 20 px close button sits at 600 − 4 − 20 = 576 and y (32 − 20) /
    // 2 = 6.
    EXPECT_EQ (bar->getTitleLabel().getBounds(), juce::Rectangle<int> (4, 4, 72, 24));
    EXPECT_EQ (bar->getHistoryBox().getBounds(), juce::Rectangle<int> (80, 4, 240, 24));
    EXPECT_EQ (bar->getStatusLabel().getBounds(), juce::Rectangle<int> (324, 4, 144, 24));
    EXPECT_EQ (bar->getCloseButton().getBounds(), juce::Rectangle<int> (576, 6, 20, 20));
    EXPECT_TRUE (bar->getHistoryBox().getBounds().contains (bar->getSearchEditor().getBounds()));
    EXPECT_EQ (bar->getCloseButton().getCommandID(), 17);
    EXPECT_EQ (bar->getCloseButton().getTooltip(), "hide filter bar");
    EXPECT_EQ (bar->getTitleLabel().getText(), "Filter");

    bar->setSize (200, 32);
    // At width 200 the history box takes 200 − 4 − 80 = 116, and the status label and close button
    // get no width.
    EXPECT_EQ (bar->getHistoryBox().getWidth(), 116);
    EXPECT_EQ (bar->getStatusLabel().getWidth(), 0);
    EXPECT_EQ (bar->getCloseButton().getWidth(), 0);
}

TEST_F (FilterBarPaneTest, TypingGoesOnWhenTheWindowsFocusComesBack)
{
    // A menu or another window takes the window's focus and gives it back: the typed words stay.
    // Moving to the field from elsewhere in the window selects them, so typing replaces them.
    WAVORIUM_REQUIRE_DISPLAY();
    juce::Component window;
    juce::TextButton other;
    window.setBounds (0, 0, 600, 64);
    window.addAndMakeVisible (*bar);
    other.setBounds (0, 32, 100, 32);
    window.addAndMakeVisible (other);
    window.addToDesktop (0);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    auto& field = bar->getSearchEditor();

    field.grabKeyboardFocus();
    // The server's own focus event for the new window first, so that it cannot come among the
    // window focus changes this test makes.
    testing_support::handleXEventsSentSoFar();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    type ("ta");
    // Losing and regaining the window's focus leaves the field focused with its caret, so "ta" and
    // "ke" join into "take".
    peer->handleFocusLoss();
    peer->handleFocusGain();
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    type ("ke");
    EXPECT_EQ (field.getText(), "take");

    // Coming to the field from another component selects its text, so "abc" replaces "take".
    other.grabKeyboardFocus();
    field.grabKeyboardFocus();
    type ("abc");
    EXPECT_EQ (field.getText(), "abc");

    // The bar is detached before this local window goes away, because the fixture destroys the bar
    // later.
    window.removeChildComponent (bar.get());
}

TEST (FileListStatusLabel, CountsRowsASetIsOneItem)
{
    ModelFixture fixture;
    writeWav (fixture.files["Take_TR01.wav"]);
    writeWav (fixture.files["Take_TR02.wav"]);
    writeWav (fixture.files["solo.wav"]);
    auto& model = fixture.makeModel();
    FilterBarPane::FileListStatusLabel label (&model);
    // Before any listing the label counts no rows.
    EXPECT_EQ (label.getText(), "0 items");

    // The two Take_TR files form one set, and solo.wav forms another row, giving 2 items. The
    // short pump lets the label catch up with the listing.
    fixture.listAndWait (fixture.files.getFolder());
    testing_support::pumpFor (20);
    EXPECT_EQ (label.getText(), "2 items");
}
} // namespace
