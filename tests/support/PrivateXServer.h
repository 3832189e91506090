#pragma once

#include <string>
#include <sys/types.h>

namespace testing_support
{
/** A virtual X server of this test process alone, started before the framework connects.

    Tests that open windows, move the pointer or take the keyboard focus would otherwise disturb
    each other when ctest runs them in parallel on one display. The server is started only when
    WAVORIUM_TEST_DISPLAY is "private" and Xvfb is on the PATH; DISPLAY then names it, so programs
    the test starts use it too, and WAVORIUM_PRIVATE_DISPLAY names it as well (a window manager may
    be started there, never on a shared display). It ends with this object, or with the process if
    that dies first. */
class PrivateXServer
{
public:
    PrivateXServer();
    ~PrivateXServer();

    /** A server for a program the test starts, whatever WAVORIUM_TEST_DISPLAY says; DISPLAY stays as it is. */
    struct ForAnotherProgram {};
    explicit PrivateXServer (ForAnotherProgram);

    bool isRunning() const noexcept { return pid > 0; }

    /** ":n", or empty when the server did not start. */
    const std::string& getDisplayName() const noexcept { return displayName; }

    /** Ends the server now, as a logout does. */
    void stop();

private:
    void start();

    pid_t pid = -1;
    std::string displayName;

    PrivateXServer (const PrivateXServer&) = delete;
    PrivateXServer& operator= (const PrivateXServer&) = delete;
};
} // namespace testing_support
