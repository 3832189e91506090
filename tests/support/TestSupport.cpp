/*
 * Gives tests a way to run the message loop until a condition holds or time passes, a temporary
 * folder unique to each object, a PATH lookup, and runs of other programs without a shell. spawn
 * starts a child with standard output (and, when asked, standard error) on a pipe and standard
 * input from /dev/null. finish then reads that pipe until end of file or the deadline, kills the
 * child at the deadline, reaps it and returns its exit code. runProgram, runProgramForStdout and
 * runChildTest all build on this spawn-then-finish pair.
 */
#include "support/TestSupport.h"

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// posix_spawn is given this so the child inherits the test process's environment.
extern char** environ;

namespace testing_support
{
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        // At the deadline the condition is asked once more, so a last dispatch round that made it
        // true still counts as success.
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return condition();

        // Each round handles messages for up to 5 ms, so the condition is checked roughly every 5
        // ms.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

void pumpFor (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    while (juce::Time::getMillisecondCounterHiRes() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
}

TempFolder::TempFolder()
{
    // Tests run in parallel processes: a name unique to this process and object, not just the first free one.
    folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getNonexistentChildFile ("wavorium-test-" + juce::Uuid().toString().substring (0, 12) + "-", {}, false);
    folder.createDirectory();
}

TempFolder::~TempFolder()
{
    // Folders made read-only by a test must become deletable again. Links are never followed: a test
    // may link to folders outside (or above) this one, and those must not be touched.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories,
                                                            juce::File::FollowSymlinks::no))
        if (! entry.getFile().isSymbolicLink())
            entry.getFile().setReadOnly (false);

    // The iterator lists only what lies inside the folder, so the folder itself is made writable
    // here before deletion.
    folder.setReadOnly (false);
    folder.deleteRecursively();
}

juce::String findProgram (const juce::String& name)
{
    auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    for (const auto& dir : juce::StringArray::fromTokens (path, ":", {}))
    {
        auto candidate = juce::File (dir).getChildFile (name);

        // Empty PATH entries are skipped rather than read as the current folder, and the file must
        // also be executable.
        if (dir.isNotEmpty() && candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
            return candidate.getFullPathName();
    }

    return {};
}

namespace
{
struct SpawnedProcess
{
    pid_t pid = -1;
    int outFd = -1;
};

// posix_spawn with a pipe for standard output (and optionally standard error).
SpawnedProcess spawn (const juce::StringArray& arguments, bool mergeStderr)
{
    SpawnedProcess p;
    int fds[2];

    if (arguments.isEmpty() || pipe (fds) != 0)
        return p;

    // posix_spawn does not search PATH, so a bare name is resolved here; an unknown name leaves an
    // empty path and the spawn fails.
    auto program = arguments[0].containsChar ('/') ? arguments[0] : findProgram (arguments[0]);

    // storage owns the strings that argv points into, and argv ends with the null pointer that
    // exec requires.
    std::vector<std::string> storage;
    for (const auto& a : arguments)
        storage.push_back (a.toStdString());

    std::vector<char*> argv;
    for (auto& s : storage)
        argv.push_back (s.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    // The child drops the read end so that only this process reads the pipe.
    posix_spawn_file_actions_addclose (&actions, fds[0]);
    posix_spawn_file_actions_adddup2 (&actions, fds[1], 1);
    if (mergeStderr)
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 2);
    // A child that reads input gets end of file instead of waiting forever.
    posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclose (&actions, fds[1]);

    if (posix_spawn (&p.pid, program.toRawUTF8(), &actions, nullptr, argv.data(), environ) != 0)
        p.pid = -1;

    posix_spawn_file_actions_destroy (&actions);
    // The parent must close its write end, or read would never return 0 after the child exits.
    close (fds[1]);

    if (p.pid < 0)
        close (fds[0]);
    else
        p.outFd = fds[0];

    return p;
}

int finish (SpawnedProcess& p, juce::MemoryBlock& output, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    char buffer[65536];

    for (;;)
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
        {
            kill (p.pid, SIGKILL);
            break;
        }

        pollfd pfd { p.outFd, POLLIN, 0 };
        // The remaining time is clamped to at least 1 ms; for example, 0.4 ms left casts to 0,
        // which would make poll return at once.
        const auto wait = juce::jmax (1, (int) (end - juce::Time::getMillisecondCounterHiRes()));

        // A poll timeout loops back to the deadline check, which kills the child.
        if (poll (&pfd, 1, wait) == 0)
            continue;

        auto n = read (p.outFd, buffer, sizeof (buffer));

        if (n > 0)
            output.append (buffer, (size_t) n);
        else if (n == 0 || errno != EINTR)
            break;
    }

    close (p.outFd);
    int status = 0;
    // A child killed at the deadline did not exit normally, so it reports -1.
    waitpid (p.pid, &status, 0);
    return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
}
} // namespace

void runChildTest (const juce::String& fullTestName, const juce::StringArray& environment, int timeoutMs)
{
    // env sets the NAME=value variables for the child only, then runs this executable.
    juce::StringArray command { "env" };
    command.addArray (environment);
    // Child tests are disabled so ordinary runs skip them; this flag lets the filter select one.
    command.addArray ({ juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                        "--gtest_also_run_disabled_tests", "--gtest_filter=" + fullTestName });

    const auto r = runProgram (command, timeoutMs);
    ASSERT_TRUE (r.started);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    // Requiring the summary line catches a filter that matched no test, which still exits with 0.
    EXPECT_TRUE (r.output.contains ("[  PASSED  ] 1 test")) << r.output;
}

ProcessResult runProgram (const juce::StringArray& arguments, int timeoutMs)
{
    ProcessResult result;
    auto p = spawn (arguments, true);

    if (p.pid < 0)
        return result;

    result.started = true;
    juce::MemoryBlock output;
    result.exitCode = finish (p, output, timeoutMs);
    result.output = output.toString();
    return result;
}

juce::MemoryBlock runProgramForStdout (const juce::StringArray& arguments, bool* ok, int timeoutMs)
{
    juce::MemoryBlock output;
    // Standard error is not merged; the child writes it to this process's standard error.
    auto p = spawn (arguments, false);

    if (p.pid < 0)
    {
        if (ok != nullptr)
            *ok = false;
        return output;
    }

    const auto code = finish (p, output, timeoutMs);

    if (ok != nullptr)
        *ok = (code == 0);

    return output;
}
} // namespace testing_support
