/*
 * Checks how key mappings are stored in a PropertiesFile under "KeyMappingSet" and read back.
 * Commands gives command 1 the default cmd+a and command 2 the default cmd+b. Fixture registers
 * them in a fresh command manager and opens an XML settings file in its temporary folder. Only the
 * differences from the defaults are stored, so restoring in a new manager merges them with the
 * defaults. A reset stores an empty element, and restoring must leave no change message queued.
 */
#include "app/KeyMappingSettings.h"
#include "support/TestSupport.h"

namespace
{
struct Commands : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.addArray ({ 1, 2 }); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("Command " + juce::String (id), {}, "Test", 0);
        info.addDefaultKeypress (id == 1 ? 'a' : 'b', juce::ModifierKeys::commandModifier);
    }
    bool perform (const InvocationInfo&) override { return true; }
};

struct Fixture
{
    Fixture()
    {
        manager.registerAllCommandsForTarget (&commands);
    }

    std::unique_ptr<juce::PropertiesFile> openSettings()
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsXML;
        // The long delay keeps the saving timer from writing during the test, so the explicit
        // saveIfNeeded call does the writing.
        options.millisecondsBeforeSaving = 3000;
        return std::make_unique<juce::PropertiesFile> (tmp["settings.xml"], options);
    }

    testing_support::TempFolder tmp;
    Commands commands;
    juce::ApplicationCommandManager manager;
};
} // namespace

TEST (KeyMappingSettings, OneChangedMappingStoresOnlyThatDifference)
{
    Fixture f;
    auto settings = f.openSettings();
    auto& mappings = *f.manager.getKeyMappings();
    restoreKeyMappings (mappings, *settings);

    mappings.addKeyPress (1, juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));
    storeKeyMappings (mappings, *settings);
    // The file is written to disk here, so the second manager below reads it back.
    ASSERT_TRUE (settings->saveIfNeeded());

    auto stored = settings->getXmlValue ("KeyMappingSet");
    ASSERT_NE (stored, nullptr);
    EXPECT_TRUE (stored->hasTagName ("KEYMAPPINGS"));
    EXPECT_EQ (stored->getNumChildElements(), 1) << stored->toString();
    // The single stored child is the difference for command 1.
    EXPECT_EQ (stored->getChildElement (0)->getStringAttribute ("commandId"), "1");

    // a fresh start restores defaults plus the difference
    Fixture g;
    // g has its own manager but reads f's settings file.
    auto again = f.openSettings();
    restoreKeyMappings (*g.manager.getKeyMappings(), *again);
    auto keys = g.manager.getKeyMappings()->getKeyPressesAssignedToCommand (1);
    EXPECT_TRUE (keys.contains (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)));
    EXPECT_TRUE (keys.contains (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0)));
    // Command 2 keeps its one default key.
    EXPECT_EQ (g.manager.getKeyMappings()->getKeyPressesAssignedToCommand (2).size(), 1);
}

TEST (KeyMappingSettings, ResetToDefaultsStoresAnElementWithoutMappings)
{
    Fixture f;
    auto settings = f.openSettings();
    auto& mappings = *f.manager.getKeyMappings();
    restoreKeyMappings (mappings, *settings);
    mappings.addKeyPress (2, juce::KeyPress ('q', juce::ModifierKeys::commandModifier, 0));
    storeKeyMappings (mappings, *settings);

    // After a reset, the stored element has no children, which replaces the earlier 'q'
    // difference.
    mappings.resetToDefaultMappings();
    storeKeyMappings (mappings, *settings);
    auto stored = settings->getXmlValue ("KeyMappingSet");
    ASSERT_NE (stored, nullptr);
    EXPECT_EQ (stored->getNumChildElements(), 0);
}

TEST (KeyMappingSettings, RestoringLeavesNoChangeMessageForALaterListener)
{
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    Fixture f;
    auto settings = f.openSettings();
    auto& mappings = *f.manager.getKeyMappings();
    restoreKeyMappings (mappings, *settings);
    // The listener is added only after restoring. 100 ms of pumping then shows that no change
    // message from the restore was still queued.
    mappings.addChangeListener (&listener);
    testing_support::pumpFor (100);
    EXPECT_EQ (listener.calls, 0);
    mappings.removeChangeListener (&listener);
}
