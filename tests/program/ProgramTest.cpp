// Starts the real program under the virtual X server with a fresh configuration folder.
#include "app/AppContext.h"
#include "support/TestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
constexpr const char* title = "OMBRIX Wavorium";

class XConnection
{
public:
    XConnection() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
        {
            // Without a window manager the framework only uses these atoms if they already exist.
            protocols = XInternAtom (display, "WM_PROTOCOLS", False);
            deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
            XSync (display, False);
        }
    }

    ~XConnection()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    bool isOpen() const { return display != nullptr; }

    Window findWindow (const juce::String& name)
    {
        return search (DefaultRootWindow (display), name);
    }

    void requestClose (Window w)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) deleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (display, w, False, NoEventMask, &event);
        XFlush (display);
    }

    /** The window's area on the screen (inside any frame). */
    juce::Rectangle<int> getScreenArea (Window w)
    {
        XWindowAttributes attributes;
        if (! XGetWindowAttributes (display, w, &attributes))
            return {};

        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates (display, w, DefaultRootWindow (display), 0, 0, &x, &y, &child);
        return { x, y, attributes.width, attributes.height };
    }

    /** How many windows directly on the root are mapped (menus and dialogs are among them). */
    int countViewableTopLevelWindows()
    {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        int viewable = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count; ++i)
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes (display, children[i], &attributes) && attributes.map_state == IsViewable)
                    ++viewable;
            }

            if (children != nullptr)
                XFree (children);
        }

        return viewable;
    }

    juce::Rectangle<int> getScreenSize()
    {
        auto screen = DefaultScreen (display);
        return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
    }

private:
    Window search (Window w, const juce::String& name)
    {
        XTextProperty property {};

        // The framework stores the title as UTF8_STRING, which XFetchName does not return.
        if (XGetWMName (display, w, &property) && property.value != nullptr)
        {
            const bool match = name == juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems);
            XFree (property.value);

            if (match)
            {
                XWindowAttributes attributes;
                if (XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable)
                    return w;
            }
        }

        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        Window found = 0;

        if (XQueryTree (display, w, &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count && found == 0; ++i)
                found = search (children[i], name);

            if (children != nullptr)
                XFree (children);
        }

        return found;
    }

    Display* display;
    Atom protocols = 0, deleteWindow = 0;
};

class ProgramProcess
{
public:
    explicit ProgramProcess (const juce::File& configHome)
    {
        setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);
        char* argv[] = { const_cast<char*> (WAVORIUM_PROGRAM_PATH), nullptr };
        if (posix_spawn (&pid, WAVORIUM_PROGRAM_PATH, nullptr, nullptr, argv, environ) != 0)
            pid = -1;
    }

    ~ProgramProcess()
    {
        if (pid > 0 && ! exited)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    bool started() const { return pid > 0; }

    /** The exit code once the process has ended within the timeout; -1 otherwise. */
    int waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (juce::Time::getMillisecondCounterHiRes() < end)
        {
            int status = 0;

            if (waitpid (pid, &status, WNOHANG) == pid)
            {
                exited = true;
                return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            }

            juce::Thread::sleep (50);
        }

        return -1;
    }

    bool isRunning()
    {
        return ! exited && waitpid (pid, nullptr, WNOHANG) == 0;
    }

private:
    pid_t pid = -1;
    bool exited = false;
};

Window waitForWindow (XConnection& x, int timeoutMs, const juce::String& name = title)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (auto w = x.findWindow (name))
            return w;

        juce::Thread::sleep (100);
    }

    return 0;
}
} // namespace

TEST (Program, StartsShowsItsWindowRefusesASecondInstanceAndQuitsCleanly)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";

    testing_support::TempFolder config;
    auto settingsFolder = config["VORN/OMBRIX Wavorium"];

    ProgramProcess first (config.getFolder());
    ASSERT_TRUE (first.started());
    auto window = waitForWindow (x, 60000);
    ASSERT_NE (window, 0u) << "no window titled \"" << title << "\" appeared";
    EXPECT_TRUE (settingsFolder.isDirectory());

    {
        ProgramProcess second (config.getFolder());
        ASSERT_TRUE (second.started());
        EXPECT_EQ (second.waitForExit (60000), 0) << "a second start ends by itself";
    }

    EXPECT_TRUE (first.isRunning());
    EXPECT_EQ (x.findWindow (title), window) << "the running instance is unchanged";

    x.requestClose (window);
    EXPECT_EQ (first.waitForExit (60000), 0);

    auto thumbnails = settingsFolder.getChildFile ("thumbnails.dat");
    ASSERT_TRUE (thumbnails.existsAsFile());
    juce::MemoryBlock bytes;
    thumbnails.loadFileAsData (bytes);
    ASSERT_EQ (bytes.getSize(), 8u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes.getData(), 4), "ThmC");

    // The library writes its (empty) list of folders when it is destroyed at shutdown.
    juce::PropertiesFile settings (settingsFolder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr) << "the library's folders are saved at shutdown";
    EXPECT_TRUE (library->hasTagName ("FolderTreeList"));
    EXPECT_EQ (library->getNumChildElements(), 0);
}

