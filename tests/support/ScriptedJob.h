#pragma once

#include "app/AsyncProgressWorker.h"

#include <atomic>
#include <functional>
#include <memory>

namespace testing_support
{
/** A background job whose work is given as a function; it records how and where it ran. */
class ScriptedJob : public AsyncProgressWorker
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ScriptedJob>;
    using Body = std::function<juce::String (ScriptedJob&)>;

    enum class Destroyed { notYet, onMessageThread, elsewhere };

    explicit ScriptedJob (Body jobBody, size_t stackSize = 0)
        : AsyncProgressWorker ("ScriptedJob", stackSize), body (std::move (jobBody))
    {
    }

    ~ScriptedJob() override
    {
        destroyed->store (juce::MessageManager::existsAndIsCurrentThread() ? Destroyed::onMessageThread
                                                                           : Destroyed::elsewhere);
    }

    /** Shared with the test, so it can be read after the job is gone. */
    std::shared_ptr<std::atomic<Destroyed>> destroyed = std::make_shared<std::atomic<Destroyed>> (Destroyed::notYet);

    std::atomic<int> processCalls { 0 };
    juce::String threadNameSeen;   // written by the job's thread, read after its end

    /** Sleeps in short steps until the exit flag is raised or the time passes; true when asked to exit. */
    bool waitForExitRequest (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! threadShouldExit())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            juce::Thread::sleep (2);
        }

        return true;
    }

protected:
    juce::String process() override
    {
        ++processCalls;

        if (auto* thread = juce::Thread::getCurrentThread())
            threadNameSeen = thread->getThreadName();

        return body (*this);
    }

private:
    Body body;
};
} // namespace testing_support
