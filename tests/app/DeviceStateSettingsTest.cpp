/*
 * Tests how openAudioDevice and storeDeviceState keep the audio device state in a PropertiesFile.
 * The state is written under "DeviceState" only after the setup has been changed as an explicit
 * choice, and it is restored on the next start. A saved device that cannot be opened falls back to
 * the default. The test manager offers a single device type with no hardware, and each test closes
 * the device before its manager goes away.
 */
#include "app/DeviceStateSettings.h"
#include "support/TestAudioDeviceType.h"
#include "support/TestSupport.h"

namespace
{
// A manager that offers only a device without hardware, so the test runs without a sound card.
class TestDeviceManager : public juce::AudioDeviceManager
{
public:
    // Replacing the platform's device types means the manager can only find the test type.
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types) override
    {
        types.add (new testing_support::TestAudioDeviceType (48000.0, 512, 2));
    }
};

// Each call opens the file afresh, so the second half of the first test sees only what was saved
// to disk.
std::unique_ptr<juce::PropertiesFile> openSettings (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return std::make_unique<juce::PropertiesFile> (file, options);
}
} // namespace

TEST (DeviceStateSettings, WrittenOnlyAfterAnExplicitChoiceAndRestoredAtTheNextStart)
{
    testing_support::TempFolder tmp;
    auto file = tmp["settings.xml"];

    {
        auto settings = openSettings (file);
        TestDeviceManager manager;
        openAudioDevice (manager, *settings);
        ASSERT_NE (manager.getCurrentAudioDevice(), nullptr) << "the default device opens on a first start";
        // With no saved state, the default device opens with two active outputs and no inputs.
        EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveOutputChannels().countNumberOfSetBits(), 2);
        EXPECT_EQ (manager.getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 0);

        storeDeviceState (manager, *settings);
        EXPECT_FALSE (settings->containsKey ("DeviceState")) << "no device was chosen explicitly";

        auto setup = manager.getAudioDeviceSetup();
        setup.bufferSize = 256;
        // Passing true as treatAsChosenDevice is what makes this change an explicit choice, and an
        // empty error string means the setup was applied.
        ASSERT_TRUE (manager.setAudioDeviceSetup (setup, true).isEmpty());
        storeDeviceState (manager, *settings);

        auto state = settings->getXmlValue ("DeviceState");
        ASSERT_NE (state, nullptr);
        EXPECT_TRUE (state->hasTagName ("DEVICESETUP"));
        EXPECT_EQ (state->getStringAttribute ("audioOutputDeviceName"), "Test Output");
        // The file must be written here, because the next start builds a new PropertiesFile from
        // it.
        ASSERT_TRUE (settings->saveIfNeeded());
        manager.closeAudioDevice();
    }

    // A new settings object and manager stand for the next start of the program.
    auto settings = openSettings (file);
    TestDeviceManager manager;
    openAudioDevice (manager, *settings);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Test Output");
    EXPECT_NE (manager.createStateXml(), nullptr) << "the restored choice counts as explicit";
    manager.closeAudioDevice();
}

TEST (DeviceStateSettings, ASavedDeviceThatCannotOpenFallsBackToTheDefault)
{
    testing_support::TempFolder tmp;
    auto settings = openSettings (tmp["settings.xml"]);
    // Names an output the test type does not offer, so restoring it fails and openAudioDevice must
    // fall back.
    auto state = juce::parseXML ("<DEVICESETUP deviceType=\"Test\" audioOutputDeviceName=\"Gone Device\"/>");
    settings->setValue ("DeviceState", state.get());

    TestDeviceManager manager;
    openAudioDevice (manager, *settings);
    ASSERT_NE (manager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (manager.getAudioDeviceSetup().outputDeviceName, "Test Output");
    manager.closeAudioDevice();
}
