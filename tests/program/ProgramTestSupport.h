#pragma once

// Starts the real program under the virtual X server and drives it as a user does (xdotool).
#include "app/AppContext.h"
#include "program/PrivateVarTmp.h"
#include "support/ComponentTestSupport.h"
#include "support/TestSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <fcntl.h>
#include <iostream>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace program_test
{
inline constexpr const char* title = "OMBRIX Wavorium";

/** The running test's full name, fit for a file name ("Suite.Name", parameters after '_'). */
inline juce::String currentTestFileName()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();

    if (info == nullptr)
        return "outside-a-test";

    return juce::String (info->test_suite_name()).replaceCharacter ('/', '_') + "."
         + juce::String (info->name()).replaceCharacter ('/', '_');
}

/** Where a failed program test leaves its screenshot and the program's output: the build folder. */
inline juce::File failureFolder()
{
   #ifdef WAVORIUM_PROGRAM_TEST_FAILURE_FOLDER
    return juce::File (WAVORIUM_PROGRAM_TEST_FAILURE_FOLDER);
   #else
    return juce::File::getCurrentWorkingDirectory().getChildFile ("program-test-failures");
   #endif
}

/** A line in the test's log about what the test did to get past a lost input. */
inline void logStep (const juce::String& text)
{
    std::cerr << "[program test] " << text << std::endl;
}

/** The program allows one instance per machine (its lock lives in /var/tmp), so test processes
    that share /var/tmp take turns: the first program a test starts takes this lock, held until the
    test process ends (scripts/screenshot takes the same one). Not taken at start-up, where test
    discovery runs, nor by a test process with a /var/tmp of its own. */
class MachineWideProgramLock
{
public:
    MachineWideProgramLock() : fd (open ("/tmp/wavorium-program.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666))
    {
        if (fd >= 0)
            while (flock (fd, LOCK_EX) != 0 && errno == EINTR) {}
    }

    ~MachineWideProgramLock()
    {
        if (fd >= 0)
            close (fd);
    }

private:
    int fd;
};

inline void holdMachineWideProgramLock()
{
    if (! hasPrivateVarTmp())
    {
        static const MachineWideProgramLock lock;
    }
}

class XConnection
{
public:
    /** displayName: another server than DISPLAY names (":n"). */
    explicit XConnection (const char* displayName = nullptr) : display (XOpenDisplay (displayName))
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

    /** The window holding the keyboard focus, as the X server says (None or PointerRoot when none). */
    Window getFocus()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus (display, &focus, &revert);
        return focus;
    }

    /** Whether the keyboard focus lies in the window or in one of its children. */
    bool holdsFocus (Window w)
    {
        return w != 0 && isInside (getFocus(), w);
    }

    /** Whether the focus lies in a window shown on the screen (not nowhere, not on the root). */
    bool focusIsOnAWindow()
    {
        const auto focus = getFocus();
        return focus != None && focus != PointerRoot && focus != DefaultRootWindow (display) && isViewable (focus);
    }

    /** Asks the X server to give the window the keyboard focus (as xdotool windowfocus does). */
    void setFocus (Window w)
    {
        XSetInputFocus (display, w, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    bool isViewable (Window w)
    {
        XWindowAttributes attributes;
        return w != 0 && XGetWindowAttributes (display, w, &attributes) && attributes.map_state == IsViewable;
    }

    /** The name of a window, or of the nearest of its parents that has one. */
    juce::String nameOf (Window w)
    {
        for (int depth = 0; w != 0 && w != None && depth < 16; ++depth)
        {
            XTextProperty property {};

            if (XGetWMName (display, w, &property) && property.value != nullptr)
            {
                const auto name = juce::String::fromUTF8 ((const char*) property.value, (int) property.nitems);
                XFree (property.value);

                if (name.isNotEmpty())
                    return name;
            }

            w = parentOf (w);
        }

        return {};
    }

    /** The names of the windows shown directly on the root, in stacking order (bottom first). */
    juce::StringArray shownWindowNames()
    {
        juce::StringArray names;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
        {
            for (unsigned int i = 0; i < count; ++i)
                if (isViewable (children[i]))
                    names.add ("\"" + nameOf (children[i]) + "\" " + juce::String::toHexString ((juce::int64) children[i]));

            if (children != nullptr)
                XFree (children);
        }

        return names;
    }

    /** The whole screen as it shows now. */
    juce::Image captureScreen()
    {
        return capture (DefaultRootWindow (display), getScreenSize());
    }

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

    /** A part of the window (its own coordinates) as the screen shows it. */
    juce::Image capture (Window w, juce::Rectangle<int> area)
    {
        auto* shot = XGetImage (display, w, area.getX(), area.getY(), (unsigned int) area.getWidth(),
                                (unsigned int) area.getHeight(), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};

        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                const auto pixel = XGetPixel (shot, x, y);
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (pixel >> 16), (juce::uint8) (pixel >> 8), (juce::uint8) pixel));
            }

        XDestroyImage (shot);
        return image;
    }

