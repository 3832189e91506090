/*
 * Tests AsyncProgressDialog::launchJob, which shows a modal dialog while a ScriptedJob runs on its
 * own thread and then passes the finished job to a callback on the message thread. The helpers
 * build jobs that block on a WaitableEvent, so each test decides when the job may return, and
 * JobCompletion records the callback's calls. The tests cover closing before the callback, the
 * fixed layout and window style, dragging, cancellation by button or Escape (which only raises the
 * exit flag), failures, an empty callback, cancelAndWaitForAll at shutdown, and the bar's contrast
 * in each colour scheme. All but two tests need a display, and the Escape test also needs xdotool.
 */
#include "app/AppLookAndFeel.h"
#include "app/AsyncProgressDialog.h"
#include "support/JobTestSupport.h"
#include "support/ScriptedJob.h"
#include "support/WindowTestSupport.h"

#include <stdexcept>

using testing_support::JobCompletion;
using testing_support::ScriptedJob;

namespace
{
// Counts the desktop's top-level components that are AsyncProgressDialogs, so a test can check
// that no dialog window is left behind once its job has ended.
int countDialogsOnDesktop()
{
    int count = 0;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<AsyncProgressDialog*> (desktop.getComponent (i)) != nullptr ? 1 : 0;

    return count;
}

/** A job that reports half its progress and then waits until the test lets it finish. */
ScriptedJob::Ptr makeHeldJob (juce::WaitableEvent& mayFinish, juce::String resultText = {})
{
    // mayFinish is captured by reference, so the event must outlive the job's run; the 20 second
    // wait keeps a test that never signals from hanging. An empty resultText is what the worker
    // tests treat as success.
    return new ScriptedJob ([&mayFinish, resultText] (ScriptedJob& self)
    {
        self.setProgress (0.5);
        mayFinish.wait (20000);
        self.setProgress (1.0);
        return resultText;
    });
}

/** A job that waits for "Cancel", then until the test lets it return "canceled". */
ScriptedJob::Ptr makeCancellableJob (juce::WaitableEvent& mayReturn)
{
    // If waitForExitRequest times out, the job returns an empty result. Once the exit flag is
    // seen, it still waits for mayReturn before returning "canceled", so a test can check the
    // dialog stays while the job keeps running.
    return new ScriptedJob ([&mayReturn] (ScriptedJob& self)
    {
        if (! self.waitForExitRequest (20000))
            return juce::String();

        mayReturn.wait (20000);
        return juce::String ("canceled");
    });
}
} // namespace

TEST (AsyncProgressDialog, JobEndingAtOnceClosesTheDialogAndCallsBackOnce)
{
    WAVORIUM_REQUIRE_DISPLAY();

    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob& self) { self.setProgress (1.0); return juce::String(); }));
    // A raw pointer to compare identity with after the test's own reference has been dropped.
    auto* const expected = job.get();

    juce::Component::SafePointer<AsyncProgressDialog> dialog;
    int calls = 0;
    bool closedBeforeCallback = false, onMessageThread = false;
    ScriptedJob::Ptr received;

    dialog = AsyncProgressDialog::launchJob<ScriptedJob> (job, "Copying...", [&] (ScriptedJob::Ptr finished)
    {
        ++calls;
        received = finished;
        onMessageThread = juce::MessageManager::existsAndIsCurrentThread();
        // The SafePointer becomes null when the dialog is deleted, so either null or off the
        // desktop counts as closed.
        closedBeforeCallback = dialog == nullptr || ! dialog->isOnDesktop();
    });

    // Dropping the test's reference shows that something else keeps the job alive until the
    // callback has run.
    job = nullptr;
    ASSERT_NE (dialog, nullptr);
    EXPECT_TRUE (dialog->isCurrentlyModal());

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return calls > 0; }));
    // Further pumping would let a late timer tick show up as a second call.
    testing_support::pumpFor (250);   // past the timer's ticks

    EXPECT_EQ (calls, 1);
    EXPECT_EQ (dialog, nullptr);
    EXPECT_TRUE (closedBeforeCallback);
    EXPECT_TRUE (onMessageThread);
    ASSERT_EQ (received.get(), expected) << "the callback receives the job as its own class";
    EXPECT_TRUE (received->succeeded());
    EXPECT_EQ (received->processCalls.load(), 1);
    EXPECT_EQ (countDialogsOnDesktop(), 0);
}

