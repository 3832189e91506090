#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Passes a window's key presses to the command key mappings.

    The mappings compare modifiers exactly, but some mapped characters need Shift or AltGr on one
    layout and not on another (Ctrl + "@" is Ctrl+Shift+2 on a US layout, Ctrl + "[" is Ctrl+AltGr+8
    on a German one). When nothing is mapped to the key as typed, the key is tried once more as the
    character it typed, without the Shift it needed; so the mappings, and the key editor that shows
    them, keep their keys. */
class CommandKeyListener : public juce::KeyListener
{
public:
    explicit CommandKeyListener (juce::KeyPressMappingSet& mappings);
    ~CommandKeyListener() override;

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;

    /** The key as the character it typed, without a Shift the character needed; the key itself when
        it types no such character (letters keep their Shift: it tells Ctrl+Shift+S from Ctrl+S). */
    static juce::KeyPress asTypedCharacter (const juce::KeyPress& key);

private:
    juce::KeyPressMappingSet& mappings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommandKeyListener)
};