namespace
{
/** Runs xdotool with the arguments; true when it succeeded. */
bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    return testing_support::runProgram (command, 30000).exitCode == 0;
}

/** Gives the window the keyboard focus (there is no window manager) and presses the keys in turn. */
bool pressKeys (Window w, const juce::StringArray& keys)
{
    if (! xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) w) }))
        return false;

    for (auto& key : keys)
    {
        juce::Thread::sleep (300);
        if (! xdotool ({ "key", key }))
            return false;
    }

    return true;
}

/** Polls the condition every 100 ms until it holds or the time is up. */
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        if (condition())
            return true;

        juce::Thread::sleep (100);
    }

    return condition();
}

/** Opens the menu bar's "File" menu with a click and waits until its popup is shown. */
bool clickFileMenu (XConnection& x, Window w)
{
    const int before = x.countViewableTopLevelWindows();
    return xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), "15", "10" })
        && xdotool ({ "click", "1" })
        && waitFor ([&] { return x.countViewableTopLevelWindows() > before; }, 20000);
}

/** The window's area once it has stayed the same for half a second (the program may still be placing it). */
juce::Rectangle<int> settledArea (XConnection& x, Window w)
{
    auto area = x.getScreenArea (w);

    for (int i = 0; i < 40; ++i)
    {
        juce::Thread::sleep (500);
        const auto next = x.getScreenArea (w);

        if (next == area)
            break;

        area = next;
    }

    return area;
}

bool waitUntilGone (XConnection& x, const juce::String& name, int timeoutMs)
{
    return waitFor ([&] { return x.findWindow (name) == 0; }, timeoutMs);
}
} // namespace

TEST (Program, MenusKeysAndTheSavedWindowStateThroughTwoStarts)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config;
    const juce::String setupTitle = juce::String (title) + " - Setup";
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
        ASSERT_TRUE (clickFileMenu (x, window));
        ASSERT_TRUE (pressKeys (window, { "Down", "Down", "Down", "Return" }));
        EXPECT_NE (waitForWindow (x, 30000, setupTitle), 0u) << "the settings window opened";

        ASSERT_TRUE (xdotool ({ "windowsize", "--sync", juce::String ((juce::int64) window), "1000", "700" }));
        placed = settledArea (x, window);
        EXPECT_EQ (placed.getWidth(), 1000);
        EXPECT_EQ (placed.getHeight(), 700);

        ASSERT_TRUE (pressKeys (window, { "alt+F4" }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        EXPECT_TRUE (waitUntilGone (x, title, 5000));
        EXPECT_TRUE (waitUntilGone (x, setupTitle, 5000));
    }

    juce::PropertiesFile settings (config["VORN/OMBRIX Wavorium/settings.xml"], AppContext::makeSettingsOptions());
    auto state = juce::StringArray::fromTokens (settings.getValue ("MainWindowState"), " ", {});
    ASSERT_GE (state.size(), 4) << settings.getValue ("MainWindowState");
    EXPECT_EQ (state[state.size() - 2], "1000");
    EXPECT_EQ (state[state.size() - 1], "700");
    EXPECT_EQ (settings.getIntValue ("FolderTreePaneDepth", -1), 200);
    EXPECT_EQ (settings.getIntValue ("AudioPlayerDrawerDepth", -1), 200);

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        EXPECT_EQ (settledArea (x, window), placed) << "the same size at the same place";

        // "File", then Up to its last item, "Exit".
        ASSERT_TRUE (clickFileMenu (x, window));
        ASSERT_TRUE (pressKeys (window, { "Up", "Return" }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        EXPECT_TRUE (waitUntilGone (x, title, 5000));
    }
}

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

        auto clickAt = [] (Window w, int px, int py)
        {
            const bool clicked = xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (px), juce::String (py) })
                              && xdotool ({ "click", "1" });
            juce::Thread::sleep (300);
            return clicked;
        };

        // The header's "add" button: below the menu bar (24) and the logo header (32), 2 in from the edge.
        ASSERT_TRUE (clickAt (window, 16, 24 + 32 + 16));
        auto setup = waitForWindow (x, 30000, setupTitle);
        ASSERT_NE (setup, 0u) << "the settings window opened";
        settledArea (x, setup);

        // On "Library": the page lies below the 30-pixel tab bar inside a 1-pixel outline; its list
        // starts 40 down with rows of 22, and "down" is the third button from the right of the top row.
        ASSERT_TRUE (clickAt (setup, 1 + 50, 30 + 40 + 11));
        ASSERT_TRUE (clickAt (setup, 1 + 16 + 606 - 48 + 12, 30 + 16 + 12));

        ASSERT_TRUE (pressKeys (window, { "alt+F4" }));
        EXPECT_EQ (program.waitForExit (60000), 0);
        EXPECT_TRUE (waitUntilGone (x, setupTitle, 5000));
    }

    juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr);
    ASSERT_EQ (library->getNumChildElements(), 2) << library->toString();
    EXPECT_EQ (library->getChildElement (0)->getAllSubText(), b.getFullPathName());
    EXPECT_EQ (library->getChildElement (1)->getAllSubText(), a.getFullPathName());
    EXPECT_EQ (settings.getIntValue ("AppSetupWindowLastTab", -1), 0);
}