    /** Whether a window manager runs on this display (it names its check window on the root). */
    bool hasWindowManager()
    {
        const auto check = XInternAtom (display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        const bool found = XGetWindowProperty (display, DefaultRootWindow (display), check, 0, 1, False, XA_WINDOW,
                                               &type, &format, &count, &after, &data) == Success
                        && type == XA_WINDOW && count == 1;

        if (data != nullptr)
            XFree (data);

        return found;
    }

    juce::Rectangle<int> getScreenSize()
    {
        auto screen = DefaultScreen (display);
        return { 0, 0, DisplayWidth (display, screen), DisplayHeight (display, screen) };
    }

private:
    Window parentOf (Window w)
    {
        Window root, parent = 0, *children = nullptr;
        unsigned int count = 0;

        if (! XQueryTree (display, w, &root, &parent, &children, &count))
            return 0;

        if (children != nullptr)
            XFree (children);

        return parent == root ? 0 : parent;
    }

    bool isInside (Window inner, Window outer)
    {
        for (int depth = 0; inner != 0 && inner != None && inner != PointerRoot && depth < 16; ++depth)
        {
            if (inner == outer)
                return true;

            inner = parentOf (inner);
        }

        return false;
    }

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

/** Records the windows shown directly on the root from its construction on, leaving out the menus
    and tooltips (they bypass a window manager). Without a window manager these are the program's
    own windows. */
class ShownWindowRecorder
{
public:
    ShownWindowRecorder() : display (XOpenDisplay (nullptr))
    {
        if (display != nullptr)
        {
            XSelectInput (display, DefaultRootWindow (display), SubstructureNotifyMask);
            XSync (display, False);
        }
    }

    ~ShownWindowRecorder()
    {
        if (display != nullptr)
            XCloseDisplay (display);
    }

    /** Every window shown so far, in turn (one shown twice is listed twice). */
    std::vector<Window> shownWindows()
    {
        if (display == nullptr)
            return shown;

        XSync (display, False);

        while (XPending (display) > 0)
        {
            XEvent event;
            XNextEvent (display, &event);

            if (event.type == MapNotify && event.xmap.event == DefaultRootWindow (display) && ! event.xmap.override_redirect)
                shown.push_back (event.xmap.window);
        }

        return shown;
    }

private:
    Display* display;
    std::vector<Window> shown;
};

class ProgramProcess
{
public:
    /** environment: "NAME=value" entries the program gets on top of this process's own. */
    explicit ProgramProcess (const juce::File& configHome, const juce::StringArray& environment = {})
    {
        holdMachineWideProgramLock();
        setenv ("XDG_CONFIG_HOME", configHome.getFullPathName().toRawUTF8(), 1);

        std::vector<std::string> entries;

        for (auto** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);

            if (std::none_of (environment.begin(), environment.end(), [&entry] (const juce::String& extra)
                              { return entry.startsWith (extra.upToFirstOccurrenceOf ("=", true, false)); }))
                entries.push_back (*e);
        }

        for (const auto& extra : environment)
            entries.push_back (extra.toStdString());

        std::vector<char*> envp;

        for (auto& entry : entries)
            envp.push_back (entry.data());

        envp.push_back (nullptr);

        // The program's output goes to a file named after the test, kept when the test fails.
        outputFile = nextOutputFile();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);

        if (outputFile != juce::File())
        {
            posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputFile.getFullPathName().toRawUTF8(),
                                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
            posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
        }

        char* argv[] = { const_cast<char*> (WAVORIUM_PROGRAM_PATH), nullptr };
        if (posix_spawn (&pid, WAVORIUM_PROGRAM_PATH, &actions, nullptr, argv, envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    ~ProgramProcess()
    {
        if (pid > 0 && isRunning())
        {
            // A program still running when its test failed may hang: where each of its threads stands.
            if (testing::Test::HasFailure() && outputFile != juce::File())
                keepStacks();

            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }

        if (outputFile == juce::File())
            return;

        const auto output = outputFile.loadFileAsString();

        if (testing::Test::HasFailure() || output.contains ("Sanitizer") || output.contains ("runtime error"))
        {
            std::cerr << "---- the program's output (" << outputFile.getFullPathName() << ") ----\n"
                      << output << "---- end of the program's output ----" << std::endl;
        }

        if (! testing::Test::HasFailure())
            outputFile.deleteFile();
    }

    /** The file the program's output goes to. */
    juce::File getOutputFile() const { return outputFile; }

    bool started() const { return pid > 0; }

    /** The exit code once the process has ended within the timeout; -1 otherwise. */
    int waitForExit (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

        while (isRunning() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (50);

        return exited ? exitCode : -1;
    }

    /** Sends the process a signal, as the system does (SIGTERM at shutdown). */
    bool sendSignal (int signalNumber)
    {
        return pid > 0 && ! exited && kill (pid, signalNumber) == 0;
    }

    /** Whether the process still runs; once it has ended, its exit code is kept for waitForExit. */
    bool isRunning()
    {
        if (exited || pid <= 0)
            return false;

        int status = 0;

        if (waitpid (pid, &status, WNOHANG) != pid)
            return true;

        exited = true;
        exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        return false;
    }

private:
    /** Writes the stacks of the program's threads (from gdb, where installed) beside its output. */
    void keepStacks()
    {
        const auto gdb = testing_support::findProgram ("gdb");

        if (gdb.isEmpty())
            return;

        const auto file = outputFile.getSiblingFile (outputFile.getFileNameWithoutExtension() + ".stacks.txt");
        const auto result = testing_support::runProgram ({ gdb, "-p", juce::String (pid), "-batch", "-nx",
                                                            "-ex", "thread apply all bt 30" }, 120000);
        file.replaceWithText (result.output);
        std::cerr << "[program test] the program still ran at the end of the failed test; its threads' stacks: "
                  << file.getFullPathName() << std::endl;
    }

    /** <test>.program.log, then <test>.program-2.log for the test's second program, and so on. */
    static juce::File nextOutputFile()
    {
        static juce::String lastTest;
        static int started = 0;
        const auto test = currentTestFileName();
        started = test == lastTest ? started + 1 : 1;
        lastTest = test;

        const auto folder = failureFolder();

        if (! folder.createDirectory().wasOk())
            return {};

        return folder.getChildFile (test + (started == 1 ? juce::String (".program.log")
                                                         : ".program-" + juce::String (started) + ".log"));
    }

    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;
    juce::File outputFile;
};

/** A small window manager (openbox) on the test's own X server, for the tests whose keyboard focus
    differs with and without one; it ends with this object. Its settings and caches go to a
    temporary folder. started() is false where none can run: openbox missing, or the display not
    the test's own (a window manager there would change every other test's windows). */
class WindowManagerProcess
{
public:
    WindowManagerProcess()
    {
        const char* display = std::getenv ("DISPLAY");
        const char* privateDisplay = std::getenv ("WAVORIUM_PRIVATE_DISPLAY");
        const auto openbox = testing_support::findProgram ("openbox");

        if (display == nullptr || privateDisplay == nullptr || std::strcmp (display, privateDisplay) != 0 || openbox.isEmpty())
            return;

        const auto home = folder.getFolder().getFullPathName();
        juce::StringArray environment { "DISPLAY=" + juce::String (display), "HOME=" + home,
                                        "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache",
                                        "XDG_DATA_HOME=" + home + "/data", "PATH=/usr/bin:/bin" };
        std::vector<char*> envp;
        for (auto& e : environment)
            envp.push_back (const_cast<char*> (e.toRawUTF8()));
        envp.push_back (nullptr);

        char* argv[] = { const_cast<char*> (openbox.toRawUTF8()), const_cast<char*> ("--sm-disable"), nullptr };

        if (posix_spawn (&pid, openbox.toRawUTF8(), nullptr, nullptr, argv, envp.data()) != 0)
        {
            pid = -1;
            return;
        }

        XConnection x;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 20000;

        while (! x.hasWindowManager() && juce::Time::getMillisecondCounterHiRes() < end)
            juce::Thread::sleep (100);

        if (! x.hasWindowManager())
            stop();
    }

    ~WindowManagerProcess() { stop(); }

    bool started() const { return pid > 0; }

private:
    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }

    testing_support::TempFolder folder;
    pid_t pid = -1;
};

/** The X setups a focus-dependent program test runs under: a bare server and one with openbox. */
enum class XSetup
{
    bare,
    openbox
};

inline std::string xSetupName (const testing::TestParamInfo<XSetup>& info)
{
    return info.param == XSetup::bare ? "BareX" : "Openbox";
}

inline Window waitForWindow (XConnection& x, int timeoutMs, const juce::String& name = title)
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

/** Runs xdotool with the arguments; true when it succeeded. */
inline bool xdotool (const juce::StringArray& arguments)
{
    juce::StringArray command ("xdotool");
    command.addArray (arguments);
    return testing_support::runProgram (command, 30000).exitCode == 0;
}

/** Gives the window the keyboard focus and waits until the X server says it holds it; asked again
    every two seconds while it does not. A program may hand the focus on at once to a window it
    keeps in front (a menu or a box over the window): unless onlyThisWindow, a focus on another
    shown window counts after a second, with a line in the log. False when no window held the
    focus in time. */
inline bool focusWindow (XConnection& x, Window w, int timeoutMs = 20000, bool onlyThisWindow = false)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto lastAsked = start - 10000.0;

    for (;;)
    {
        if (! x.isViewable (w))
            return false;

        if (x.holdsFocus (w))
            return true;

        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (! onlyThisWindow && now - start > 1000 && x.focusIsOnAWindow() && x.isViewable (x.getFocus()) && now - lastAsked > 500)
        {
            logStep ("the focus went on to \"" + x.nameOf (x.getFocus()) + "\" instead of \"" + x.nameOf (w) + "\"");
            return true;
        }

        if (now - start > timeoutMs)
        {
            logStep ("\"" + x.nameOf (w) + "\" did not get the keyboard focus within " + juce::String (timeoutMs) + " ms");
            return false;
        }

        if (now - lastAsked > 2000)
        {
            if (lastAsked > start)
                logStep ("\"" + x.nameOf (w) + "\" does not hold the keyboard focus yet: asking again");

            x.setFocus (w);
            lastAsked = now;
        }

        juce::Thread::sleep (50);
    }
}

/** Gives the window the keyboard focus, once it holds it presses the keys in turn, each after a
    pause: what the program does with a key before (a field closing on Return, say) is not known here. */
inline bool pressKeys (Window w, const juce::StringArray& keys)
{
    XConnection x;

    if (x.isOpen())
    {
        if (! focusWindow (x, w))
            return false;
    }
    else if (! xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) w) }))
    {
        return false;
    }

    for (int i = 0; i < keys.size(); ++i)
    {
        juce::Thread::sleep (300);

        if (! xdotool ({ "key", keys[i] }))
            return false;
    }

    return true;
}

