#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

/** A label that edits a name in place over part of a row (a file list row, a folder tree item).

    It opens its editor at once. When the editor hides (Return, a click elsewhere or focus loss keep
    the typed text, Escape keeps the old one) it reads its text, leaves its owner, posts its own
    deletion and then runs the completion once with the text. The label never deletes itself while
    the framework is still inside its editor code.

    While it is open, the keys belong to its editor: when the window's focus comes back late (after a
    menu chosen with the mouse), the framework hands it to the component focused before the menu
    without telling the editor; the label takes it back and passes on the keys that came meanwhile.
*/
class InlineRenameLabel : public juce::Label,
                          private juce::FocusChangeListener
{
public:
    using Completion = std::function<void (const juce::String& text)>;

    /** Shows the label as a child of owner over area (its width clamped at 0) with the text, in the
        owner's text editor colours, and opens the editor. Track it through the returned pointer. */
    static juce::Component::SafePointer<InlineRenameLabel> show (juce::Component& owner,
                                                                 juce::Rectangle<int> area,
                                                                 const juce::String& text,
                                                                 Completion completion);

    /** Closes the label without running its completion (its owner goes away or opens another). */
    void dismiss();

    ~InlineRenameLabel() override;

protected:
    juce::TextEditor* createEditorComponent() override;
    void editorAboutToBeHidden (juce::TextEditor* textEditor) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    class NameEditor;

    explicit InlineRenameLabel (Completion completion);

    void globalFocusChanged (juce::Component* focusedComponent) override;
    NameEditor* getNameEditor() const;
    bool takeFocusBack();
    void finish (const juce::String& text);

    Completion completion;
    bool finished = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InlineRenameLabel)
};