TEST (AsyncProgressDialog, SlowJobShowsItsProgressInTheFixedLayout)
{
    WAVORIUM_REQUIRE_DISPLAY();

    juce::WaitableEvent mayFinish;
    JobCompletion<ScriptedJob> completion;
    auto dialog = AsyncProgressDialog::launchJob (makeHeldJob (mayFinish), "Writing...", completion.callback());
    ASSERT_NE (dialog, nullptr);

    // Waits up to 5000 ms for the dialog's timer to pick up the 0.5 the job set before blocking.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return dialog->getProgressValue() == 0.5; }, 5000))
        << "the timer copies the job's progress";

    EXPECT_EQ (dialog->getName(), "Work in progress...");
    EXPECT_EQ (dialog->getMessage(), "Writing...");
    EXPECT_TRUE (dialog->getStatusText().isEmpty());
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_EQ (dialog->getWidth(), 400);
    EXPECT_EQ (dialog->getHeight(), 124);
    EXPECT_EQ (dialog->getDesktopWindowStyleFlags(),
               juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasDropShadow)
        << "no close button, no taskbar entry";

    ASSERT_NE (dialog->getPeer(), nullptr);
    EXPECT_EQ (dialog->getPeer()->getStyleFlags() & juce::ComponentPeer::windowHasCloseButton, 0);

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // A tolerance of one pixel allows for rounding when the centres of the window and the display
    // differ by an odd amount.
    const auto offset = dialog->getScreenBounds().getCentre() - display->totalArea.getCentre();
    EXPECT_LE (std::abs (offset.x), 1);
    EXPECT_LE (std::abs (offset.y), 1);

    // Rows: message, status, bar at 16, 36, 56 (368 wide, 20 high), the button centred at (152, 84).
    juce::Array<juce::Rectangle<int>> bounds;

    for (auto* child : dialog->getChildren())
        bounds.add (child->getBounds());

    using R = juce::Rectangle<int>;
    // Worked layout: a 16 pixel margin gives a width of 400 - 2 × 16 = 368; the rows start at y =
    // 16, 36 and 56; the button sits 8 below the bar at y = 56 + 20 + 8 = 84, with x = (400 - 96)
    // / 2 = 152; the height is 84 + 24 + 16 = 124.
    EXPECT_EQ (bounds, juce::Array<R> (R (16, 16, 368, 20), R (16, 36, 368, 20), R (16, 56, 368, 20), R (152, 84, 96, 24)));
    EXPECT_EQ (dialog->getCancelButton().getButtonText(), "Cancel");

    // A press anywhere but on the button reaches the dialog, which drags itself.
    EXPECT_EQ (dialog->getComponentAt (200, 26), dialog.getComponent());
    EXPECT_EQ (dialog->getComponentAt (200, 46), dialog.getComponent());
    EXPECT_EQ (dialog->getComponentAt (200, 66), dialog.getComponent());
    EXPECT_EQ (dialog->getComponentAt (200, 96), &dialog->getCancelButton());

    // Press on the status label and drag: the whole window follows the pointer.
    auto* peer = dialog->getPeer();
    const auto before = dialog->getScreenPosition();
    const auto buttonDown = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    auto time = juce::Time::currentTimeMillis();

    // Each call moves the real pointer and then feeds the event to the peer, with the timestamp
    // advancing 10 ms per event and pressure 1 only while a button is down.
    auto pointerAt = [&] (juce::Point<int> screen, juce::ModifierKeys mods)
    {
        juce::Desktop::setMousePosition (screen);   // a window drag reads the real pointer
        peer->handleMouseEvent (mouse, peer->globalToLocal (screen.toFloat()), mods, mods.isAnyMouseButtonDown() ? 1.0f : 0.0f, 0.0f, time += 10);
    };

    // The centre of the status row, in screen coordinates.
    const auto start = before + juce::Point<int> (200, 46);
    // Hover, press, two moves, then release; the window should end up displaced by the last move,
    // (50, 30).
    pointerAt (start, {});
    pointerAt (start, buttonDown);
    pointerAt (start + juce::Point<int> (20, 10), buttonDown);
    pointerAt (start + juce::Point<int> (50, 30), buttonDown);
    pointerAt (start + juce::Point<int> (50, 30), {});
    // The window system may apply the move later, so the position is polled rather than read at
    // once.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return dialog->getScreenPosition() != before; }, 2000));
    EXPECT_EQ (dialog->getScreenPosition() - before, juce::Point<int> (50, 30));
    EXPECT_TRUE (dialog->isCurrentlyModal());

    // The job is still blocked on mayFinish, so no completion can have arrived yet.
    EXPECT_FALSE (completion.hasFinished());
    mayFinish.signal();

    auto finished = completion.wait();
    ASSERT_NE (finished, nullptr);
    EXPECT_TRUE (finished->succeeded());
    EXPECT_EQ (finished->getProgress(), 1.0);
    EXPECT_EQ (dialog, nullptr);
}