/** A left click at a point of the window. */
inline bool clickAt (Window w, int x, int y)
{
    return xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (x), juce::String (y) })
        && xdotool ({ "click", "1" });
}

/** Gives the window the keyboard focus and, once it holds it, types the text. */
inline bool typeText (Window w, const juce::String& text)
{
    XConnection x;

    if (x.isOpen() ? ! focusWindow (x, w) : ! xdotool ({ "windowfocus", "--sync", juce::String ((juce::int64) w) }))
        return false;

    return xdotool ({ "type", "--delay", "40", text });
}

/** Polls the condition every 100 ms until it holds or the time is up. */
inline bool waitFor (const std::function<bool()>& condition, int timeoutMs)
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

/** Whether the window shows more than one colour in its middle row: the program has drawn it. */
inline bool isDrawn (XConnection& x, Window w)
{
    const auto area = x.getScreenArea (w);

    if (area.isEmpty())
        return false;

    const auto row = x.capture (w, { 0, area.getHeight() / 2, area.getWidth(), 1 });

    if (! row.isValid())
        return false;

    for (int i = 1; i < row.getWidth(); ++i)
        if (row.getPixelAt (i, 0) != row.getPixelAt (0, 0))
            return true;

    return false;
}

/** Whether a part of the window shows some text or drawing: at least ten pixels differ from its
    top left pixel (a blank or not yet painted area shows one colour). */
