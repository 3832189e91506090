#pragma once

#include "app/AsyncProgressDialog.h"
#include "support/TestSupport.h"

#include <memory>

namespace testing_support
{
/** Receives the completion of a background job: hand callback() to a launcher, then wait().
    The state is shared, so a callback that comes after a timed-out wait is still safe. */
template <typename Job>
class JobCompletion
{
public:
    using JobPtr = juce::ReferenceCountedObjectPtr<Job>;

    std::function<void (JobPtr)> callback() const
    {
        return [s = state] (JobPtr finished)
        {
            s->job = std::move (finished);
            ++s->calls;
        };
    }

    /** Runs the message loop until the completion callback has run; returns the job it received
        (null on timeout, or when the callback received none). */
    JobPtr wait (int timeoutMs = 30000) const
    {
        pumpUntil ([s = state] { return s->calls > 0; }, timeoutMs);
        return state->job;
    }

    bool hasFinished() const noexcept { return state->calls > 0; }
    int getNumCalls() const noexcept { return state->calls; }
    JobPtr getJob() const { return state->job; }

private:
    struct State
    {
        JobPtr job;
        int calls = 0;
    };

    std::shared_ptr<State> state = std::make_shared<State>();
};

/** Runs a job behind the progress dialog (or unseen without a display) and waits for its completion
    callback; returns the finished job, or null on timeout. */
template <typename Job>
juce::ReferenceCountedObjectPtr<Job> runJob (juce::ReferenceCountedObjectPtr<Job> job,
                                             const juce::String& message = "Working...",
                                             int timeoutMs = 30000)
{
    JobCompletion<Job> completion;
    AsyncProgressDialog::launchJob (std::move (job), message, completion.callback());
    return completion.wait (timeoutMs);
}
} // namespace testing_support
