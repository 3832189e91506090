// The real program's start with a saved folder tree state that selects no folder that exists.
#include "program/LibraryProgramTestSupport.h"

using namespace program_test;

TEST (Program, AtStartASavedFolderThatIsGoneLeavesTheFirstRootSelectedAndListed)
{
    XConnection x;
    WAVORIUM_REQUIRE_LIBRARY_SCENE (x);

    testing_support::TempFolder config, data;
    const auto root = data["Rec"];
    const LibraryLayout layout { 300 };

    for (auto* path : { "r1.wav", "r2.wav", "A/a1.wav", "Gone/g1.wav" })
        ASSERT_TRUE (writeRecording (root.getChildFile (path))) << path;

    // Gone was selected when the program last ran, and was deleted since.
    writeLibrarySettings (config.getFolder(), root, root.getChildFile ("Gone"), layout.drawerDepth);
    ASSERT_TRUE (root.getChildFile ("Gone").deleteRecursively());
    const auto before = hashTree (data.getFolder());

    ProgramProcess program (config.getFolder());
    const auto window = waitForSettledWindow (x, program);
    ASSERT_NE (window, 0u);
    parkPointer (window);

    EXPECT_TRUE (waitFor ([&] { return isTreeRowSelected (x, window, 0, 0) && countListedRows (x, window, layout) == 2; }, 20000))
        << "Rec selected: " << isTreeRowSelected (x, window, 0, 0) << ", rows listed: " << countListedRows (x, window, layout)
        << "; " << keepImage (x.capture (window, { 0, 0, 1280, 960 }), "start");
    EXPECT_FALSE (isTreeRowSelected (x, window, 1, 1)) << "A is not selected";

    EXPECT_EQ (quitWithAltF4 (program, window), 0);
    EXPECT_EQ (hashTree (data.getFolder()), before);

    // The root is what the tree saves as selected now.
    juce::PropertiesFile settings (config["VORN/OMBRIX Wavorium/settings.xml"], AppContext::makeSettingsOptions());
    const auto state = settings.getXmlValue ("FolderTreePaneState");
    ASSERT_NE (state, nullptr);
    const auto* selected = state->getChildByName ("SELECTED");
    ASSERT_NE (selected, nullptr) << state->toString();
    EXPECT_EQ (selected->getStringAttribute ("id"), treeItemId (root));
}
