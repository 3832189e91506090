// The framework's window system class, and with it the display, is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/QueuedXEventDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
// About a frame: the delay a missed expose or key can still have.
constexpr int checkIntervalMs = 15;
} // namespace

QueuedXEventDispatcher::QueuedXEventDispatcher()
{
    startTimer (checkIntervalMs);
}

QueuedXEventDispatcher::~QueuedXEventDispatcher()
{
    stopTimer();
}

bool QueuedXEventDispatcher::dispatchQueuedEvents()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return false;

    auto* x = juce::X11Symbols::getInstance();
    int connection = -1;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;

        // Only what is queued already: no reading from the connection here.
        if (x->xEventsQueued (display, QueuedAlready) <= 0)
            return false;

        connection = x->xConnectionNumber (display);
    }

    // The framework's own handler of the connection, which takes every queued event in turn.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (connection);
    return true;
}

void QueuedXEventDispatcher::timerCallback()
{
    dispatchQueuedEvents();
}