inline bool showsDrawing (XConnection& x, Window w, juce::Rectangle<int> area)
{
    const auto image = x.capture (w, area);

    if (! image.isValid())
        return false;

    int marks = 0;

    for (int py = 0; py < image.getHeight(); ++py)
        for (int px = 0; px < image.getWidth(); ++px)
            marks += image.getPixelAt (px, py) != image.getPixelAt (0, 0) ? 1 : 0;

    return marks >= 10;
}

using testing_support::samePixels;

/** Waits until a part of the window shows the same for a second (the program has finished drawing
    what it reads in the background, a recording's waveform, say); false when it still changed at the end. */
inline bool waitUntilSteady (XConnection& x, Window w, juce::Rectangle<int> area, int timeoutMs = 60000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    auto image = x.capture (w, area);

    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        juce::Thread::sleep (1000);
        auto next = x.capture (w, area);

        if (samePixels (next, image))
            return true;

        image = next;
    }

    return false;
}

/** The popup menu shown now (the framework names each menu's window "menu"), once it is drawn; 0 when none. */
inline Window findDrawnMenu (XConnection& x)
{
    const auto menu = x.findWindow ("menu");
    return menu != 0 && isDrawn (x, menu) ? menu : 0;
}

/** The click of openMenuAt and the wait until a menu is drawn. */
inline bool openMenuAndWaitUntilDrawn (XConnection& x, Window w, int px, int py, int button, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    // A menu still closing would take the click.
    waitFor ([&] { return x.findWindow ("menu") == 0; }, 5000);

    for (int attempt = 1;; ++attempt)
    {
        if (! xdotool ({ "mousemove", "--window", juce::String ((juce::int64) w), juce::String (px), juce::String (py) })
            || ! xdotool ({ "click", juce::String (button) }))
            return false;

        const auto waitEnd = juce::jmin (end, juce::Time::getMillisecondCounterHiRes() + 5000.0 * attempt);

        while (juce::Time::getMillisecondCounterHiRes() < waitEnd)
        {
            if (findDrawnMenu (x) != 0)
                return true;

            juce::Thread::sleep (50);
        }

        if (x.findWindow ("menu") != 0)
        {
            // Shown but not yet drawn: wait for it rather than click again, which would close it.
            if (waitFor ([&] { return findDrawnMenu (x) != 0; }, juce::jmax (0, (int) (end - juce::Time::getMillisecondCounterHiRes()))))
                return true;

            logStep ("a menu was shown but not drawn");
            return false;
        }

        if (juce::Time::getMillisecondCounterHiRes() >= end)
        {
            logStep ("no menu came after " + juce::String (attempt) + " clicks at " + juce::String (px) + ", " + juce::String (py));
            return false;
        }

        logStep ("no menu came after the click at " + juce::String (px) + ", " + juce::String (py) + ": clicking again");
    }
}

