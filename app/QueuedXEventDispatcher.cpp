// The framework's window system class, and with it the display, is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/QueuedXEventDispatcher.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace
{
::Display* getDisplay()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    return windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;
}

/** The framework's connection, or -1 when there is none. */
int getConnection()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return -1;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xConnectionNumber (display);
}

/** The loop keeps one check per connection: the first object registers it, the last one removes it. */
int instances = 0;
} // namespace

QueuedXEventDispatcher::QueuedXEventDispatcher()
{
    // The display opens with the first window; this object is made for one.
    juce::XWindowSystem::getInstance();
    connection = getConnection();

    // The loop asks each time round, so the check only reads the queue's length: no lock, no
    // call. Only the message thread uses the connection, and the display outlives the main window.
    if (auto* display = getDisplay(); display != nullptr && connection >= 0 && instances++ == 0)
        juce::LinuxEventLoopInternal::registerQueuedDataCheck (connection, [display] { return QLength (display) > 0; });
}

QueuedXEventDispatcher::~QueuedXEventDispatcher()
{
    if (connection >= 0 && --instances == 0)
        juce::LinuxEventLoopInternal::unregisterQueuedDataCheck (connection);
}

bool QueuedXEventDispatcher::hasQueuedEvents()
{
    auto* display = getDisplay();

    if (display == nullptr)
        return false;

    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}

bool QueuedXEventDispatcher::dispatchQueuedEvents()
{
    if (! hasQueuedEvents())
        return false;

    // The framework's own handler of the connection, which takes every queued event in turn.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (getConnection());
    return true;
}
