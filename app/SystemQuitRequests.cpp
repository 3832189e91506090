#include "app/SystemQuitRequests.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <iterator>
#include <unistd.h>
#include <utility>

namespace
{
constexpr int quitSignals[] = { SIGTERM, SIGHUP };
static_assert (std::size (quitSignals) == SystemQuitRequests::numSignals);

// The pipe's write end, for the handler: a lock-free atomic is safe to read inside one.
std::atomic<int> requestPipe { -1 };
static_assert (std::atomic<int>::is_always_lock_free);

void onQuitSignal (int)
{
    const auto savedErrno = errno;
    const char byte = 1;

    if (const auto fd = requestPipe.load(); fd >= 0)
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);

    errno = savedErrno;
}
} // namespace

SystemQuitRequests::SystemQuitRequests (QuitCb onQuitToUse)
    : onQuit (std::move (onQuitToUse))
{
    int ends[2];

    // Non-blocking: a handler never waits on a full pipe, which already holds a request anyway.
    if (::pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readEnd = ends[0];
    writeEnd = ends[1];
    requestPipe = writeEnd;

    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int) { pipeReadable(); });

    for (size_t i = 0; i < std::size (quitSignals); ++i)
    {
        struct sigaction action {};
        action.sa_handler = onQuitSignal;
        action.sa_flags = SA_RESTART;
        sigemptyset (&action.sa_mask);

        ::sigaction (quitSignals[i], nullptr, &formerActions[i]);

        if (formerActions[i].sa_handler != SIG_IGN)
            ::sigaction (quitSignals[i], &action, nullptr);
    }
}

SystemQuitRequests::~SystemQuitRequests()
{
    if (readEnd < 0)
        return;

    for (size_t i = 0; i < std::size (quitSignals); ++i)
        ::sigaction (quitSignals[i], &formerActions[i], nullptr);

    requestPipe = -1;
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    ::close (readEnd);
    ::close (writeEnd);
}

void SystemQuitRequests::pipeReadable()
{
    char bytes[64];

    while (::read (readEnd, bytes, sizeof (bytes)) > 0) {}

    // One quit: the shutdown it starts must not be started again by a second signal.
    if (! std::exchange (told, true) && onQuit != nullptr)
        onQuit();
}
