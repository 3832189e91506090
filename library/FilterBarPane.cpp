/*
 * Runs the filter strip: typed words restart a 500 ms timer, and Return, focus loss, a history
 * pick or the timer all end in applyFilter, which hands changed words to the model and refills the
 * history box. The status label follows the model's change messages, and the search editor is laid
 * over the history box's text area so the two read as one field.
 */
#include "library/FilterBarPane.h"
#include "app/AppCommands.h"
#include "library/FileListBar.h"

namespace
{
// Restarted by every keystroke, so the filter is applied this long after the last one.
constexpr int applyDelayMs = 500;
}

FilterBarPane::FileListStatusLabel::FileListStatusLabel (FileListModel* m) : model (m)
{
    jassert (model != nullptr);
    setJustificationType (juce::Justification::centredLeft);
    setInterceptsMouseClicks (false, false);
    updateText();
    // Sets the label's font at once rather than waiting for a look-and-feel change.
    lookAndFeelChanged();
    // Paired with the removal in the destructor, which reads model again, so the model has to
    // outlive the label.
    model->addChangeListener (this);
}

FilterBarPane::FileListStatusLabel::~FileListStatusLabel()
{
    model->removeChangeListener (this);
}

void FilterBarPane::FileListStatusLabel::updateText()
{
    setText (juce::String (model->getNumItems()) + " items", juce::dontSendNotification);
}

void FilterBarPane::FileListStatusLabel::lookAndFeelChanged()
{
    setFont (FileListBar::pointFont (0.7f));
}

void FilterBarPane::FileListStatusLabel::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == model)
        updateText();
}

//==============================================================================
void FilterBarPane::SearchEditor::focusGained (FocusChangeType cause)
{
    // The window's focus can come back more than once (the first key, then the late focus event)
    // without a loss in between: the flag holds until the focus moves within the window.
    setSelectAllWhenFocused (! focusLeftTheWindow);
    juce::TextEditor::focusGained (cause);
    // Put back at once, so only this one gain skips the select-all; the flag itself changes only
    // in focusLost, where a focus with no focused component counts as leaving the window.
    setSelectAllWhenFocused (true);
}

void FilterBarPane::SearchEditor::focusLost (FocusChangeType cause)
{
    const auto* now = getCurrentlyFocusedComponent();
    focusLeftTheWindow = now == nullptr || now->getTopLevelComponent() != getTopLevelComponent();
    juce::TextEditor::focusLost (cause);
}

//==============================================================================
FilterBarPane::FilterBarPane (AppContext* context, FileListModel* fileListModel)
    : ctx (context), model (fileListModel), statusLabel (fileListModel)
{
    jassert (ctx != nullptr && model != nullptr);

    titleLabel.setText ("Filter", juce::dontSendNotification);

    setOpaque (true);
    setInterceptsMouseClicks (false, true);

    addAndMakeVisible (titleLabel);
    addAndMakeVisible (historyBox);
    addAndMakeVisible (searchEditor);
    addAndMakeVisible (statusLabel);
    addAndMakeVisible (closeButton);

    historyBox.onChange = [this]
    {
        const auto index = historyBox.getSelectedItemIndex();
        const auto& history = model->getFilterHistory();

        // Guards the -1 index the combo box gives when no item is selected.
        if (juce::isPositiveAndBelow (index, history.size()))
        {
            // Set without a notification so onTextChange does not start the timer; the filter is
            // applied at once instead.
            searchEditor.setText (history[index], juce::dontSendNotification);
            applyFilter();
        }
    };

    searchEditor.setBorder ({ 0, 0, 0, 0 });
    searchEditor.setMultiLine (false);
    searchEditor.setSelectAllWhenFocused (true);
    searchEditor.setJustification (juce::Justification::centredLeft);
    searchEditor.setIndents (searchEditor.getLeftIndent(), 0);
    searchEditor.onTextChange = [this] { startTimer (applyDelayMs); };
    searchEditor.onReturnKey = [this] { applyFilter(); };
    searchEditor.onFocusLost = [this] { applyFilter(); };

    fillHistoryBox();
    searchEditor.setText (model->getFilterText(), juce::dontSendNotification);

    closeButton.setCommandToTrigger (&ctx->commandManager, AppCommandIDs::showFilterBar, false);
    closeButton.setTooltip ("hide filter bar");

    lookAndFeelChanged();
}

FilterBarPane::~FilterBarPane()
{
    stopTimer();
}

void FilterBarPane::fillHistoryBox()
{
    historyBox.clear (juce::dontSendNotification);
    historyBox.addItemList (model->getFilterHistory(), 1);
}

void FilterBarPane::applyFilter()
{
    // A Return or focus loss during the delay also cancels the timed apply, so the words are
    // handed over once.
    stopTimer();
    const auto words = searchEditor.getText().trim();

    // Unchanged words leave the model and the history box alone, so a focus loss right after
    // Return does nothing more.
    if (words == model->getFilterText())
        return;

    model->setFilterText (words);
    fillHistoryBox();
}

void FilterBarPane::timerCallback()
{
    applyFilter();
}

void FilterBarPane::lookAndFeelChanged()
{
    auto icon = FileListBar::makeCloseIcon (getLookAndFeel());
    closeButton.setImages (icon.get());

    const auto textColour = findColour (juce::TextEditor::textColourId);
    searchEditor.setTextToShowWhenEmpty ("search words", textColour.withAlpha ((juce::uint8) 128));
    searchEditor.applyFontToAllText (FileListBar::pointFont (1.0f));
    searchEditor.applyColourToAllText (textColour);
    searchEditor.setColour (juce::TextEditor::textColourId, textColour);
    searchEditor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
    searchEditor.setColour (juce::TextEditor::backgroundColourId, findColour (juce::ComboBox::backgroundColourId));

    resized();
    repaint();
}

void FilterBarPane::paint (juce::Graphics& g)
{
    FileListBar::paintBackground (g, *this);
}

void FilterBarPane::resized()
{
    const auto rowHeight = juce::jmin (getHeight(), 32);
    // Insets the bottom 32 pixels (or the whole height, if less) by 4 on each side: at 800 by 40
    // the row is x 4, y 12, 792 by 24.
    juce::Rectangle<int> row (4, getHeight() - rowHeight + 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, rowHeight - 8));

    titleLabel.setBounds (row.removeFromLeft (72));
    row.removeFromLeft (4);
    historyBox.setBounds (row.removeFromLeft (240));
    row.removeFromLeft (4);
    statusLabel.setBounds (row.removeFromLeft (144));

    // A scratch label asks the look-and-feel where the combo box draws its text; the search editor
    // is placed there, 2 pixels narrower, in this pane's coordinates.
    juce::Label scratch;
    getLookAndFeel().positionComboBoxText (historyBox, scratch);
    auto textArea = scratch.getBounds();
    textArea.setWidth (juce::jmax (0, textArea.getWidth() - 2));
    searchEditor.setBounds (textArea + historyBox.getPosition());

    // A button up to 20 pixels wide at the right end of what is left of the row, centred on it:
    // for row y 12 and height 24 it spans y 14 to 34.
    const auto closeWidth = juce::jmin (20, row.getWidth());
    closeButton.setBounds (row.getRight() - closeWidth, row.getY() + row.getHeight() / 2 - 10, closeWidth, 20);
}
