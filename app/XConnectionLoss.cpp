// The framework's window system class, and with it the display, is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/XConnectionLoss.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>

namespace
{
bool connectionClosed = false;   // message thread, which makes the X calls

void returnToTheMessageLoop (::Display*, void*)
{
    connectionClosed = true;
}
} // namespace

bool hasTheXConnectionClosed()
{
    return connectionClosed;
}

void keepRunningWhenTheXConnectionCloses()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();

    if (windowSystem == nullptr || windowSystem->getDisplay() == nullptr)
        return;

    // Looked up in the Xlib the framework loaded, which may be older than the call.
    using ExitHandler = void (*) (::Display*, void*);
    using SetExitHandler = void (*) (::Display*, ExitHandler, void*);

    if (auto* xlib = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD))
    {
        if (auto* set = reinterpret_cast<SetExitHandler> (::dlsym (xlib, "XSetIOErrorExitHandler")))
            set (windowSystem->getDisplay(), returnToTheMessageLoop, nullptr);

        ::dlclose (xlib);
    }
}
