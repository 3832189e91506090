#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <signal.h>

/** The system's requests to end the program that come to no window: SIGTERM (the machine shutting
    down, a service manager, kill) and SIGHUP (the session or the terminal gone). Each is turned into
    a call on the message thread, so the program's own quit path runs instead of the process ending
    where it stands. The signal handler only writes a byte into a pipe the message loop watches, which
    is all a handler may safely do; a SIGHUP ignored by whoever started the program (nohup) stays ignored. */
class SystemQuitRequests
{
public:
    using QuitCb = std::function<void()>;

    /** Catches the signals from now on; onQuit runs on the message thread at the first of them. */
    explicit SystemQuitRequests (QuitCb onQuit);

    /** Gives the signals their former actions back. */
    ~SystemQuitRequests();

    static constexpr size_t numSignals = 2;

private:
    void pipeReadable();

    QuitCb onQuit;
    int readEnd = -1, writeEnd = -1;
    bool told = false;
    struct sigaction formerActions[numSignals] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SystemQuitRequests)
};
