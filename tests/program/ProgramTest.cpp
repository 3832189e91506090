// Starts the real program under the virtual X server with a fresh configuration folder.
#include "app/AppContext.h"
#include "program/ProgramTestSupport.h"
#include "support/PrivateXServer.h"

using namespace program_test;


// The first instance is started and its window found, then a second start with the same
// configuration folder must end by itself with 0 while the first keeps running. The first is then
// closed through its window, and the thumbnail cache and the library list it wrote at shutdown are
// read back.
TEST (Program, StartsShowsItsWindowRefusesASecondInstanceAndQuitsCleanly)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";

    // The program gets this folder as its configuration home, so its settings folder and the files
    // checked at the end lie below it.
    testing_support::TempFolder config;
    auto settingsFolder = config["VORN/OMBRIX Wavorium"];
    // Made before the program starts, so that every window shown from here on is recorded,
    // including the main window itself.
    ShownWindowRecorder recorder;

    ProgramProcess first (config.getFolder());
    ASSERT_TRUE (first.started());
    auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u) << "no window titled \"" << title << "\" appeared";
    EXPECT_TRUE (settingsFolder.isDirectory());
    // The result is not needed here: the call only lets the window finish being shown and placed
    // before the recorder is read.
    settledArea (x, window);
    EXPECT_EQ (recorder.shownWindows(), std::vector<Window> { window }) << "the window is shown once, with no other before it";

    {
        // Same configuration folder as the first, so this start meets the running instance; the
        // scope ends this process before the first one is checked.
        ProgramProcess second (config.getFolder());
        ASSERT_TRUE (second.started());
        EXPECT_EQ (second.waitForExit (60000), 0) << "a second start ends by itself";
    }

    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (x.findWindow (title), window) << "the running instance is unchanged";

    // Closing through the window, as a user does, is the shutdown path whose written files are
    // checked below.
    x.requestClose (window);
    EXPECT_EQ (first.waitForExit (60000), 0);

    auto thumbnails = settingsFolder.getChildFile ("thumbnails.dat");
    ASSERT_TRUE (thumbnails.existsAsFile());
    juce::MemoryBlock bytes;
    thumbnails.loadFileAsData (bytes);
    // The cache of an empty library is 8 bytes in all: the 4-byte tag checked next, then 4 more
    // that are not checked.
    ASSERT_EQ (bytes.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "ThmC");

    // The library writes its (empty) list of folders when it is destroyed at shutdown.
    juce::PropertiesFile settings (settingsFolder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr) << "the library's folders are saved at shutdown";
    EXPECT_TRUE (library->hasTagName ("FolderTreeList"));
    // No roots were configured, so the saved list has its tag but no children.
    EXPECT_EQ (library->getNumChildElements(), 0);
}