TEST (AsyncProgressDialog, CancelOnlyRaisesTheExitFlagAndTheDialogWaitsForTheJob)
{
    WAVORIUM_REQUIRE_DISPLAY();

    juce::WaitableEvent mayReturn;
    JobCompletion<ScriptedJob> completion;
    ScriptedJob::Ptr job = makeCancellableJob (mayReturn);
    auto dialog = AsyncProgressDialog::launchJob (job, "Processing...", completion.callback());
    ASSERT_NE (dialog, nullptr);

    // Repeated presses must be harmless; the job only sees the exit flag.
    for (int i = 0; i < 3; ++i)
        dialog->getCancelButton().triggerClick();

    ASSERT_TRUE (testing_support::pumpUntil ([&] { return job->threadShouldExit(); }, 5000));
    // Gives the dialog a chance to close too early before checking that it has not.
    testing_support::pumpFor (250);

    ASSERT_NE (dialog, nullptr) << "the dialog stays until the job returns";
    EXPECT_TRUE (dialog->isCurrentlyModal());
    EXPECT_FALSE (completion.hasFinished());

    mayReturn.signal();
    auto finished = completion.wait();
    ASSERT_NE (finished, nullptr);
    EXPECT_EQ (finished->getResult(), "canceled");
    // The exit flag stays raised after the job returns.
    EXPECT_TRUE (finished->threadShouldExit()) << "how a caller tells a cancellation from a failure";
    EXPECT_EQ (completion.getNumCalls(), 1);
    EXPECT_EQ (dialog, nullptr);
}

TEST (AsyncProgressDialog, EscapeKeyCancels)
{
    WAVORIUM_REQUIRE_DISPLAY();
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    juce::WaitableEvent mayReturn;
    JobCompletion<ScriptedJob> completion;
    ScriptedJob::Ptr job = makeCancellableJob (mayReturn);
    auto dialog = AsyncProgressDialog::launchJob (job, "Copying...", completion.callback());
    ASSERT_NE (dialog, nullptr);
    testing_support::pumpFor (100);

    // Sent to the dialog's own window, so other windows on the same server are not disturbed.
    const auto windowId = juce::String ((juce::uint64) (juce::pointer_sized_uint) dialog->getWindowHandle());
    const auto pressed = testing_support::runProgram ({ testing_support::findProgram ("xdotool"), "key", "--window", windowId, "Escape" });
    ASSERT_TRUE (pressed.started);
    EXPECT_EQ (pressed.exitCode, 0) << pressed.output;

    // Escape has the same effect as the button: the exit flag is raised and the dialog waits.
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return job->threadShouldExit(); }, 5000));
    ASSERT_NE (dialog, nullptr) << "Escape does not close the dialog";

    mayReturn.signal();
    auto finished = completion.wait();
    ASSERT_NE (finished, nullptr);
    EXPECT_EQ (finished->getResult(), "canceled");
}

TEST (AsyncProgressDialog, ThrowingJobReachesItsCallbackAsAFailure)
{
    // A job whose body throws, run through the runJob helper; the exception's message becomes the
    // failed result.
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob&) -> juce::String { throw std::runtime_error ("no space left"); }));
    auto finished = testing_support::runJob (job, "Writing...");

    ASSERT_NE (finished, nullptr);
    EXPECT_FALSE (finished->succeeded());
    EXPECT_EQ (finished->getResult(), "no space left");
}

TEST (AsyncProgressDialog, EmptyCallbackIsNotCalledAndTheDialogStillCloses)
{
    ScriptedJob::Ptr job (new ScriptedJob ([] (ScriptedJob&) { return juce::String ("failed to open"); }));
    // A copy of the shared destroyed flag, which can still be read after the job itself is freed.
    auto destroyed = job->destroyed;
    // A null callback: the dialog must still close and let go of the job.
    auto dialog = AsyncProgressDialog::launchJob<ScriptedJob> (job, "Writing...", nullptr);
    job = nullptr;

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return dialog == nullptr && countDialogsOnDesktop() == 0; }));
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return destroyed->load() != ScriptedJob::Destroyed::notYet; }));
    // The last reference to the job must go on the message thread.
    EXPECT_EQ (destroyed->load(), ScriptedJob::Destroyed::onMessageThread);
}