/** Opens a menu with a click at a point of the window (a menu bar's title with the left button, a
    context menu with the right) and waits until the menu's window is shown and drawn. A click lost
    on a loaded machine is sent again while no menu has come (a click on a title opens its menu,
    and without a menu shown nothing else happens): the log says so. Returns a moment after the
    menu is drawn: the framework ignores a click on an item within 250 ms of the menu's making,
    which nothing on the screen shows. */
inline bool openMenuAt (XConnection& x, Window w, int px, int py, int button = 1, int timeoutMs = 30000)
{
    if (! openMenuAndWaitUntilDrawn (x, w, px, py, button, timeoutMs))
        return false;

    juce::Thread::sleep (400);
    return true;
}

/** Opens the menu bar's "File" menu with a click and waits until its popup is shown and drawn. */
inline bool clickFileMenu (XConnection& x, Window w)
{
    return openMenuAt (x, w, 15, 10);
}

/** Answers a box (a question or a message) with a key: waits until the box is shown and holds the
    keyboard focus, presses the key and waits until the box is gone. While the box stays open and
    holds the focus the key is pressed again (on a loaded machine a box has missed a key's release),
    which a box still open takes as the same answer: the log says so. False when no box came or it
    did not close. */
inline bool answerBox (XConnection& x, const juce::String& boxTitle, const juce::String& key, int timeoutMs = 20000)
{
    const auto box = waitForWindow (x, timeoutMs, boxTitle);

    if (box == 0)
    {
        logStep ("no box \"" + boxTitle + "\" came within " + juce::String (timeoutMs) + " ms");
        return false;
    }

    for (int attempt = 1; attempt <= 4; ++attempt)
    {
        if (! x.isViewable (box))
            return true;

        if (! focusWindow (x, box) || ! x.isViewable (box))
            return ! x.isViewable (box);

        if (! xdotool ({ "key", key }))
            return false;

        if (waitFor ([&] { return ! x.isViewable (box); }, 5000 * attempt))
            return true;

        logStep ("the box \"" + boxTitle + "\" is still open " + juce::String (5 * attempt) + " s after the key \"" + key
                 + "\": pressing it again");
    }

    return ! x.isViewable (box);
}