// Two starts share one configuration folder: the first opens Setup through the keyboard, resizes
// the window to 1000 x 700 and quits with alt+F4; the saved state is read back, and the second
// start must place the window exactly where the first left it, then quit through the File menu.
TEST (Program, MenusKeysAndTheSavedWindowStateThroughTwoStarts)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config;
    const juce::String setupTitle = juce::String (title) + " - Setup";
    // Kept from the first run to compare with the area the second run restores.
    juce::Rectangle<int> placed;

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);

        const auto area = settledArea (x, window);
        const auto screen = x.getScreenSize();
        EXPECT_NEAR (area.getCentreX(), screen.getCentreX(), 2) << "centred on a first start: " << area.toString();
        EXPECT_NEAR (area.getCentreY(), screen.getCentreY(), 2) << area.toString();
        EXPECT_EQ (area.getWidth(), 1280);

        // "File", then Down to "Manual...", "About...", "Setup..." and Return.
        ShownWindowRecorder recorder;
        ASSERT_TRUE (clickFileMenu (x, window));
        ASSERT_TRUE (pressKeys (window, { "Down", "Down", "Down", "Return" }));
        const auto setup = waitForWindow (x, 30000, setupTitle);
        ASSERT_NE (setup, 0u) << "the settings window opened";
        settledArea (x, setup);
        EXPECT_EQ (recorder.shownWindows(), std::vector<Window> { setup }) << "the settings window is shown once, with no other before it";

        // With --sync xdotool waits until the new size is applied, so the area read next is the
        // resized one.
        ASSERT_TRUE (xdotool ({ "windowsize", "--sync", juce::String ((juce::int64) window), "1000", "700" }));
        placed = settledArea (x, window);
        EXPECT_EQ (placed.getWidth(), 1000);
        EXPECT_EQ (placed.getHeight(), 700);

        // alt+F4 goes to the main window while the settings window is still open; both must be
        // gone afterwards.
        ASSERT_TRUE (pressKeys (window, { "alt+F4" }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        EXPECT_TRUE (waitUntilGone (x, title, 5000));
        EXPECT_TRUE (waitUntilGone (x, setupTitle, 5000));
    }

    juce::PropertiesFile settings (config["VORN/OMBRIX Wavorium/settings.xml"], AppContext::makeSettingsOptions());
    // Only the last two tokens, width and height, are checked; with a state such as "40 50 1000
    // 700" they are "1000" and "700".
    auto state = juce::StringArray::fromTokens (settings.getValue ("MainWindowState"), " ", {});
    ASSERT_GE (state.size(), 4) << settings.getValue ("MainWindowState");
    EXPECT_EQ (state[state.size() - 2], "1000");
    EXPECT_EQ (state[state.size() - 1], "700");
    // Neither depth was changed in this run, so both must be saved as 200.
    EXPECT_EQ (settings.getIntValue ("FolderTreePaneDepth", -1), 200);
    EXPECT_EQ (settings.getIntValue ("AudioPlayerDrawerDepth", -1), 200);

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        // Exact equality: position and size must come back without any drift.
        EXPECT_EQ (settledArea (x, window), placed) << "the same size at the same place";

        // "File", then Up to its last item, "Exit".
        ASSERT_TRUE (clickFileMenu (x, window));
        ASSERT_TRUE (pressKeys (window, { "Up", "Return" }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        EXPECT_TRUE (waitUntilGone (x, title, 5000));
    }
}

// The settings are written with roots A then B before the start; the settings window's "down"
// button moves A below B, and after quitting the saved order must be B, A and the last tab 0.
TEST (Program, LibraryPageReordersRootsAndTheSettingsWindowKeepsItsTab)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config, data;
    const auto a = data["A"], b = data["B"];
    ASSERT_TRUE (a.createDirectory().wasOk());
    ASSERT_TRUE (b.createDirectory().wasOk());
    const auto settingsFile = config["VORN/OMBRIX Wavorium/settings.xml"];

    {
        // The scope flushes and closes the settings file before the program starts and reads it.
        ASSERT_TRUE (settingsFile.getParentDirectory().createDirectory().wasOk());
        juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());
        juce::XmlElement library ("FolderTreeList");
        library.createNewChildElement ("Path")->addTextElement (a.getFullPathName());
        library.createNewChildElement ("Path")->addTextElement (b.getFullPathName());
        settings.setValue ("Library", &library);
        ASSERT_TRUE (settings.saveIfNeeded());
    }

    const juce::String setupTitle = juce::String (title) + " - Setup";

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        settledArea (x, window);

        // Moves the pointer relative to the given window, clicks button 1, and pauses 300 ms so
        // the program reacts before the next step.
        auto clickAt = [] (Window w, int px, int py)
        {
            const bool clicked = xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (px), juce::String (py) })
                              && xdotool ({ "click", "1" });
            juce::Thread::sleep (300);
            return clicked;
        };

        // The header's "add" button: below the menu bar (24) and the logo header (32), 2 in from the edge.
        // A click that reaches a window just shown is now and then lost here (run after the other
        // program tests): try again rather than fail on the harness.
        Window setup = 0;

        // At most three tries of 10 s each; the loop stops as soon as the settings window is
        // found.
        for (int attempt = 0; attempt < 3 && setup == 0; ++attempt)
        {
            ASSERT_TRUE (clickAt (window, 16, 24 + 32 + 16));
            setup = waitForWindow (x, 10000, setupTitle);
        }

        ASSERT_NE (setup, 0u) << "the settings window opened";
        settledArea (x, setup);

        // On "Library": the page lies below the 30-pixel tab bar inside a 1-pixel outline; its list
        // starts 40 down with rows of 22, and "down" is the third button from the right of the top row.
        ASSERT_TRUE (clickAt (setup, 1 + 50, 30 + 40 + 11));
        // The "down" button: x = 1 + 16 + 606 - 48 + 12 = 587, y = 30 + 16 + 12 = 58; it moves the
        // selected A below B.
        ASSERT_TRUE (clickAt (setup, 1 + 16 + 606 - 48 + 12, 30 + 16 + 12));

        int exitCode = -1;

        // waitForExit gives -1 while the program is still running, so alt+F4 is sent again up to
        // three times in all.
        for (int attempt = 0; attempt < 3 && exitCode == -1; ++attempt)
        {
            ASSERT_TRUE (pressKeys (window, { "alt+F4" }));
            exitCode = program.waitForExit (15000);
        }

        EXPECT_EQ (exitCode, 0);
        EXPECT_TRUE (waitUntilGone (x, setupTitle, 5000));
    }

    juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr);
    ASSERT_EQ (library->getNumChildElements(), 2) << library->toString();
    // The order is read back from the child elements: B first, then A.
    EXPECT_EQ (library->getChildElement (0)->getAllSubText(), b.getFullPathName());
    EXPECT_EQ (library->getChildElement (1)->getAllSubText(), a.getFullPathName());
    // The settings window is expected to store tab index 0, the page the clicks above used.
    EXPECT_EQ (settings.getIntValue ("AppSetupWindowLastTab", -1), 0);
}

