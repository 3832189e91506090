/*
 * Renames the chosen rows through three editable fields: a prefix, a target text and its
 * replacement. Enter calls executeRename. It picks the rows, refuses a change that changes
 * nothing, asks the model for a plan and shows the first problem the plan's flags report, or
 * commits the plan. The pane listens to the model so the Undo button follows canUndoRename.
 * setSelectedRows keeps the fields and the enablement in step with the selection.
 */
#include "library/BatchRenamePane.h"
#include "app/AppCommands.h"
#include "app/TextHelpers.h"
#include "library/FileListBar.h"

BatchRenamePane::BatchRenamePane (AppContext* context, FileListModel* fileListModel)
    : ctx (context), model (fileListModel)
{
    jassert (ctx != nullptr && model != nullptr);

    setOpaque (true);
    // The pane itself takes no clicks, but its children do.
    setInterceptsMouseClicks (false, true);

    titleLabel.setText ("Rename", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    const std::pair<juce::Label*, const char*> captions[] { { &prefixCaption, "Prefix" },
                                                            { &targetCaption, "Target" },
                                                            { &changeToCaption, "Change to" } };
    juce::Label* const fields[] { &prefixField, &targetField, &changeToField };

    // The captions and fields are paired by index.
    for (int i = 0; i < 3; ++i)
    {
        auto* caption = captions[i].first;
        caption->setJustificationType (juce::Justification::centred);
        caption->setInterceptsMouseClicks (false, false);
        caption->setText (captions[i].second, juce::dontSendNotification);
        addAndMakeVisible (caption);

        // Editing starts on a single click, and losing focus keeps the typed text.
        fields[i]->setEditable (true, false, false);
        // A scale of 1 keeps the text from being squeezed horizontally.
        fields[i]->setMinimumHorizontalScale (1.0f);
        addAndMakeVisible (fields[i]);
    }

    addAndMakeVisible (enterButton);
    addAndMakeVisible (undoButton);
    addAndMakeVisible (closeButton);

    enterButton.onClick = [this] { executeRename(); };
    undoButton.onClick = [this]
    {
        // The model is asked first, so Undo does nothing when there is nothing to undo.
        if (model->canUndoRename())
            model->undoRename();
    };

    // The close button runs the showRenameBar command. The false stops a generated tooltip, and
    // the tooltip is set on the next line instead.
    closeButton.setCommandToTrigger (&ctx->commandManager, AppCommandIDs::showRenameBar, false);
    closeButton.setTooltip ("hide rename bar");

    updateEnablement();
    // Called here to apply the icon, fonts and field colours at construction.
    lookAndFeelChanged();
    // Registered last. The destructor removes it, and model must outlive the pane.
    model->addChangeListener (this);
}

BatchRenamePane::~BatchRenamePane()
{
    model->removeChangeListener (this);
}

void BatchRenamePane::setErrorBox (ErrorBox box)
{
    errorBox = errorBoxOrDefault (std::move (box));
}

void BatchRenamePane::setSelectedRows (const juce::SparseSet<int>& rows)
{
    selectedRows = rows;

    // An empty selection clears all three fields. With several rows, the fields keep what was
    // typed.
    if (rows.isEmpty())
    {
        for (auto* field : { &prefixField, &targetField, &changeToField })
            field->setText ({}, juce::dontSendNotification);
    }
    else if (rows.size() == 1)
    {
        // A single row fills target and change-to with the same name without its extension.
        // Pressing Enter unedited is then refused as a change that changes nothing. If the model
        // has no item at that row, the fields stay as they are.
        if (auto* row = model->getItem (rows[0]))
        {
            const auto stem = stripFileExtension (row->name);
            prefixField.setText ({}, juce::dontSendNotification);
            targetField.setText (stem, juce::dontSendNotification);
            changeToField.setText (stem, juce::dontSendNotification);
        }
    }

    updateEnablement();
}

void BatchRenamePane::executeRename()
{
    const auto prefix = prefixField.getText();
    const auto target = targetField.getText();
    const auto changeTo = changeToField.getText();
    // The rows highlighted at this moment take priority over the last selection told through
    // setSelectedRows.
    const auto rows = getHighlightedRows != nullptr ? getHighlightedRows() : selectedRows;

    if (rows.isEmpty())
        return;

    // With no prefix and identical texts, no name would change.
    if (prefix.isEmpty() && target == changeTo)
        return errorBox ("File names do not change.");

    auto plan = model->prepareRename (rows, prefix, target, changeTo);

    // A null plan ends the rename with no message.
    if (plan == nullptr)
        return;

    using Flags = FileListModel::RenameItemsContext;

    // The flags are checked in this order. Only the first matching problem is shown, and nothing
    // is committed.
    if ((plan->flags & Flags::emptyName) != 0)
        return errorBox ("New file names are empty.");

    if ((plan->flags & Flags::illegalCharacters) != 0)
        return errorBox ("New file names contain invalid characters.");

    if ((plan->flags & Flags::targetExists) != 0)
        return errorBox ("files with the same names already exist.");

    model->commitRename (plan);
}

void BatchRenamePane::updateEnablement()
{
    const auto anySelected = ! selectedRows.isEmpty();

    // The fields and Enter need a selection. Undo depends only on the model.
    for (juce::Component* c : { (juce::Component*) &prefixField, (juce::Component*) &targetField,
                                (juce::Component*) &changeToField, (juce::Component*) &enterButton })
        c->setEnabled (anySelected);

    undoButton.setEnabled (model->canUndoRename());
}

void BatchRenamePane::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the model's broadcasts matter here.
    if (source == model)
        updateEnablement();
}

