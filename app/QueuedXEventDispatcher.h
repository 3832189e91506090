#pragma once

#include <juce_events/juce_events.h>

/** Hands the framework the X events that Xlib has already read from the connection but nobody has
    handled. The framework's message loop handles X events only when the connection has data to
    read; its own calls that wait for a reply (a repaint checking its finished blits, the keyboard
    focus query) read the events that came meanwhile into Xlib's queue, where they stay until the
    next event arrives. The lost one is typically the expose of what a closing menu or dialog
    uncovered, so its picture stayed on screen until the mouse moved. Message thread. */
class QueuedXEventDispatcher : private juce::Timer
{
public:
    QueuedXEventDispatcher();
    ~QueuedXEventDispatcher() override;

    /** Handles the events waiting in Xlib's queue now; false when there were none. */
    static bool dispatchQueuedEvents();

private:
    void timerCallback() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QueuedXEventDispatcher)
};
