/*
 * A settings page listing the library's root folders, with buttons and file drops to add, remove
 * and reorder them through the repository. The page never edits its rows directly: each action
 * calls the repository, and its change broadcast makes refreshFolderList rebuild paths, the
 * snapshot of root paths the rows paint from. Selection changes only update which buttons are
 * enabled; errors from adding are gathered and shown once through errorBox.
 */
#include "app/LibraryRepositorySettingsPane.h"
#include "app/AppLookAndFeel.h"
#include "app/IconDrawable.h"

#include <BinaryData.h>

const char* const LibraryRepositorySettingsPane::chooserTitle = "Choose new library folders";

//==============================================================================
bool LibraryRepositorySettingsPane::FileDroppableListBox::isInterestedInFileDrag (const juce::StringArray& files)
{
    // With no handler set, every drop is refused.
    return onIsInterestedInFileDrag ? onIsInterestedInFileDrag (files) : false;
}

void LibraryRepositorySettingsPane::FileDroppableListBox::filesDropped (const juce::StringArray& files, int, int)
{
    if (onFilesDropped)
        onFilesDropped (files);
}

//==============================================================================
LibraryRepositorySettingsPane::LibraryRepositorySettingsPane (LibraryRepository* repositoryToEdit)
    : repository (repositoryToEdit)
{
    addAndMakeVisible (titleLabel);
    titleLabel.setText ("Target Folders", juce::dontSendNotification);

    // One table ties each button to its tooltip and member action so a single loop wires them; it
    // holds references to member buttons, which already exist when the constructor body runs.
    const struct
    {
        juce::DrawableButton& button;
        const char* tooltip;
        void (LibraryRepositorySettingsPane::*action)();
    } buttons[] = {
        { addButton, "add new target folders", &LibraryRepositorySettingsPane::chooseFoldersToAdd },
        { removeButton, "remove the selected item", &LibraryRepositorySettingsPane::removeSelectedFolder },
        { downButton, "move down the selected item", &LibraryRepositorySettingsPane::moveSelectedFolderDown },
        { upButton, "move up the selected item", &LibraryRepositorySettingsPane::moveSelectedFolderUp },
    };

    for (auto& b : buttons)
    {
        addAndMakeVisible (b.button);
        b.button.setTooltip (b.tooltip);
        // The button, and with it this lambda, goes away with the page, so capturing this is
        // bounded by the page's life.
        b.button.onClick = [this, action = b.action] { (this->*action)(); };
    }

    addAndMakeVisible (folderList);
    // A drop is accepted only when every item passes, so a mix of folders and files is refused
    // whole.
    folderList.onIsInterestedInFileDrag = areAllExistingFolders;
    folderList.onFilesDropped = [this] (const juce::StringArray& dropped)
    {
        juce::Array<juce::File> folders;

        for (auto& path : dropped)
            folders.add (juce::File (path));

        addFolders (folders);
    };
    // The page is its own list model; the destructor sets it back to null.
    folderList.setModel (this);

    // Added hidden; refreshFolderList shows it only while there are no folders, and it lets clicks
    // through to the list beneath.
    addChildComponent (hintLabel);
    hintLabel.setInterceptsMouseClicks (false, false);
    hintLabel.setJustificationType (juce::Justification::centred);
    hintLabel.setText ("Add folders here by drag and drop or using the (+) button", juce::dontSendNotification);

    // Icons, button states and the first fill of paths come before the page starts listening for
    // repository changes.
    lookAndFeelChanged();
    updateButtonStates();
    refreshFolderList();
    repository->addChangeListener (this);
}

LibraryRepositorySettingsPane::~LibraryRepositorySettingsPane()
{
    // Unregisters first so no broadcast reaches a page being torn down.
    repository->removeChangeListener (this);
    folderList.setModel (nullptr);
}

void LibraryRepositorySettingsPane::setErrorBox (ErrorBox box)
{
    errorBox = errorBoxOrDefault (std::move (box));
}

