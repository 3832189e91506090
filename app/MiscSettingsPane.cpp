/*
 * Builds the colour scheme box and three toggles, seeds each one once from the look and feel or
 * the file list model, and writes every change straight back. The scheme goes to the look and feel
 * and to the settings under "ColourScheme"; each toggle calls its setter. The toggles share one
 * table of getter and setter member pointers, so one row adds an option. The layout puts label and
 * box on the first row and stacks the toggles below.
 */
#include "app/MiscSettingsPane.h"

MiscSettingsPane::MiscSettingsPane (AppContext* contextToUse, FileListModel* model)
    : context (contextToUse), fileListModel (model)
{
    addAndMakeVisible (colourSchemeLabel);
    colourSchemeLabel.setText ("Color Scheme", juce::dontSendNotification);

    addAndMakeVisible (colourSchemeBox);
    // Item IDs start at 1, so the stored scheme 0 to 3 is selected as ID scheme + 1.
    colourSchemeBox.addItemList ({ "Dark", "Midnight", "Grey", "Light" }, 1);
    colourSchemeBox.setSelectedId (context->lookAndFeel.getColourScheme() + 1, juce::dontSendNotification);
    colourSchemeBox.onChange = [this]
    {
        // The zero-based item index is the scheme number that is stored; e.g. "Grey" gives 2.
        const int index = colourSchemeBox.getSelectedItemIndex();
        context->lookAndFeel.setColourScheme (index);
        context->settings.setValue ("ColourScheme", index);
    };

    const struct
    {
        juce::ToggleButton& button;
        bool (FileListModel::*get)() const;
        void (FileListModel::*set) (bool);
    } options[] = {
        { showUnsupportedButton, &FileListModel::getShowUnsupportedFiles, &FileListModel::setShowUnsupportedFiles },
        { recurseSubfoldersButton, &FileListModel::getRecurseSubfolders, &FileListModel::setRecurseSubfolders },
        { handleMultiMonoButton, &FileListModel::getHandleMultiMono, &FileListModel::setHandleMultiMono },
    };

    for (auto& option : options)
    {
        auto* button = &option.button;
        addAndMakeVisible (button);
        button->setToggleState ((fileListModel->*option.get)(), juce::dontSendNotification);
        // The button pointer and the setter are captured by value because the options table is
        // local and is gone once the constructor returns.
        button->onClick = [this, button, set = option.set] { (fileListModel->*set) (button->getToggleState()); };
    }

    resized();
    repaint();
    // setSize runs resized again whenever the size changes, laying the pane out at 600 by 400.
    setSize (600, 400);
}

MiscSettingsPane::~MiscSettingsPane() = default;

void MiscSettingsPane::lookAndFeelChanged()
{
    resized();
    repaint();
}

void MiscSettingsPane::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MiscSettingsPane::resized()
{
    const int w = juce::jmax (0, getWidth() - 32);
    int h = juce::jmax (0, getHeight() - 32);

    // Each height is clamped to what is left, so a small pane shrinks rows down to zero instead of
    // overflowing; the label takes up to 144 pixels and the box up to 144 more.
    const int firstRow = juce::jmin (24, h);
    const int labelWidth = juce::jmin (144, w);
    colourSchemeLabel.setBounds (16, 16, labelWidth, firstRow);
    colourSchemeBox.setBounds (16 + labelWidth, 16, juce::jmin (144, w - labelWidth), firstRow);
    h -= firstRow;

    const int gap = juce::jmin (16, h);
    h -= gap;
    int y = 16 + firstRow + gap;

    for (auto* button : { &showUnsupportedButton, &recurseSubfoldersButton, &handleMultiMonoButton })
    {
        const int rowHeight = juce::jmin (24, h);
        button->setBounds (16, y, w, rowHeight);
        // The look and feel fits the width to the text; a quarter more leaves room to click beside it.
        button->changeWidthToFitText();
        // e.g. a fitted width of 200 becomes 250.
        button->setSize (juce::jmax (0, juce::roundToInt (1.25 * button->getWidth())), rowHeight);
        y += rowHeight;
        h -= rowHeight;
    }
}
