#pragma once

#include "app/ErrorBox.h"
#include "library/LibraryRepository.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The "Library" page of the settings window: the library's root folders in their order, added by a
    folder chooser or by dropping folders on the list, removed, and moved up or down. Every change goes
    through the repository; the list is rebuilt whenever the repository broadcasts a change. */
class LibraryRepositorySettingsPane : public juce::Component,
                                      public juce::ListBoxModel,
                                      public juce::ChangeListener
{
public:
    /** A list box that takes files dragged from other programs, as its two callbacks decide. */
    class FileDroppableListBox : public juce::ListBox,
                                 public juce::FileDragAndDropTarget
    {
    public:
        FileDroppableListBox() = default;

        std::function<bool (const juce::StringArray& paths)> onIsInterestedInFileDrag;
        std::function<void (const juce::StringArray& paths)> onFilesDropped;

        bool isInterestedInFileDrag (const juce::StringArray& files) override;
        void filesDropped (const juce::StringArray& files, int x, int y) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileDroppableListBox)
    };

    explicit LibraryRepositorySettingsPane (LibraryRepository* repository);
    ~LibraryRepositorySettingsPane() override;

    /** Replaces the "ERROR" box (tests collect the messages); an empty box restores the program's. */
    void setErrorBox (ErrorBox box);

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    void chooseFoldersToAdd();
    void addFolders (const juce::Array<juce::File>& folders);
    void removeSelectedFolder();
    void moveSelectedFolderUp();
    void moveSelectedFolderDown();
    void refreshFolderList();
    void updateButtonStates();

    /** The full paths the rows show, as of the repository's last broadcast. */
    const juce::StringArray& getShownPaths() const noexcept { return paths; }

    /** True when every path names an existing folder (an empty list too): what the list accepts. */
    static bool areAllExistingFolders (const juce::StringArray& paths);

    /** The title of the folder chooser that "add" opens. */
    static const char* const chooserTitle;

private:
    LibraryRepository* const repository;
    juce::Font listFont;
    juce::Label titleLabel;
    juce::DrawableButton addButton { "add", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton removeButton { "remove", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton downButton { "down", juce::DrawableButton::ImageOnButtonBackground };
    juce::DrawableButton upButton { "up", juce::DrawableButton::ImageOnButtonBackground };
    FileDroppableListBox folderList;
    juce::Label hintLabel;
    juce::StringArray paths;
    ErrorBox errorBox = showErrorBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryRepositorySettingsPane)
};
