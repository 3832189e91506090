/*
 * Tests AsyncProgressWorker through ScriptedJob, whose body lambda runs on the worker's thread.
 * RecordingListener counts the started and finished notices and takes a snapshot of the worker's
 * result and thread state when the finished notice arrives. runToEnd attaches the listener, starts
 * the job, pumps the message loop until the notice comes, and detaches the listener again. The
 * tests cover success, failure texts from returned strings and from exceptions, a thread that
 * cannot start, job lifetime and release on the message thread, listener order and duplicates, and
 * cancellation through the exit flag.
 */
#include "support/ScriptedJob.h"
#include "support/TestSupport.h"

#include <stdexcept>

using testing_support::ScriptedJob;

namespace
{
struct RecordingListener : AsyncProgressWorker::Listener
{
    // sharedLog is optional; when several listeners share one log, the order of their notices can
    // be checked.
    explicit RecordingListener (juce::StringArray* sharedLog = nullptr, juce::String listenerName = {})
        : log (sharedLog), name (std::move (listenerName)) {}

    void workerStarted (AsyncProgressWorker&) override
    {
        ++started;

        if (log != nullptr)
            log->add (name + " started");
    }

    void statusTextChanged (const juce::String&) override {}

    void workerFinished (AsyncProgressWorker& worker) override
    {
        ++finished;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        resultAtFinish = worker.getResult();
        // True here means the thread had ended before the finished notice was delivered.
        threadEndedAtFinish = worker.hasEnded();

        if (log != nullptr)
            log->add (name + " finished");
    }

    juce::StringArray* log;
    juce::String name;
    int started = 0;
    int finished = 0;
    bool onMessageThread = false;
    bool threadEndedAtFinish = false;
    juce::String resultAtFinish;
};

/** Starts a job with a listener and pumps until its finished notice arrived. */
bool runToEnd (AsyncProgressWorker& job, RecordingListener& listener)
{
    job.addListener (&listener);
    job.start();
    const bool done = testing_support::pumpUntil ([&] { return listener.finished > 0; });
    job.removeListener (&listener);
    return done;
}
} // namespace

TEST (AsyncProgressWorker, SuccessfulJobRunsOnceOnItsOwnNamedThread)
{
    // Ten steps from 0.1 to 1.0 leave the progress at 1.0.
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob& self)
    {
        for (int i = 1; i <= 10; ++i)
            self.setProgress (i / 10.0);

        return juce::String();
    }));

    EXPECT_EQ (job->getThreadName(), "ScriptedJob");
    EXPECT_TRUE (job->getResult().isEmpty());
    EXPECT_EQ (job->getProgress(), 0.0);

    RecordingListener listener;
    ASSERT_TRUE (runToEnd (*job, listener));

    EXPECT_EQ (listener.started, 1);
    EXPECT_EQ (listener.finished, 1);
    EXPECT_TRUE (listener.onMessageThread);
    EXPECT_TRUE (listener.threadEndedAtFinish) << "the result is stored before anyone hears of the end";
    EXPECT_TRUE (listener.resultAtFinish.isEmpty());
    EXPECT_TRUE (job->succeeded());
    EXPECT_EQ (job->processCalls.load(), 1);
    EXPECT_EQ (job->threadNameSeen, "ScriptedJob");
    EXPECT_EQ (job->getProgress(), 1.0);

    // Further pumping would reveal a duplicate finished notice.
    testing_support::pumpFor (50);
    EXPECT_EQ (listener.finished, 1) << "one finished notice only";
}

TEST (AsyncProgressWorker, FailuresAndExceptionsNeverReportSuccess)
{
    struct Case
    {
        const char* what;
        ScriptedJob::Body body;
        juce::String expected;
    };

    // A non-empty what() text becomes the result; an empty message, or something thrown that is
    // not a std::exception, falls back to unexpectedErrorText. Every case must leave succeeded()
    // false.
    const Case cases[] = {
        { "returned message", [] (ScriptedJob&) { return juce::String ("read failed"); }, "read failed" },
        { "exception with message", [] (ScriptedJob&) -> juce::String { throw std::runtime_error ("disk gone"); }, "disk gone" },
        { "exception without message", [] (ScriptedJob&) -> juce::String { throw std::runtime_error (""); },
          AsyncProgressWorker::unexpectedErrorText() },
        { "bad allocation", [] (ScriptedJob&) -> juce::String { throw std::bad_alloc(); }, "std::bad_alloc" },
        { "non-standard exception", [] (ScriptedJob&) -> juce::String { throw 42; },
          AsyncProgressWorker::unexpectedErrorText() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScriptedJob::Ptr job (new ScriptedJob (c.body));
        RecordingListener listener;
        ASSERT_TRUE (runToEnd (*job, listener));

        EXPECT_EQ (job->getResult(), c.expected);
        EXPECT_FALSE (job->succeeded());
        EXPECT_EQ (listener.resultAtFinish, c.expected);
    }
}

TEST (AsyncProgressWorker, ThreadThatCannotStartReportsFailure)
{
    // A stack larger than any address space makes the system refuse the thread.
    const auto impossibleStack = (size_t) 1 << 62;
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob&) { return juce::String(); }, impossibleStack));

    RecordingListener listener;
    ASSERT_TRUE (runToEnd (*job, listener)) << "the finished notice comes even without a thread";

    // The started notice still goes out, and the body never runs.
    EXPECT_EQ (listener.started, 1);
    EXPECT_EQ (job->getResult(), AsyncProgressWorker::threadStartFailedText());
    EXPECT_FALSE (job->succeeded());
    EXPECT_EQ (job->processCalls.load(), 0);
    EXPECT_FALSE (job->isThreadRunning());
}

