#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <gtest/gtest.h>

namespace testing_support
{
namespace detail
{
/** Without a window manager the framework uses WM_PROTOCOLS without creating it, and the server
    then rejects every new window. This creates the atoms before the framework connects (static
    initialisation, before main), using the X library only if it can be loaded. */
inline bool createWindowManagerAtoms()
{
    if (std::getenv ("DISPLAY") == nullptr)
        return false;

    auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

    if (x11 == nullptr)
        return false;

    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    using Sync = int (*) (void*, int);
    using CloseDisplay = int (*) (void*);

    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    auto sync = reinterpret_cast<Sync> (dlsym (x11, "XSync"));
    auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
    bool created = false;

    if (openDisplay != nullptr && internAtom != nullptr && sync != nullptr && closeDisplay != nullptr)
    {
        if (auto* display = openDisplay (nullptr))
        {
            for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                                "WM_CHANGE_STATE", "WM_STATE" })
                internAtom (display, name, 0);

            sync (display, 0);
            closeDisplay (display);
            created = true;
        }
    }

    // The library stays loaded: the framework uses it too, and unloading it hides its allocations.
    return created;
}

inline const bool windowManagerAtomsCreated = createWindowManagerAtoms();
} // namespace detail

/** Waits until the X server has carried out every request made so far, and has the framework
    handle every event the server sent meanwhile. A window's first focus, for one, otherwise
    reaches the framework whenever the connection next has data, which on a busy machine can be
    in the middle of a test that moves the focus itself. */
void handleXEventsSentSoFar();

/** Puts the component on the screen as a window of its own at the bounds, in front, and waits until
    the program is the one the user works in (tips and carets look for that); false if it never is. */
bool showInFront (juce::Component& window, juce::Rectangle<int> bounds);

/** True when windows can be opened (the tests run under Xvfb). */
inline bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}
} // namespace testing_support

/** Skips the current test when no display exists to open windows on. */
#define WAVORIUM_REQUIRE_DISPLAY() \
    if (! testing_support::hasDisplay()) \
        GTEST_SKIP() << "needs a display (scripts/test runs the tests under Xvfb)"