/** The window's area once it has stayed the same for half a second (the program may still be placing it). */
inline juce::Rectangle<int> settledArea (XConnection& x, Window w)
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

/** The text in a part of the window as Tesseract reads it (one line); the picture is enlarged and
    made dark on light first, which it reads best. */
inline juce::String readTextAt (XConnection& x, Window w, juce::Rectangle<int> area, const juce::File& folder)
{
    const auto shot = x.capture (w, area);
    if (! shot.isValid())
        return {};

    constexpr int scale = 4;
    juce::Image big (juce::Image::RGB, shot.getWidth() * scale, shot.getHeight() * scale, true);
    {
        juce::Graphics g (big);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (shot, juce::AffineTransform::scale ((float) scale));
    }

    double brightness = 0;
    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x2 = 0; x2 < shot.getWidth(); ++x2)
            brightness += shot.getPixelAt (x2, y).getBrightness();

    if (brightness / (shot.getWidth() * shot.getHeight()) < 0.5)
        for (int y = 0; y < big.getHeight(); ++y)
            for (int x2 = 0; x2 < big.getWidth(); ++x2)
            {
                const auto c = big.getPixelAt (x2, y);
                big.setPixelAt (x2, y, juce::Colour ((juce::uint8) (255 - c.getRed()), (juce::uint8) (255 - c.getGreen()),
                                                     (juce::uint8) (255 - c.getBlue())));
            }

    const auto file = folder.getNonexistentChildFile ("ocr", ".png");
    {
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (big, stream);
    }

    return testing_support::runProgram ({ "tesseract", file.getFullPathName(), "stdout", "--psm", "7" }).output.trim();
}