TEST (AsyncProgressWorker, RunningJobKeepsItselfAliveAndIsReleasedOnTheMessageThread)
{
    juce::WaitableEvent mayFinish;
    std::atomic<bool> processReturned { false };

    ScriptedJob::Ptr job (new ScriptedJob ([&] (ScriptedJob& self)
    {
        mayFinish.wait (10000);
        self.setProgress (1.0);
        processReturned = true;
        return juce::String();
    }));

    auto destroyed = job->destroyed;
    job->start();
    // The job keeps running after the starter's reference is gone, so the worker must hold a
    // reference of its own.
    job = nullptr;   // the starter lets go while the job still runs

    testing_support::pumpFor (30);
    EXPECT_EQ (destroyed->load(), ScriptedJob::Destroyed::notYet);

    mayFinish.signal();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return destroyed->load() != ScriptedJob::Destroyed::notYet; }));
    EXPECT_TRUE (processReturned.load());
    EXPECT_EQ (destroyed->load(), ScriptedJob::Destroyed::onMessageThread)
        << "the last reference must never go on the job's own thread";
}

TEST (AsyncProgressWorker, FinishedNoticeHoldsTheWorker)
{
    RecordingListener listener;
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob&) { return juce::String ("done badly"); }));
    auto destroyed = job->destroyed;
    job->addListener (&listener);
    job->start();

    // Without running the message loop: the notice is queued but not yet delivered.
    for (int i = 0; i < 5000 && job->isThreadRunning(); ++i)
        juce::Thread::sleep (1);

    ASSERT_FALSE (job->isThreadRunning());
    job = nullptr;
    EXPECT_EQ (destroyed->load(), ScriptedJob::Destroyed::notYet) << "the queued notice holds a reference";

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return destroyed->load() != ScriptedJob::Destroyed::notYet; }));
    EXPECT_EQ (listener.finished, 1);
    EXPECT_EQ (listener.resultAtFinish, "done badly");
    EXPECT_EQ (destroyed->load(), ScriptedJob::Destroyed::onMessageThread);
}

TEST (AsyncProgressWorker, ListenersAreToldNewestFirstAndRemovedOnesAreNot)
{
    juce::StringArray log;
    RecordingListener first (&log, "first"), second (&log, "second"), removed (&log, "removed");

    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob&) { return juce::String(); }));
    job->addListener (&first);
    job->addListener (&second);
    // A listener that is already registered is not added a second time, and a removed one hears
    // nothing.
    job->addListener (&second);   // already there: not added twice
    job->addListener (&removed);
    job->removeListener (&removed);

    job->start();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return first.finished > 0; }));

    // Both notices go to the newest listener first.
    EXPECT_EQ (log, juce::StringArray ({ "second started", "first started", "second finished", "first finished" }));

    job->removeListener (&first);
    job->removeListener (&second);
}

TEST (AsyncProgressWorker, CancellationIsTheThreadsExitFlag)
{
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob& self)
    {
        // Returns "canceled" if the exit flag is raised within 10 seconds, and an empty result
        // otherwise.
        return self.waitForExitRequest (10000) ? juce::String ("canceled") : juce::String();
    }));

    RecordingListener listener;
    job->addListener (&listener);
    job->start();
    testing_support::pumpFor (20);
    EXPECT_EQ (listener.finished, 0);

    // Cancelling is nothing more than raising the thread's exit flag; the body decides what to
    // return.
    job->signalThreadShouldExit();
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return listener.finished > 0; }));
    job->removeListener (&listener);

    EXPECT_EQ (job->getResult(), "canceled");
    EXPECT_TRUE (job->threadShouldExit());
}
