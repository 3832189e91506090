/*
 * Implements the system launcher with posix_spawnp: the arguments become a null-terminated argv,
 * stdin is /dev/null, the child gets a new session and clean signal state, and a detached thread
 * waits for it to end. The single launcher is a function-local static shared by every caller.
 */
#include "app/ProcessLauncher.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
class SystemProcessLauncher final : public ProcessLauncher
{
public:
    bool startDetached (const juce::StringArray& arguments) override
    {
        if (arguments.isEmpty() || arguments[0].isEmpty())
            return false;

        // texts owns the bytes and argv only points into them, so texts must outlive the spawn
        // call.
        std::vector<std::string> texts;

        for (auto& argument : arguments)
            texts.push_back (argument.toStdString());

        std::vector<char*> argv;

        for (auto& text : texts)
            argv.push_back (text.data());

        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // Replaces descriptor 0 so the child cannot read from this program's input.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);

        // Its own session, default signal handling and no blocked signals: the started program
        // must not share our terminal's signals or inherit our masks.
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t noSignals, allSignals;
        sigemptyset (&noSignals);
        sigfillset (&allSignals);
        posix_spawnattr_setsigmask (&attributes, &noSignals);
        posix_spawnattr_setsigdefault (&attributes, &allSignals);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

        pid_t pid = 0;
        // posix_spawnp looks argv[0] up on PATH; a nonzero result is an error number, and in that
        // case no child was made.
        const auto result = posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ);

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);

        if (result != 0)
            return false;

        // Reap it whenever it ends, so no zombie stays behind.
        std::thread ([pid]
        {
            int status = 0;
            // The wait is retried when a signal interrupts it; any other failure ends the thread.
            while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        }).detach();

        return true;
    }
};
} // namespace

ProcessLauncher& ProcessLauncher::getSystemLauncher()
{
    static SystemProcessLauncher launcher;
    return launcher;
}