inline bool waitUntilGone (XConnection& x, const juce::String& name, int timeoutMs)
{
    return waitFor ([&] { return x.findWindow (name) == 0; }, timeoutMs);
}


/** Keeps the image as a PNG with the failed test's screenshot (<test>-<name>.png), for a look after a failure. */
inline juce::String keepImage (const juce::Image& image, const juce::String& name)
{
    failureFolder().createDirectory();
    const auto file = failureFolder().getChildFile (currentTestFileName() + "-" + name + ".png");
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);

    if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
        png.writeImageToStream (image, out);

    return file.getFullPathName();
}

/** At a program test's first failure, keeps a screenshot of its X server as
    <failure folder>/<test>.png and says in the log which window held the focus and which were shown. */
class FailureScreenshotTaker : public testing::EmptyTestEventListener
{
public:
    void OnTestStart (const testing::TestInfo& info) override
    {
        taken = false;
        testName = juce::String (info.test_suite_name()).replaceCharacter ('/', '_') + "."
                 + juce::String (info.name()).replaceCharacter ('/', '_');
    }

    void OnTestPartResult (const testing::TestPartResult& result) override
    {
        if (taken || ! result.failed())
            return;

        taken = true;
        XConnection x;

        if (! x.isOpen() || ! failureFolder().createDirectory().wasOk())
            return;

        // gtest holds its lock here: the test's name comes from OnTestStart, not current_test_info().
        const auto file = failureFolder().getChildFile (testName + ".png");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);

            if (out.openedOk())
                juce::PNGImageFormat().writeImageToStream (x.captureScreen(), out);
        }

        const auto focus = x.getFocus();
        std::cerr << "[program test] at the failure: the keyboard focus on "
                  << (focus == None ? juce::String ("nothing")
                      : focus == PointerRoot ? juce::String ("the window under the pointer")
                      : "\"" + x.nameOf (focus) + "\" " + juce::String::toHexString ((juce::int64) focus))
                  << "; shown: " << x.shownWindowNames().joinIntoString (", ") << "\n"
                  << "[program test] screenshot of the X server at the failure: " << file.getFullPathName() << std::endl;
    }

private:
    bool taken = false;
    juce::String testName;
};

/** Registered once for the program tests' runner, before any test runs. */
inline const bool failureScreenshotTakerRegistered = []
{
    testing::UnitTest::GetInstance()->listeners().Append (new FailureScreenshotTaker());
    return true;
}();

