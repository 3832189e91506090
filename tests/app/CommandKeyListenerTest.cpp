/*
 * Checks that the command listener matches a key to a command by the character it types rather
 * than by the physical key. A mapping such as Ctrl + "@" therefore fires whether the layout needs
 * Shift or AltGr for that character, while Shift still counts for letters, named keys and mappings
 * that contain it. A Commands target is registered with an ApplicationCommandManager and logs each
 * command it performs. The listener is built over the manager's key mappings and fed key presses
 * made by typed. asTypedCharacter is also checked alone: only the Shift a character needed is
 * dropped, and other keys come back unchanged.
 */
#include "app/AppCommands.h"
#include "app/CommandKeyListener.h"
#include "support/TestSupport.h"

namespace
{
/** The program's command table with a log of what was performed. */
struct Commands : juce::ApplicationCommandTarget
{
    // Returning null ends the command chain at this target, so a matched key can only reach this
    // object's perform.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    // The ids and their info come from the program's own table, so the default keys tested below
    // are the real defaults.
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { AppCommands::getAllCommands (ids); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override { AppCommands::fillCommandInfo (id, info); }
    // Logs the id and reports success, so a case can compare the log against the single command
    // its key should run.
    bool perform (const InvocationInfo& info) override
    {
        performed.add (info.commandID);
        return true;
    }

    // Cleared before each case. Ids are added in the order the commands are performed.
    juce::Array<juce::CommandID> performed;
};

const auto ctrl = juce::ModifierKeys::ctrlModifier;
const auto shift = juce::ModifierKeys::shiftModifier;

/** A key as the X11 code of the framework builds it: with Ctrl the text is the control code X gives. */
juce::KeyPress typed (int keyCode, int modifiers, juce::juce_wchar text)
{
    return juce::KeyPress (keyCode, juce::ModifierKeys (modifiers), text);
}
} // namespace

TEST (CommandKeyListener, AMappedCharacterMatchesWhenTypedWithTheShiftOrAltGrItNeeds)
{
    Commands commands;
    juce::ApplicationCommandManager manager;
    // Registering loads the target's commands into the manager, and making it the first target
    // lets invoked commands reach perform.
    manager.registerAllCommandsForTarget (&commands);
    manager.setFirstCommandTarget (&commands);
    auto& mappings = *manager.getKeyMappings();
    // The defaults come from the table's command info. The checks at the end show they include
    // Ctrl + "@" and Ctrl + "[" for the two zoom commands.
    mappings.resetToDefaultMappings();
    // Adds a mapping that itself holds Shift, so the test can show that such a Shift is kept
    // rather than dropped.
    mappings.addKeyPress (AppCommandIDs::saveAs, juce::KeyPress ('s', juce::ModifierKeys (ctrl | shift), 0));
    CommandKeyListener listener (mappings);
    juce::Component window;

    struct Case
    {
        const char* what;
        juce::KeyPress key;
        // 0 means the listener must not consume the key and no command may run.
        int command;   // 0: none
    };

    // Ctrl+AltGr+8 has key code '8' yet must match Ctrl + "[". Ctrl+3 carries the same control
    // text but must stay unmatched, so the text alone does not decide a match.
    const Case cases[] = {
        { "Ctrl+Shift+2 on a US layout (Ctrl + \"@\")", typed ('@', ctrl | shift, 0), AppCommandIDs::zoomOutHorizontally },
        { "Ctrl + \"@\" where it needs no Shift", typed ('@', ctrl, 0), AppCommandIDs::zoomOutHorizontally },
        { "Ctrl+[ on a US layout", typed ('[', ctrl, 0x1b), AppCommandIDs::zoomInHorizontally },
        { "Ctrl+AltGr+8 on a German layout (Ctrl + \"[\")", typed ('8', ctrl, 0x1b), AppCommandIDs::zoomInHorizontally },
        { "Ctrl+3, whose control code is also 0x1b", typed ('3', ctrl, 0x1b), 0 },
        { "Ctrl+Shift+[ (Ctrl + \"{\")", typed ('{', ctrl | shift, 0x1b), 0 },
        { "Ctrl+S", typed ('s', ctrl, 0x13), AppCommandIDs::save },
        { "Ctrl+Shift+S keeps its Shift", typed ('S', ctrl | shift, 0x13), AppCommandIDs::saveAs },
        { "Ctrl+Shift+Z is not Ctrl+Z", typed ('Z', ctrl | shift, 0x1a), 0 },
        { "Delete", typed (juce::KeyPress::deleteKey, 0, 0), AppCommandIDs::del },
        { "Shift+Delete is not Delete", typed (juce::KeyPress::deleteKey, shift, 0), 0 },
        { "Ctrl+Shift+Down is not Ctrl+Down", typed (juce::KeyPress::downKey, ctrl | shift, 0), 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty log, so a key that runs two commands or the wrong one
        // fails the second check.
        commands.performed.clear();
        // keyPressed must report the key as consumed exactly when a command is expected.
        EXPECT_EQ (listener.keyPressed (c.key, &window), c.command != 0);
        EXPECT_EQ (commands.performed, c.command != 0 ? juce::Array<juce::CommandID> { c.command } : juce::Array<juce::CommandID> {});
    }

    // The key editor still shows the table's keys: character codes 64 and 91 with Ctrl alone.
    EXPECT_EQ (mappings.getKeyPressesAssignedToCommand (AppCommandIDs::zoomOutHorizontally),
               juce::Array<juce::KeyPress> { juce::KeyPress (64, juce::ModifierKeys (ctrl), 0) });
    EXPECT_EQ (mappings.getKeyPressesAssignedToCommand (AppCommandIDs::zoomInHorizontally),
               juce::Array<juce::KeyPress> { juce::KeyPress (91, juce::ModifierKeys (ctrl), 0) });
}

TEST (CommandKeyListener, AsTypedCharacterDropsOnlyTheShiftACharacterNeeded)
{
    EXPECT_EQ (CommandKeyListener::asTypedCharacter (typed ('@', ctrl | shift, 0)), juce::KeyPress ('@', juce::ModifierKeys (ctrl), 0));
    // '8' with Ctrl and the text of Ctrl+[ becomes '[' with Ctrl. On the next line, '+' typed with
    // Shift loses both the Shift and its text.
    EXPECT_EQ (CommandKeyListener::asTypedCharacter (typed ('8', ctrl, 0x1b)), juce::KeyPress ('[', juce::ModifierKeys (ctrl), 0));
    EXPECT_EQ (CommandKeyListener::asTypedCharacter (typed ('+', shift, '+')), juce::KeyPress ('+', juce::ModifierKeys(), 0));

    // A letter, a function key, space, Return and a non-ASCII letter with Shift must each come
    // back exactly as given.
    for (auto key : { typed ('S', ctrl | shift, 0x13), typed (juce::KeyPress::F5Key, shift, 0), typed (' ', ctrl | shift, 0),
                      typed (juce::KeyPress::returnKey, ctrl, 0x0d), typed (0xe9, shift, 0xc9) })
        EXPECT_EQ (CommandKeyListener::asTypedCharacter (key), key) << key.getTextDescription();
}
