#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** A long job that runs once on a thread of its own, named after the job.

    A job derives from this class and implements process(), which runs on the worker's thread,
    raises the progress from 0 towards 1 with setProgress(), checks threadShouldExit() to stop
    early when cancelled, and returns an empty text on success or a short message otherwise.

    The worker is reference counted. Listeners hear of the start and, on the message thread, of the
    end. The finished notice holds a reference to the worker, and the worker is never released on
    its own thread. The result is read on the message thread after the finished notice. */
class AsyncProgressWorker : public juce::ReferenceCountedObject,
                            public juce::Thread
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<AsyncProgressWorker>;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void workerStarted (AsyncProgressWorker&) = 0;
        virtual void statusTextChanged (const juce::String& text) = 0;
        virtual void workerFinished (AsyncProgressWorker&) = 0;
    };

    /** The stack size is the framework's (0: the system's default). */
    explicit AsyncProgressWorker (const juce::String& jobThreadName, size_t stackSize = 0);
    ~AsyncProgressWorker() override;

    /** Message thread: resets the progress, tells the listeners and starts the thread. When the
        thread cannot start, the result becomes a failure text and the finished notice still comes. */
    void start();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Any thread. Values from 0 to 1. */
    void setProgress (double newProgress) noexcept { progress.store (newProgress); }
    double getProgress() const noexcept { return progress.load(); }

    /** Empty on success, otherwise the job's message. Valid on the message thread once the job has ended. */
    const juce::String& getResult() const noexcept { return result; }
    bool succeeded() const noexcept { return result.isEmpty(); }

    /** True once start() has been called (whether or not the thread could start). */
    bool hasBeenStarted() const noexcept { return started; }

    /** True once process() has returned (or the thread failed to start); any thread. */
    bool hasEnded() const noexcept { return ended.load(); }

    /** The result given to a job whose thread could not be started. */
    static juce::String threadStartFailedText() { return "the background job could not be started"; }

    /** The result given to a job whose process() threw an exception without a message. */
    static juce::String unexpectedErrorText() { return "unexpected error"; }

protected:
    /** Does the job on the worker's thread; returns an empty text on success. */
    virtual juce::String process() = 0;

private:
    void run() override;
    juce::String runProcess();
    void postFinishedNotice();
    void deliverFinishedNotice();

    juce::ListenerList<Listener> listeners;
    std::atomic<double> progress { 0.0 };
    juce::String result;
    bool started = false;
    std::atomic<bool> ended { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncProgressWorker)
};
