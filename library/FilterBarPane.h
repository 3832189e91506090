#pragma once

#include "app/AppContext.h"
#include "library/FileListModel.h"
#include "library/TitleLabel.h"

/** The strip above the file list where the user types search words. The words reach the model
    500 ms after the last keystroke, at once on Return or when the field loses the focus, and when
    an earlier filter is picked from the history. */
class FilterBarPane : public juce::Component,
                      private juce::Timer
{
public:
    using TitleLabel = ::TitleLabel;

    /** "N items": the number of rows the model lists. */
    class FileListStatusLabel : public juce::Label,
                                public juce::ChangeListener
    {
    public:
        explicit FileListStatusLabel (FileListModel* model);
        ~FileListStatusLabel() override;

        void updateText();

        void lookAndFeelChanged() override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    private:
        FileListModel* const model;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListStatusLabel)
    };

    FilterBarPane (AppContext* ctx, FileListModel* model);
    ~FilterBarPane() override;

    /** Hands the trimmed words to the model when they differ from its filter. */
    void applyFilter();

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::ComboBox& getHistoryBox() noexcept { return historyBox; }
    juce::Label& getStatusLabel() noexcept { return statusLabel; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::DrawableButton& getCloseButton() noexcept { return closeButton; }
    bool isApplyPending() const noexcept { return isTimerRunning(); }

private:
    /** Selects all its words when the user moves to it within the window, but not when the focus
        only comes back to it after a menu or another window: the typing then goes on at the caret. */
    class SearchEditor : public juce::TextEditor
    {
    public:
        void focusGained (FocusChangeType cause) override;
        void focusLost (FocusChangeType cause) override;

    private:
        bool focusLeftTheWindow = false;
    };

    void timerCallback() override;
    void fillHistoryBox();

    AppContext* const ctx;
    FileListModel* const model;
    TitleLabel titleLabel;
    SearchEditor searchEditor;
    juce::ComboBox historyBox;
    FileListStatusLabel statusLabel;
    juce::DrawableButton closeButton { "close", juce::DrawableButton::ImageOnButtonBackground };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterBarPane)
};
