#pragma once

#include "app/AsyncProgressWorker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <type_traits>

/** The small modal window that shows a running job with its progress bar and a "Cancel" button.

    Cancel (or Escape) only asks the job to stop; the window closes when the job has ended, and its
    completion callback then runs once, on the message thread, with a live reference to the job.

    Where no display exists (tests without a screen) the job runs the same way without a window:
    the completion callback still comes after the job has ended. */
class AsyncProgressDialog : public juce::TopLevelWindow,
                            private juce::Timer,
                            private AsyncProgressWorker::Listener,
                            private juce::ComponentDragger
{
public:
    using Callback = std::function<void (AsyncProgressWorker::Ptr)>;

    /** The completion callback of a job class: it receives the finished job as that class. */
    template <typename Job>
    struct TypedCallback
    {
        using Type = std::function<void (juce::ReferenceCountedObjectPtr<Job>)>;
    };

    ~AsyncProgressDialog() override;

    /** Opens the dialog for a job that has not been started yet, centred and modal with keyboard
        focus, deleted when dismissed. The caller starts the job afterwards. Returns null where no
        display exists. */
    static juce::Component::SafePointer<AsyncProgressDialog> launch (AsyncProgressWorker::Ptr worker,
                                                                     const juce::String& message,
                                                                     Callback onFinished);

    /** Launches the dialog for a job, starts the job and gives up the caller's reference. The
        completion callback receives the finished job as its own class. */
    template <typename Job>
    static juce::Component::SafePointer<AsyncProgressDialog> launchJob (juce::ReferenceCountedObjectPtr<Job> job,
                                                                        const juce::String& message,
                                                                        typename TypedCallback<Job>::Type onFinished)
    {
        static_assert (std::is_base_of_v<AsyncProgressWorker, Job>, "a job derives from AsyncProgressWorker");
        jassert (job != nullptr);

        Callback wrapper;

        if (onFinished)
            wrapper = [typedCallback = std::move (onFinished)] (AsyncProgressWorker::Ptr finished)
            {
                const juce::ReferenceCountedObjectPtr<Job> typed (dynamic_cast<Job*> (finished.get()));
                typedCallback (typed);
            };

        auto dialog = launch (job, message, std::move (wrapper));
        job->start();
        return dialog;
    }

    /** Asks every job shown by a progress dialog to stop, waits for each to end and closes its dialog,
        whose completion callback runs before this returns; repeated for jobs that a callback starts.
        Used at shutdown before the objects that the callbacks touch are deleted. */
    static void cancelAndWaitForAll();

    /** What "Cancel" and Escape do: raise the job's exit flag. */
    void cancel();

    /** Raises the exit flag and waits for the job's thread to end. */
    void cancelAndWait();

    AsyncProgressWorker& getWorker() const noexcept { return *worker; }
    double getProgressValue() const noexcept { return progressValue; }
    juce::String getMessage() const { return messageLabel.getText(); }
    juce::String getStatusText() const { return statusLabel.getText(); }
    juce::TextButton& getCancelButton() noexcept { return cancelButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    int getDesktopWindowStyleFlags() const override;

private:
    AsyncProgressDialog (AsyncProgressWorker::Ptr worker, const juce::String& message, Callback onFinished);

    static bool canShowWindows();

    void timerCallback() override;
    void workerStarted (AsyncProgressWorker&) override;
    void statusTextChanged (const juce::String& text) override;
    void workerFinished (AsyncProgressWorker&) override;

    AsyncProgressWorker::Ptr worker;
    Callback onFinished;
    double progressValue = 0.0;   // before the bar, which reads it
    juce::Label messageLabel;
    juce::Label statusLabel;
    juce::ProgressBar progressBar { progressValue };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AsyncProgressDialog)
};