TEST (AsyncProgressDialog, CancelAndWaitForAllEndsEveryJobWithoutTheMessageLoop)
{
    WAVORIUM_REQUIRE_DISPLAY();

    AsyncProgressDialog::cancelAndWaitForAll();   // nothing running: nothing happens

    // The first job's callback starts a follow-up job, as an editor action chains its steps.
    juce::WaitableEvent released (true);   // manual reset: lets both jobs return at once
    released.signal();

    JobCompletion<ScriptedJob> followUp;
    juce::StringArray results;

    AsyncProgressDialog::launchJob (makeCancellableJob (released), "Copying...", [&] (ScriptedJob::Ptr finished)
    {
        results.add (finished->getResult());
        AsyncProgressDialog::launchJob (makeCancellableJob (released), "Processing...", followUp.callback());
    });

    // Lets the first dialog appear; the follow-up exists only after the first callback has run.
    testing_support::pumpFor (50);
    ASSERT_EQ (countDialogsOnDesktop(), 1);

    // As at shutdown: no message loop runs from here on.
    AsyncProgressDialog::cancelAndWaitForAll();

    // The first callback ran inside cancelAndWaitForAll, and the job it started was cancelled and
    // waited for as well.
    EXPECT_EQ (results, juce::StringArray ({ "canceled" }));
    ASSERT_TRUE (followUp.hasFinished()) << "a job started by a callback is cancelled too";
    EXPECT_EQ (followUp.getJob()->getResult(), "canceled");
    EXPECT_FALSE (followUp.getJob()->isThreadRunning());
    EXPECT_EQ (countDialogsOnDesktop(), 0);
    // No modal state is left behind once every dialog is gone.
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

    testing_support::pumpFor (50);   // late finished notices find no dialog
    EXPECT_EQ (results.size(), 1);
    EXPECT_EQ (followUp.getNumCalls(), 1);
}

namespace
{
/** The contrast ratio of two colours by their relative luminance (1 to 21). */
double contrast (juce::Colour a, juce::Colour b)
{
    // Relative luminance as in the WCAG contrast formula: each sRGB channel is linearised, then
    // weighted towards green.
    auto luminance = [] (juce::Colour c)
    {
        auto channel = [] (juce::uint8 v)
        {
            const auto x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow ((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
    };

    const auto la = luminance (a), lb = luminance (b);
    // The 0.05 added to both keeps the ratio finite for black; white against black gives 1.05 /
    // 0.05 = 21, and equal colours give 1.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}
} // namespace

TEST (AsyncProgressDialog, TheBarsTrackAndFillStandOutInEveryColourScheme)
{
    WAVORIUM_REQUIRE_DISPLAY();
    AppLookAndFeel lookAndFeel;
    // Installed for the whole desktop so the dialog draws with each scheme; reset to nullptr at
    // the end.
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);

    juce::WaitableEvent mayFinish;
    JobCompletion<ScriptedJob> completion;
    auto dialog = AsyncProgressDialog::launchJob (makeHeldJob (mayFinish), "Copying...", completion.callback());
    ASSERT_NE (dialog, nullptr);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return dialog->getProgressValue() == 0.5; }, 5000));
    testing_support::pumpFor (1000);   // the bar moves towards the value on a timer of its own

    // Each of the four schemes is applied in turn to the same dialog, and a fresh snapshot is
    // taken.
    for (int scheme = 0; scheme < 4; ++scheme)
    {
        lookAndFeel.setColourScheme (scheme);
        const auto image = dialog->createComponentSnapshot (dialog->getLocalBounds());

        // The bar's row (16, 56, 368 × 20) half filled; its percentage is drawn at its centre.
        const auto background = image.getPixelAt (8, 66);
        const auto fill = image.getPixelAt (16 + 368 / 4, 66);
        const auto track = image.getPixelAt (16 + 368 * 7 / 8, 66);

        // The track needs only to be visible against the dialog, while the fill must stand out
        // more clearly against both.
        EXPECT_GE (contrast (track, background), 1.5) << "scheme " << scheme << ": the track against the dialog";
        EXPECT_GE (contrast (fill, track), 3.0) << "scheme " << scheme << ": the fill against the track";
        EXPECT_GE (contrast (fill, background), 3.0) << "scheme " << scheme << ": the fill against the dialog";
    }

    mayFinish.signal();
    ASSERT_NE (completion.wait(), nullptr);
    juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
}