// At logout the X server goes away under the running program: it quits as on "Exit" instead of
// ending inside the X library, so the thumbnail cache and the settings are written, and the window
// states stored before stay (the window's sizes can no longer be read).
TEST (Program, LosingTheXConnectionQuitsAndWritesTheSettings)
{
    WAVORIUM_REQUIRE_PROGRAM ("Xvfb");
    testing_support::PrivateXServer server { testing_support::PrivateXServer::ForAnotherProgram() };

    if (! server.isRunning())
        GTEST_SKIP() << "no X server of its own could be started";

    testing_support::TempFolder config, data;
    const auto settingsFolder = config["VORN/OMBRIX Wavorium"];
    const auto folder = data["Recordings"];
    ASSERT_TRUE (folder.createDirectory());

    {
        ProgramSettings settings;
        settings.roots.add (folder);
        settings.mainWindowState = "40 50 1000 700";
        settings.folderTreePaneDepth = 230;
        settings.drawerDepth = juce::var();
        ASSERT_TRUE (settingsFolder.createDirectory());
        ASSERT_TRUE (writeProgramSettings (settingsFolder.getChildFile ("settings.xml"), settings));
    }

    // DISPLAY points the program at the private server, so stopping that server takes the
    // connection away from this program alone.
    ProgramProcess program (config.getFolder(), { "DISPLAY=" + juce::String (server.getDisplayName()) });
    ASSERT_TRUE (program.started());

    {
        // Closed before the server goes: the test's own connection would end the test with it.
        XConnection x (server.getDisplayName().c_str());
        ASSERT_TRUE (x.isOpen());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        settledArea (x, window);
    }

    juce::Thread::sleep (1000);
    server.stop();
    // Exit code 0 means the program quit through its normal path instead of ending with the lost
    // connection.
    EXPECT_EQ (program.waitForExit (60000), 0);

    EXPECT_TRUE (settingsFolder.getChildFile ("thumbnails.dat").existsAsFile()) << "the thumbnail cache is written";

    juce::PropertiesFile settings (settingsFolder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr);
    // Exactly the one root written before the start, with nothing added or dropped.
    ASSERT_EQ (library->getNumChildElements(), 1) << library->toString();
    EXPECT_EQ (library->getChildElement (0)->getAllSubText(), folder.getFullPathName());
    // The state written before the start must come back verbatim, since no window size could be
    // read once the server was gone.
    EXPECT_EQ (settings.getValue ("MainWindowState"), "40 50 1000 700");
    EXPECT_EQ (settings.getIntValue ("FolderTreePaneDepth"), 230);
}
