#include "app/AsyncProgressWorker.h"

#include <exception>
#include <memory>

namespace
{
/** The reference that a started job holds on itself until its finished notice has been delivered.
    Released on the message thread it may delete the worker; anywhere else it only gives up its
    count, because a worker deleted on its own thread would wait for that thread to end. */
class NoticeReference
{
public:
    explicit NoticeReference (juce::ReferenceCountedObject& objectToAdopt) noexcept : object (objectToAdopt) {}

    ~NoticeReference()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
            object.decReferenceCount();
        else if (object.decReferenceCountWithoutDeleting())
            jassertfalse;   // nobody else holds the worker and the message loop is gone: it stays alive
    }

private:
    juce::ReferenceCountedObject& object;
    JUCE_DECLARE_NON_COPYABLE (NoticeReference)
};
} // namespace

AsyncProgressWorker::AsyncProgressWorker (const juce::String& jobThreadName, size_t stackSize)
    : juce::Thread (jobThreadName, stackSize)
{
}

AsyncProgressWorker::~AsyncProgressWorker()
{
    // The thread may still be leaving the framework's entry point after its notice was delivered.
    jassert (getThreadId() != juce::Thread::getCurrentThreadId());
    waitForThreadToExit (-1);
}

void AsyncProgressWorker::addListener (Listener* listener)
{
    listeners.add (listener);
}

void AsyncProgressWorker::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void AsyncProgressWorker::start()
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (! started);   // a job runs once

    if (started)
        return;

    started = true;
    setProgress (0.0);
    listeners.call ([this] (Listener& l) { l.workerStarted (*this); });

    // The running job keeps itself alive until its finished notice has been delivered.
    incReferenceCount();

    if (! startThread())
    {
        result = threadStartFailedText();
        ended = true;
        postFinishedNotice();
    }
}

void AsyncProgressWorker::run()
{
    result = runProcess();
    ended = true;
    postFinishedNotice();
}

juce::String AsyncProgressWorker::runProcess()
{
    // A job that throws must never look like a success.
    try
    {
        return process();
    }
    catch (const std::exception& e)
    {
        const juce::String message (e.what());
        return message.isNotEmpty() ? message : unexpectedErrorText();
    }
    catch (...)
    {
        return unexpectedErrorText();
    }
}

void AsyncProgressWorker::postFinishedNotice()
{
    auto reference = std::make_shared<NoticeReference> (*this);

    // When the message loop is gone the notice is dropped here and only gives up its count. The
    // notice owns the only reference: a copy kept on this thread could outlive the delivered notice
    // and be the last, which would leave the worker (and the files its sources hold) alive.
    juce::MessageManager::callAsync ([this, reference = std::move (reference)] { deliverFinishedNotice(); });
}

void AsyncProgressWorker::deliverFinishedNotice()
{
    listeners.call ([this] (Listener& l) { l.workerFinished (*this); });
}