void BatchRenamePane::lookAndFeelChanged()
{
    auto icon = FileListBar::makeCloseIcon (getLookAndFeel());
    closeButton.setImages (icon.get());

    const auto font = FileListBar::pointFont (0.7f);

    for (auto* label : { &prefixCaption, &targetCaption, &changeToCaption, &prefixField, &targetField, &changeToField })
        label->setFont (font);

    for (auto* field : { &prefixField, &targetField, &changeToField })
    {
        field->setColour (juce::Label::outlineColourId, findColour (juce::TextEditor::outlineColourId));
        field->setColour (juce::Label::backgroundColourId, findColour (juce::TextEditor::backgroundColourId));
    }

    resized();
    repaint();
}

void BatchRenamePane::paint (juce::Graphics& g)
{
    FileListBar::paintBackground (g, *this);
}

void BatchRenamePane::resized()
{
    // A 4-pixel margin on every side, clamped at zero for tiny bounds.
    juce::Rectangle<int> inner (4, 4, juce::jmax (0, getWidth() - 8), juce::jmax (0, getHeight() - 8));
    const auto innerWidth = inner.getWidth();

    titleLabel.setBounds (inner.removeFromLeft (72));
    inner.removeFromLeft (4);

    auto closeArea = inner.removeFromRight (20);
    // The close button sits at the top of a 20-pixel column and is at most 20 pixels high.
    closeButton.setBounds (closeArea.withHeight (juce::jmin (closeArea.getHeight(), 20)));

    // Undo and Enter sit along the bottom 24 pixels, or less if the pane is shorter.
    auto buttonRow = inner.withTop (inner.getBottom() - juce::jmin (inner.getHeight(), 24));
    undoButton.setBounds (buttonRow.removeFromRight (64));
    buttonRow.removeFromRight (4);
    enterButton.setBounds (buttonRow.removeFromRight (64));
    buttonRow.removeFromRight (4);

    // What remains between the title and the Enter button holds the three rows.
    auto rows = inner.withRight (buttonRow.getRight());
    // The fields are capped by the pane's width. For an inner width of 600, each field is at most
    // 368 pixels wide, and also no wider than the room left on its line.
    const auto fieldsWidth = juce::jmax (0, innerWidth - 232);
    const std::pair<juce::Label*, juce::Label*> lines[] { { &prefixCaption, &prefixField },
                                                          { &targetCaption, &targetField },
                                                          { &changeToCaption, &changeToField } };

    for (int i = 0; i < 3; ++i)
    {
        // The rows are 24 pixels high with 4-pixel gaps, and each caption is 96 pixels wide.
        if (i > 0)
            rows.removeFromTop (4);

        auto line = rows.removeFromTop (24);
        lines[i].first->setBounds (line.removeFromLeft (96));
        lines[i].second->setBounds (line.withWidth (juce::jmin (line.getWidth(), fieldsWidth)));
    }
}
