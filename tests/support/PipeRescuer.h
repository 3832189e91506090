#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace testing_support
{
/** After a grace period, opens the named pipes for writing again and again until destroyed, so that a
    reader left waiting on one is let go and the test fails instead of hanging. Tells whether it had to. */
class PipeRescuer
{
public:
    explicit PipeRescuer (juce::StringArray pipePaths, std::chrono::milliseconds grace = std::chrono::seconds (20))
        : paths (std::move (pipePaths)), thread ([this, grace] { run (grace); })
    {
    }

    ~PipeRescuer()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            done = true;
        }

        wake.notify_all();
        thread.join();
    }

    bool wasNeeded() const { return needed; }

private:
    void run (std::chrono::milliseconds grace)
    {
        std::unique_lock<std::mutex> guard (lock);

        if (wake.wait_for (guard, grace, [this] { return done; }))
            return;

        needed = true;

        while (! done)
        {
            // A write end that is opened and closed at once gives a waiting reader its end of file.
            for (const auto& path : paths)
                if (const int fd = ::open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                    ::close (fd);

            wake.wait_for (guard, std::chrono::milliseconds (20), [this] { return done; });
        }
    }

    const juce::StringArray paths;
    std::mutex lock;
    std::condition_variable wake;
    bool done = false;
    std::atomic<bool> needed { false };
    std::thread thread;
};
} // namespace testing_support
