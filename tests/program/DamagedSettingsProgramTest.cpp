// The real program started on a settings file cut short (a crash or a full disk while it was
// written): the user is told in an "ERROR" box, the damaged file stays beside the new one byte for
// byte, the new one is private to the user, and the next start reads it without a word.
#include "program/LibraryProgramTestSupport.h"

#include <sys/stat.h>

using namespace program_test;

TEST (Program, AtStartADamagedSettingsFileIsKeptAsideAndTheUserIsTold)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    testing_support::TempFolder config, data;
    const auto root = data["Rec"];
    ASSERT_TRUE (writeRecording (root.getChildFile ("r1.wav")));
    writeLibrarySettings (config.getFolder(), root, root, 300);

    const auto settingsFile = config["VORN/OMBRIX Wavorium/settings.xml"];
    juce::MemoryBlock whole;
    ASSERT_TRUE (settingsFile.loadFileAsData (whole));
    const juce::MemoryBlock damaged (whole.getData(), whole.getSize() / 2);
    ASSERT_TRUE (settingsFile.replaceWithData (damaged.getData(), damaged.getSize()));
    const auto before = hashTree (data.getFolder());

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        const auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        EXPECT_TRUE (errorBoxAppears (x, 30000)) << keepImage (x.capture (window, { 0, 0, 800, 600 }), "no box");
        EXPECT_EQ (quitWithAltF4 (program, window), 0);
    }

    const auto beside = settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "settings.xml.*");
    ASSERT_EQ (beside.size(), 1);
    juce::MemoryBlock kept;
    ASSERT_TRUE (beside[0].loadFileAsData (kept));
    EXPECT_EQ (kept, damaged);

    struct stat info {};
    ASSERT_EQ (::stat (settingsFile.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ (info.st_mode & 07777, 0600u);
    EXPECT_TRUE (juce::PropertiesFile (settingsFile, AppContext::makeSettingsOptions()).isValidFile());
    EXPECT_EQ (hashTree (data.getFolder()), before);

    // The file written on defaults is read at the next start: no box, nothing more kept aside.
    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        const auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        EXPECT_FALSE (errorBoxAppears (x, 5000));
        EXPECT_EQ (quitWithAltF4 (program, window), 0);
    }

    EXPECT_EQ (settingsFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "settings.xml.*").size(), 1);
}