//==============================================================================
void LibraryRepositorySettingsPane::lookAndFeelChanged()
{
    const auto iconColour = getLookAndFeel().findColour (juce::TextButton::textColourOffId);

    const struct
    {
        juce::DrawableButton& button;
        const char* svg;
        int size;
    } icons[] = {
        { addButton, BinaryData::library_add_svg, BinaryData::library_add_svgSize },
        { removeButton, BinaryData::library_remove_svg, BinaryData::library_remove_svgSize },
        { downButton, BinaryData::library_down_svg, BinaryData::library_down_svgSize },
        { upButton, BinaryData::library_up_svg, BinaryData::library_up_svgSize },
    };

    // Icons are rebuilt on each look-and-feel change so they follow the current button text
    // colour.
    for (auto& icon : icons)
    {
        auto image = createRecolouredIcon (icon.svg, (size_t) icon.size, iconColour);
        icon.button.setImages (image.get());
    }

    listFont = AppLookAndFeel::pointFont (14.0f);
    // Hint text is the label colour at half opacity (128 of 255).
    hintLabel.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId).withAlpha ((juce::uint8) 128));
    repaint();
}

void LibraryRepositorySettingsPane::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void LibraryRepositorySettingsPane::resized()
{
    // Insets of 16 pixels on each side, clamped so a tiny page gives zero sizes rather than
    // negative ones.
    const int w = juce::jmax (0, getWidth() - 32);
    const int h = juce::jmax (0, getHeight() - 32);
    const int rowHeight = juce::jmin (24, h);
    int rest = w;

    // Buttons are placed right to left from the top-right corner, each up to 24 wide, taken from
    // rest; the title gets what remains. E.g. w 300: up at x 292, down 268, remove 244, add 220,
    // leaving rest 204 for the title.
    for (auto* button : { &upButton, &downButton, &removeButton, &addButton })
    {
        const int width = juce::jmin (24, rest);
        button->setBounds (16 + rest - width, 16, width, rowHeight);
        rest -= width;
    }

    titleLabel.setBounds (16, 16, rest, rowHeight);
    folderList.setBounds (16, 16 + rowHeight, w, h - rowHeight);
    // The hint covers the list exactly, drawn over its rows.
    hintLabel.setBounds (folderList.getBounds());
}

//==============================================================================
int LibraryRepositorySettingsPane::getNumRows()
{
    return paths.size();
}

void LibraryRepositorySettingsPane::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    g.setColour (selected ? findColour (juce::PopupMenu::highlightedBackgroundColourId)
                          : findColour (juce::ListBox::backgroundColourId));
    g.fillRect (0, 0, width, height);
    g.setFont (listFont);
    g.setColour (selected ? findColour (juce::PopupMenu::highlightedTextColourId)
                          : findColour (juce::ListBox::textColourId));

    // A row beyond the snapshot paints its background only.
    if (juce::isPositiveAndBelow (row, paths.size()))
        g.drawText (paths[row], 2, 1, width - 4, height - 2, juce::Justification::centredLeft, true);
}

void LibraryRepositorySettingsPane::selectedRowsChanged (int)
{
    updateButtonStates();
}

void LibraryRepositorySettingsPane::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only the repository's broadcasts rebuild the rows.
    if (source == repository)
        refreshFolderList();
}

//==============================================================================
bool LibraryRepositorySettingsPane::areAllExistingFolders (const juce::StringArray& candidates)
{
    // Only a path from the root names a dropped folder: the framework also takes "~..." as absolute.
    for (auto& path : candidates)
        if (! path.startsWithChar ('/') || ! juce::File (path).isDirectory())
            return false;

    // An empty list passes as well, having nothing against it.
    return true;
}

