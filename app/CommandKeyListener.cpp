#include "app/CommandKeyListener.h"

namespace
{
/** The control code X's key lookup gives for a character typed with Ctrl. */
juce::juce_wchar controlCodeOf (juce::juce_wchar c)
{
    if ((c >= '@' && c < 0x7f) || c == ' ')
        return c & 0x1f;

    if (c == '2')
        return 0;

    if (c >= '3' && c <= '7')
        return c - ('3' - 0x1b);

    if (c == '8')
        return 0x7f;

    if (c == '/')
        return '_' & 0x1f;

    return c;
}

bool isCasedLetter (juce::juce_wchar c)
{
    return juce::CharacterFunctions::toLowerCase (c) != juce::CharacterFunctions::toUpperCase (c);
}
} // namespace

CommandKeyListener::CommandKeyListener (juce::KeyPressMappingSet& mappingsToUse) : mappings (mappingsToUse)
{
}

CommandKeyListener::~CommandKeyListener() = default;

bool CommandKeyListener::keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent)
{
    if (mappings.keyPressed (key, originatingComponent))
        return true;

    const auto typed = asTypedCharacter (key);
    return ! (typed == key) && mappings.keyPressed (typed, originatingComponent);
}

bool CommandKeyListener::keyStateChanged (bool isKeyDown, juce::Component* originatingComponent)
{
    return mappings.keyStateChanged (isKeyDown, originatingComponent);
}

juce::KeyPress CommandKeyListener::asTypedCharacter (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    auto character = (juce::juce_wchar) key.getKeyCode();
    const auto text = key.getTextCharacter();

    // With Ctrl the key code is the key's unshifted symbol (its shifted one with Shift), and the text
    // the control code of the character the layout typed: when they disagree, AltGr chose another
    // character, which the control code names ("[" for 0x1b, "@" for 0).
    if (character > ' ' && character < 0x7f && mods.isCtrlDown() && text > 0 && text < 0x20
        && controlCodeOf (character) != text)
        character = text + 0x40;

    if (character <= ' ' || character >= 0x7f || isCasedLetter (character))
        return key;

    return juce::KeyPress ((int) character, mods.withoutFlags (juce::ModifierKeys::shiftModifier), 0);
}
