#pragma once

#include "app/AppContext.h"
#include "app/ErrorBox.h"
#include "library/FileListModel.h"
#include "library/TitleLabel.h"

/** The strip below the filter bar that renames every selected row at once: a prefix put in front
    of each name, and a target text replaced by another. The model plans, checks, commits and
    undoes; this bar shows the fields and the refusals. */
class BatchRenamePane : public juce::Component,
                        public juce::ChangeListener
{
public:
    using TitleLabel = ::TitleLabel;

    BatchRenamePane (AppContext* ctx, FileListModel* model);
    ~BatchRenamePane() override;

    /** Told the table's selection on every change. */
    void setSelectedRows (const juce::SparseSet<int>& rows);

    /** The "Enter" button: renames the rows highlighted now. */
    void executeRename();

    /** Asked at Enter for the rows highlighted then (the pane's table, brought up to the model's
        rows); without it, the rows told last. */
    std::function<juce::SparseSet<int>()> getHighlightedRows;

    void updateEnablement();

    /** Puts another box in place of the "ERROR" warning box (tests collect the messages). */
    void setErrorBox (ErrorBox box);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Label& getPrefixField() noexcept { return prefixField; }
    juce::Label& getTargetField() noexcept { return targetField; }
    juce::Label& getChangeToField() noexcept { return changeToField; }
    juce::TextButton& getEnterButton() noexcept { return enterButton; }
    juce::TextButton& getUndoButton() noexcept { return undoButton; }
    juce::DrawableButton& getCloseButton() noexcept { return closeButton; }

private:
    AppContext* const ctx;
    FileListModel* const model;
    TitleLabel titleLabel;
    juce::Label prefixCaption, targetCaption, changeToCaption;
    juce::Label prefixField, targetField, changeToField;
    juce::TextButton enterButton { "Enter" };
    juce::TextButton undoButton { "Undo" };
    juce::DrawableButton closeButton { "close", juce::DrawableButton::ImageOnButtonBackground };
    juce::SparseSet<int> selectedRows;
    ErrorBox errorBox = showErrorBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BatchRenamePane)
};