/** Every folder and file below the top with the SHA-256 of each file (from sha256sum), one per line. */
inline juce::String hashTree (const juce::File& top)
{
    juce::StringArray lines;

    for (const auto& entry : juce::RangedDirectoryIterator (top, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
    {
        const auto file = entry.getFile();
        const auto relative = file.getRelativePathFrom (top);

        if (file.isDirectory())
            lines.add (relative + "/");
        else
            lines.add (relative + " " + testing_support::runProgram ({ "sha256sum", "-b", file.getFullPathName() })
                                             .output.upToFirstOccurrenceOf (" ", false, false));
    }

    lines.sort (false);
    return lines.joinIntoString ("\n");
}

/** Presses the left button at (x, y) of the window, holds it, moves by (dx, dy) in steps of at most
    stepPixels, and lets go; every pause is pauseMs. */
inline bool pressMoveRelease (Window w, int x, int y, int dx, int dy, int holdMs = 50, int stepPixels = 100, int pauseMs = 60)
{
    const auto window = juce::String ((juce::int64) w);

    if (! xdotool ({ "mousemove", "--window", window, juce::String (x), juce::String (y) }) || ! xdotool ({ "mousedown", "1" }))
        return false;

    juce::Thread::sleep (holdMs);
    const int steps = juce::jmax (1, (juce::jmax (std::abs (dx), std::abs (dy)) + stepPixels - 1) / stepPixels);

    for (int i = 1; i <= steps; ++i)
    {
        if (! xdotool ({ "mousemove", "--window", window, juce::String (x + dx * i / steps), juce::String (y + dy * i / steps) }))
            return false;

        juce::Thread::sleep (pauseMs);
    }

    return xdotool ({ "mouseup", "1" });
}

/** The settings a test starts the program with: the library's roots, the folder tree's saved state
    (written when it names an open or a selected item), key mappings and the window's layout. A void
    value is not written. */
struct ProgramSettings
{
    struct KeyMapping
    {
        int commandId;
        juce::String description, key;
    };

    juce::Array<juce::File> roots;
    juce::StringArray openTreeIds, selectedTreeIds;
    bool treeScrollsToTop = true;
    juce::Array<KeyMapping> keyMappings;
    juce::var playerSelectMode;
    juce::var mainWindowState = "0 0 1280 960", folderTreePaneDepth = 200, drawerDepth = 300;
    juce::NamedValueSet more;   // further values, written last in their order
};

/** Writes the settings into a new settings file; false when it could not be saved. */
inline bool writeProgramSettings (const juce::File& settingsFile, const ProgramSettings& s)
{
    settingsFile.getParentDirectory().createDirectory();
    juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());

    juce::XmlElement library ("FolderTreeList");

    for (auto& root : s.roots)
        library.createNewChildElement ("Path")->addTextElement (root.getFullPathName());

    settings.setValue ("Library", &library);

    if (! s.openTreeIds.isEmpty() || ! s.selectedTreeIds.isEmpty())
    {
        juce::XmlElement tree ("OPEN");
        tree.setAttribute ("id", "root");

        if (s.treeScrollsToTop)
            tree.setAttribute ("scrollPos", 0);

        for (auto& id : s.openTreeIds)
            tree.createNewChildElement ("OPEN")->setAttribute ("id", id);

        for (auto& id : s.selectedTreeIds)
            tree.createNewChildElement ("SELECTED")->setAttribute ("id", id);

        settings.setValue ("FolderTreePaneState", &tree);
    }

    if (! s.keyMappings.isEmpty())
    {
        juce::XmlElement keys ("KEYMAPPINGS");
        keys.setAttribute ("basedOnDefaults", 1);

        for (auto& m : s.keyMappings)
        {
            auto* mapping = keys.createNewChildElement ("MAPPING");
            mapping->setAttribute ("commandId", juce::String::toHexString (m.commandId));
            mapping->setAttribute ("description", m.description);
            mapping->setAttribute ("key", m.key);
        }

        settings.setValue ("KeyMappingSet", &keys);
    }

    const auto setIfGiven = [&] (const char* key, const juce::var& value)
    {
        if (! value.isVoid())
            settings.setValue (key, value);
    };

    setIfGiven ("PlayerSelectMode", s.playerSelectMode);
    setIfGiven ("MainWindowState", s.mainWindowState);
    setIfGiven ("FolderTreePaneDepth", s.folderTreePaneDepth);
    setIfGiven ("AudioPlayerDrawerDepth", s.drawerDepth);

    for (auto& value : s.more)
        settings.setValue (value.name.toString(), value.value);

    return settings.saveIfNeeded();
}
} // namespace program_test
