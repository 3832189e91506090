/*
 * Starts Xvfb in a forked child and learns its display number through a pipe given to -displayfd.
 * The default constructor does this only in "private" mode and then points DISPLAY at the new
 * server; the ForAnotherProgram constructor always starts one and leaves DISPLAY alone. stop, also
 * run by the destructor, ends and reaps the child once.
 */
#include "support/PrivateXServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
namespace
{
/** Reads the display number Xvfb writes to its -displayfd pipe; empty when none came in time. */
std::string readDisplayNumber (int fd, int timeoutMs)
{
    std::string number;
    char c = 0;

    for (;;)
    {
        pollfd p { fd, POLLIN, 0 };

        // The timeout counts per character, so a slow server may take longer in total; end of file
        // or an error also gives empty.
        if (poll (&p, 1, timeoutMs) <= 0 || read (fd, &c, 1) != 1)
            return {};

        if (c == '\n')
            return number;

        // Only digits are kept, at most seven: "12\n" gives "12".
        if (c < '0' || c > '9' || number.size() > 6)
            return {};

        number += c;
    }
}
} // namespace

PrivateXServer::PrivateXServer()
{
    const char* mode = std::getenv ("WAVORIUM_TEST_DISPLAY");

    if (mode == nullptr || std::strcmp (mode, "private") != 0)
        return;

    start();

    if (! displayName.empty())
    {
        setenv ("DISPLAY", displayName.c_str(), 1);
        setenv ("WAVORIUM_PRIVATE_DISPLAY", displayName.c_str(), 1);
    }
}

PrivateXServer::PrivateXServer (ForAnotherProgram)
{
    start();
}

void PrivateXServer::start()
{
    int fds[2];

    if (pipe2 (fds, O_CLOEXEC) != 0)
        return;

    const auto parent = getpid();
    pid = fork();

    if (pid == 0)
    {
        // The server goes with this process, even when a sanitizer ends it abruptly.
        prctl (PR_SET_PDEATHSIG, SIGTERM);

        // If the parent died before prctl took effect, the death signal would never come, so the
        // child leaves.
        if (getppid() != parent)
            _exit (1);

        const int devNull = open ("/dev/null", O_RDWR);
        dup2 (devNull, STDIN_FILENO);
        dup2 (devNull, STDOUT_FILENO);
        dup2 (devNull, STDERR_FILENO);
        // pipe2 set close-on-exec on both ends, so only this copy survives execlp.
        const int writeEnd = dup (fds[1]);   // without close-on-exec, for Xvfb to write to
        const auto fdText = std::to_string (writeEnd);

        // -noreset keeps the window-manager atoms alive between the test's connections.
        execlp ("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1280x1024x24",
                "-noreset", "-nolisten", "tcp", (char*) nullptr);
        _exit (127);
    }

    // With the parent's write end closed, a server that dies without writing gives end of file at
    // once instead of the full wait.
    close (fds[1]);

    if (pid < 0)
    {
        close (fds[0]);
        return;
    }

    const auto number = readDisplayNumber (fds[0], 20000);
    close (fds[0]);

    if (number.empty())
    {
        std::fprintf (stderr, "the private X server did not start; using DISPLAY as it is\n");
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        // Resetting pid makes isRunning false and keeps stop from signalling again.
        pid = -1;
        return;
    }

    displayName = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    stop();
}

void PrivateXServer::stop()
{
    if (pid > 0)
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
}
} // namespace testing_support
