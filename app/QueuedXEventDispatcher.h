#pragma once

#include <juce_events/juce_events.h>

/** Hands the framework the X events that Xlib has already read from the connection but nobody has
    handled. The framework's message loop waits for the connection to have data to read; its own
    calls that wait for a reply (a repaint checking its finished blits, the keyboard focus query,
    the pointer query) read the events that came meanwhile into Xlib's queue, where the connection
    no longer shows them. The lost one was typically the expose of what a closing menu or dialog
    uncovered, so its picture stayed on screen until the mouse moved.

    While an object of this class exists, the message loop looks into Xlib's queue each time before
    it waits (the framework's queued-data check of an fd, a named patch of the framework) and hands
    the queued events to the framework's handler of the connection at once: no timer, no polling.
    Message thread. */
class QueuedXEventDispatcher
{
public:
    QueuedXEventDispatcher();
    ~QueuedXEventDispatcher();

    /** Whether Xlib's queue holds events now (the queue only: nothing is read from the connection). */
    static bool hasQueuedEvents();

    /** Handles the events waiting in Xlib's queue now; false when there were none. */
    static bool dispatchQueuedEvents();

private:
    int connection = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueuedXEventDispatcher)
};
