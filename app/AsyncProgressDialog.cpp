/*
 * Shows a job in a modal, draggable window whose timer copies the job's progress into the bar and
 * whose listener methods show the status text and notice the job's end. Either path ends the modal
 * state, which deletes the dialog, and its destructor runs the completion callback once, after
 * taking the window off the desktop. Without a display, a self-deleting listener waits for the
 * finished notice instead. At shutdown, cancelAndWaitForAll stops each shown job and deletes its
 * dialog, repeating for jobs that callbacks start.
 */
#include "app/AsyncProgressDialog.h"

namespace
{
/** Without a display a job runs unseen; this waits for its end and calls the completion callback. */
class UnseenJobCompletion : private AsyncProgressWorker::Listener
{
public:
    static void watch (AsyncProgressWorker::Ptr worker, AsyncProgressDialog::Callback onFinished)
    {
        // The object owns itself and holds the worker until the finished notice, so the job's end
        // reaches the callback even with no caller reference.
        new UnseenJobCompletion (std::move (worker), std::move (onFinished));   // deletes itself when the job ends
    }

private:
    UnseenJobCompletion (AsyncProgressWorker::Ptr w, AsyncProgressDialog::Callback callback)
        : worker (std::move (w)), onFinished (std::move (callback))
    {
        worker->addListener (this);
    }

    void workerStarted (AsyncProgressWorker&) override {}
    void statusTextChanged (const juce::String&) override {}

    void workerFinished (AsyncProgressWorker&) override
    {
        worker->removeListener (this);
        // Deleted on leaving this scope, after the callback, so the worker reference it holds
        // stays valid while the callback runs.
        const std::unique_ptr<UnseenJobCompletion> deleter (this);

        if (onFinished)
            onFinished (worker);
    }

    AsyncProgressWorker::Ptr worker;
    AsyncProgressDialog::Callback onFinished;
};
} // namespace

//==============================================================================
AsyncProgressDialog::AsyncProgressDialog (AsyncProgressWorker::Ptr w, const juce::String& message, Callback callback)
    : juce::TopLevelWindow ("Work in progress...", false),
      worker (std::move (w)),
      onFinished (std::move (callback))
{
    setUsingNativeTitleBar (true);
    setDropShadowEnabled (true);
    addToDesktop (getDesktopWindowStyleFlags());

    for (auto* label : { &messageLabel, &statusLabel })
    {
        label->setJustificationType (juce::Justification::centred);
        // Clicks pass through the labels to the dialog so it can be dragged by them.
        label->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*label);
    }

    messageLabel.setText (message, juce::dontSendNotification);

    // Presses anywhere but on the button reach the dialog, which drags itself.
    progressBar.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (progressBar);

    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    cancelButton.onClick = [this] { cancel(); };
    addAndMakeVisible (cancelButton);

    setSize (400, 124);
    // Polling every 100 ms refreshes the bar's value and also ends the dialog once the thread has
    // stopped.
    startTimer (100);
    worker->addListener (this);
}

AsyncProgressDialog::~AsyncProgressDialog()
{
    stopTimer();
    worker->removeListener (this);

    // The window is gone before the caller learns the outcome (and perhaps shows a message).
    removeFromDesktop();

    // Moved out and cleared before the call, so the callback can run only once.
    if (onFinished)
    {
        const auto callback = std::move (onFinished);
        onFinished = nullptr;
        callback (worker);
    }
}

juce::Component::SafePointer<AsyncProgressDialog> AsyncProgressDialog::launch (AsyncProgressWorker::Ptr worker,
                                                                               const juce::String& message,
                                                                               Callback onFinished)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (worker != nullptr && ! worker->hasBeenStarted());

    if (! canShowWindows())
    {
        UnseenJobCompletion::watch (std::move (worker), std::move (onFinished));
        return {};
    }

    auto* dialog = new AsyncProgressDialog (std::move (worker), message, std::move (onFinished));
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    // Modal with keyboard focus and deleted on dismissal: exitModalState, from the timer or the
    // finished notice, deletes the dialog, and the destructor runs the callback.
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}

bool AsyncProgressDialog::canShowWindows()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

void AsyncProgressDialog::cancelAndWaitForAll()
{
    JUCE_ASSERT_MESSAGE_THREAD

    // Dialogs are found on the desktop, so a dismissed one whose deletion is still pending counts too.
    auto findDialogs = []
    {
        juce::Array<juce::Component::SafePointer<AsyncProgressDialog>> dialogs;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<AsyncProgressDialog*> (desktop.getComponent (i)))
                dialogs.add (dialog);

        return dialogs;
    };

    // A completion callback may start a follow-up job; each round cancels those too.
    for (auto dialogs = findDialogs(); ! dialogs.isEmpty(); dialogs = findDialogs())
    {
        for (auto& dialog : dialogs)
        {
            // A dialog may already be gone when its turn comes, which leaves its safe pointer
            // null.
            if (dialog != nullptr)
            {
                dialog->cancelAndWait();
                // Deleting runs the destructor, and with it the completion callback, before the
                // loop goes on.
                dialog.deleteAndZero();
            }
        }
    }
}

void AsyncProgressDialog::cancel()
{
    worker->signalThreadShouldExit();
}

void AsyncProgressDialog::cancelAndWait()
{
    cancel();
    // -1 waits without a time limit.
    worker->waitForThreadToExit (-1);
}

//==============================================================================
void AsyncProgressDialog::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::AlertWindow::backgroundColourId));
}

void AsyncProgressDialog::resized()
{
    auto area = getLocalBounds();
    // A 16-pixel margin on each side, never negative: at the default 400 by 124 the area is 368 by
    // 92, which the three 20-pixel rows, the 8-pixel gap and the 24-pixel button row fill exactly.
    area = area.withSizeKeepingCentre (juce::jmax (0, area.getWidth() - 32), juce::jmax (0, area.getHeight() - 32));

    messageLabel.setBounds (area.removeFromTop (20));
    statusLabel.setBounds (area.removeFromTop (20));
    progressBar.setBounds (area.removeFromTop (20));
    area.removeFromTop (8);
    cancelButton.setBounds (area.removeFromTop (24).withSizeKeepingCentre (96, 24));
}

void AsyncProgressDialog::mouseDown (const juce::MouseEvent& e)
{
    startDraggingComponent (this, e);
}

void AsyncProgressDialog::mouseDrag (const juce::MouseEvent& e)
{
    dragComponent (this, e, nullptr);
}

int AsyncProgressDialog::getDesktopWindowStyleFlags() const
{
    // No close button and no taskbar entry: only the job's end closes the dialog.
    return juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasDropShadow;
}

void AsyncProgressDialog::timerCallback()
{
    progressValue = worker->getProgress();

    // hasBeenStarted covers the time between launch and the caller's start, when the thread is not
    // yet running.
    if (worker->hasBeenStarted() && ! worker->isThreadRunning())
    {
        stopTimer();
        exitModalState (0);
    }
}

void AsyncProgressDialog::workerStarted (AsyncProgressWorker&) {}

void AsyncProgressDialog::statusTextChanged (const juce::String& text)
{
    statusLabel.setText (text, juce::dontSendNotification);
}

void AsyncProgressDialog::workerFinished (AsyncProgressWorker&)
{
    progressValue = worker->getProgress();
    stopTimer();
    // Ending the modal state deletes the dialog, which runs the completion callback.
    exitModalState (0);
}
