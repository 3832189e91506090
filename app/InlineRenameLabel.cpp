#include "app/InlineRenameLabel.h"

#include <memory>

InlineRenameLabel::InlineRenameLabel (Completion completionToRun)
    : juce::Label ({}, {}), completion (std::move (completionToRun))
{
}

InlineRenameLabel::~InlineRenameLabel() = default;

juce::Component::SafePointer<InlineRenameLabel> InlineRenameLabel::show (juce::Component& owner,
                                                                         juce::Rectangle<int> area,
                                                                         const juce::String& text,
                                                                         Completion completion)
{
    // Owned by itself until its editor hides; finish() hands it to a posted call that deletes it.
    auto* label = new InlineRenameLabel (std::move (completion));
    auto& lookAndFeel = owner.getLookAndFeel();

    label->setText (text, juce::dontSendNotification);
    label->setColour (juce::Label::backgroundWhenEditingColourId,
                      lookAndFeel.findColour (juce::TextEditor::backgroundColourId));
    label->setColour (juce::Label::outlineColourId, lookAndFeel.findColour (juce::TextEditor::outlineColourId));
    label->setEditable (true, false, false);
    label->setBounds (area.withWidth (juce::jmax (0, area.getWidth())));
    owner.addAndMakeVisible (label);
    label->showEditor();

    return label;
}

void InlineRenameLabel::dismiss()
{
    completion = nullptr;

    if (isBeingEdited())
        hideEditor (true);

    finish (getText());
}

void InlineRenameLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden (textEditor);

    // The label takes the editor's text only after this call; Escape has already put the old text
    // back into the editor, Return and focus loss leave the typed one.
    finish (textEditor != nullptr ? textEditor->getText() : getText());
}

void InlineRenameLabel::finish (const juce::String& text)
{
    if (finished)
        return;

    finished = true;

    auto toRun = std::move (completion);
    completion = nullptr;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    // The framework goes on using the label after this call returns, so it is deleted later; also
    // when the message is dropped at shutdown without running.
    std::shared_ptr<InlineRenameLabel> self (this);
    juce::MessageManager::callAsync ([self] {});

    if (toRun != nullptr)
        toRun (text);
}
