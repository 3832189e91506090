#include "app/InlineRenameLabel.h"

#include <memory>

/** The label's editor; it knows whether it was told that it lost the focus. The framework tells it
    whenever the focus moves away on purpose (a click, Tab, another window), but not when a window's
    late focus return hands the focus to another component. */
class InlineRenameLabel::NameEditor : public juce::TextEditor
{
public:
    using juce::TextEditor::TextEditor;

    bool wasToldOfFocusLoss() const noexcept { return toldOfFocusLoss; }

    void focusGained (FocusChangeType cause) override
    {
        toldOfFocusLoss = false;
        juce::TextEditor::focusGained (cause);
    }

    void focusLost (FocusChangeType cause) override
    {
        toldOfFocusLoss = true;
        juce::TextEditor::focusLost (cause);
    }

private:
    bool toldOfFocusLoss = false;
};

InlineRenameLabel::InlineRenameLabel (Completion completionToRun)
    : juce::Label ({}, {}), completion (std::move (completionToRun))
{
}

InlineRenameLabel::~InlineRenameLabel()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
}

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
    juce::Desktop::getInstance().addFocusChangeListener (label);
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

juce::TextEditor* InlineRenameLabel::createEditorComponent()
{
    // Set up as the framework's label sets up its own editor.
    auto* editor = new NameEditor (getName());
    editor->applyFontToAllText (getLookAndFeel().getLabelFont (*this));
    copyAllExplicitColoursTo (*editor);

    for (auto [labelId, editorId] : { std::pair { textWhenEditingColourId, juce::TextEditor::textColourId },
                                      std::pair { backgroundWhenEditingColourId, juce::TextEditor::backgroundColourId },
                                      std::pair { outlineWhenEditingColourId, juce::TextEditor::focusedOutlineColourId } })
        if (isColourSpecified (labelId) || getLookAndFeel().isColourSpecified (labelId))
            editor->setColour (editorId, findColour (labelId));

    return editor;
}

void InlineRenameLabel::editorAboutToBeHidden (juce::TextEditor* textEditor)
{
    juce::Label::editorAboutToBeHidden (textEditor);

    // The label takes the editor's text only after this call; Escape has already put the old text
    // back into the editor, Return and focus loss leave the typed one.
    finish (textEditor != nullptr ? textEditor->getText() : getText());
}

InlineRenameLabel::NameEditor* InlineRenameLabel::getNameEditor() const
{
    return dynamic_cast<NameEditor*> (getCurrentTextEditor());
}

bool InlineRenameLabel::takeFocusBack()
{
    auto* editor = getNameEditor();

    if (finished || editor == nullptr || editor->hasKeyboardFocus (false) || editor->wasToldOfFocusLoss())
        return false;

    editor->grabKeyboardFocus();
    return editor->hasKeyboardFocus (false);
}

void InlineRenameLabel::globalFocusChanged (juce::Component* focusedComponent)
{
    // Only a component the open editor blocks; a move the editor was told of closes it as usual.
    if (focusedComponent != nullptr && getPeer() != nullptr && focusedComponent->getPeer() == getPeer()
        && focusedComponent->isCurrentlyBlockedByAnotherModalComponent())
        takeFocusBack();
}

bool InlineRenameLabel::keyPressed (const juce::KeyPress& key)
{
    // A key reaches the label itself while a component it blocks holds the focus; the late focus
    // return can come with the first typed key, before the focus callback above.
    if (auto* peer = getPeer(); peer != nullptr && takeFocusBack())
        return peer->handleKeyPress (key);

    return juce::Label::keyPressed (key);
}

void InlineRenameLabel::finish (const juce::String& text)
{
    if (finished)
        return;

    finished = true;
    juce::Desktop::getInstance().removeFocusChangeListener (this);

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