void LibraryRepositorySettingsPane::chooseFoldersToAdd()
{
    // The framework's own browser: the native route here splits a multiple choice at ':' and may
    // hand back files or paths that do not exist, which the repository would take as roots.
    auto chooser = std::make_shared<juce::FileChooser> (chooserTitle, juce::File(), juce::String(), false, false, nullptr);
    const int chooserFlags = juce::FileBrowserComponent::openMode
                    | juce::FileBrowserComponent::canSelectDirectories
                    | juce::FileBrowserComponent::canSelectMultipleItems;

    // The settings window can be closed while the chooser is open: then there is no page to add to.
    chooser->launchAsync (chooserFlags, [chooser, page = juce::Component::SafePointer<LibraryRepositorySettingsPane> (this)] (const juce::FileChooser& finished)
    {
        // The chooser is captured so it lives until this callback is done; a cancelled choice
        // gives no results, so addFolders shows nothing.
        if (page != nullptr)
            page->addFolders (finished.getResults());
    });
}

void LibraryRepositorySettingsPane::addFolders (const juce::Array<juce::File>& folders)
{
    // Every folder is tried even after a failure; identical messages are kept once, e.g. three
    // folders failing with the same error give one line.
    juce::StringArray errors;

    for (auto& folder : folders)
    {
        juce::String error;

        if (! repository->addFolder (folder, &error))
            errors.addIfNotAlreadyThere (error);
    }

    // One box for the whole batch, one message per line.
    if (! errors.isEmpty())
        errorBox (errors.joinIntoString ("\n"));
}

void LibraryRepositorySettingsPane::removeSelectedFolder()
{
    // The rows show the roots as of the last broadcast; the repository may have changed since, so
    // the selected rows are resolved by the paths they show, not by their index.
    juce::StringArray shown;
    const auto selected = folderList.getSelectedRows();

    for (int i = 0; i < selected.size(); ++i)
        if (juce::isPositiveAndBelow (selected[i], paths.size()))
            shown.add (paths[selected[i]]);

    // The rows change only when refreshFolderList runs on the repository's next broadcast.
    for (auto& path : shown)
        repository->removeFolder (juce::File (path));

    // Deselecting reaches selectedRowsChanged, which disables the buttons that need a selection.
    folderList.deselectAllRows();
}

void LibraryRepositorySettingsPane::moveSelectedFolderUp()
{
    const int row = folderList.getSelectedRow();

    // Row 0 cannot move up, and -1 (no selection) stops here too.
    if (row < 1)
        return;

    // The selection follows the folder to its new row.
    repository->moveFolder (row, row - 1);
    folderList.selectRow (row - 1);
}

void LibraryRepositorySettingsPane::moveSelectedFolderDown()
{
    const int numRoots = repository->getFolders().size();
    const int row = folderList.getSelectedRow();

    // Checked against the repository's current count: with 3 roots, rows 0 and 1 can move down,
    // row 2 and no selection cannot.
    if (row < 0 || row >= numRoots - 1)
        return;

    repository->moveFolder (row, row + 1);
    folderList.selectRow (row + 1);
}

void LibraryRepositorySettingsPane::refreshFolderList()
{
    // Rebuilt from scratch in the repository's order, so row i shows the i-th root.
    paths.clear();

    for (auto* root : repository->getFolders())
        paths.add (root->folder.getFullPathName());

    // updateContent makes the list box read getNumRows again.
    folderList.updateContent();
    folderList.repaint();
    hintLabel.setVisible (paths.isEmpty());
}

void LibraryRepositorySettingsPane::updateButtonStates()
{
    const int numPaths = paths.size();
    const int numSelected = folderList.getNumSelectedRows();
    const int row = folderList.getSelectedRow();

    removeButton.setEnabled (numSelected > 0);
    // Up and down need exactly one selected row with a neighbour on that side; of 3 paths, row 2
    // enables only up and row 0 only down.
    downButton.setEnabled (numSelected == 1 && row < numPaths - 1);
    upButton.setEnabled (numSelected == 1 && row > 0);
}
