// The framework's window system class, and with it the display, is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/QueuedXEventDispatcher.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
struct CountingComponent : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgrey);
    }

    int paints = 0;
};

/** Puts the window on the screen and waits until its first paint and what followed it are done. */
bool showAndSettle (CountingComponent& window)
{
    window.setBounds (50, 50, 200, 120);
    window.setOpaque (true);
    window.addToDesktop (0);
    window.setVisible (true);

    if (! testing_support::pumpUntil ([&] { return window.paints > 0; }))
        return false;

    testing_support::pumpFor (200);
    return true;
}

int queuedEvents (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}

/** An expose of the whole window, as the server sends when a menu over it closes; a call that waits
    for the server's reply reads it into Xlib's queue, and the connection has nothing more to read. */
void sendExposeReadIntoTheQueue (juce::Component& window, ::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    const auto handle = (::Window) window.getPeer()->getNativeHandle();
    XEvent expose {};
    expose.xexpose.type = Expose;
    expose.xexpose.display = display;
    expose.xexpose.window = handle;
    expose.xexpose.width = window.getWidth();
    expose.xexpose.height = window.getHeight();
    x->xSendEvent (display, handle, False, ExposureMask, &expose);
    x->xSync (display, False);
}
} // namespace

TEST (QueuedXEventDispatcher, HandsTheFrameworkAnExposeThatXlibReadAhead)
{
    WAVORIUM_REQUIRE_DISPLAY();

    CountingComponent window;
    ASSERT_TRUE (showAndSettle (window));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    // What the start left queued is taken first.
    for (int i = 0; i < 100 && QueuedXEventDispatcher::dispatchQueuedEvents(); ++i)
        testing_support::pumpFor (10);

    ASSERT_EQ (queuedEvents (display), 0);

    // An expose, as the server sends when a menu over the window closes; a call that waits for the
    // server's reply reads it into Xlib's queue, where the message loop does not look.
    sendExposeReadIntoTheQueue (window, display);

    ASSERT_GT (queuedEvents (display), 0);
    const int paintsBefore = window.paints;

    EXPECT_TRUE (QueuedXEventDispatcher::dispatchQueuedEvents());
    EXPECT_EQ (queuedEvents (display), 0);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return window.paints > paintsBefore; })) << "the uncovered part is painted";
    EXPECT_FALSE (QueuedXEventDispatcher::dispatchQueuedEvents()) << "nothing is left";
}

TEST (QueuedXEventDispatcher, TheMessageLoopHandsOnAnExposeThatXlibReadAheadWithoutBeingAsked)
{
    WAVORIUM_REQUIRE_DISPLAY();

    CountingComponent window;
    ASSERT_TRUE (showAndSettle (window));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    const QueuedXEventDispatcher dispatcher;
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return queuedEvents (display) == 0; }));

    // The server's expose, read into Xlib's queue by a call that waits for a reply: the connection
    // has nothing more to read, and only the loop's look into the queue can find it.
    sendExposeReadIntoTheQueue (window, display);

    ASSERT_TRUE (QueuedXEventDispatcher::hasQueuedEvents());
    const int paintsBefore = window.paints;

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return window.paints > paintsBefore; })) << "the uncovered part is painted";
    EXPECT_EQ (queuedEvents (display), 0);
    EXPECT_FALSE (QueuedXEventDispatcher::hasQueuedEvents());
}

TEST (QueuedXEventDispatcher, TheLoopKeepsLookingIntoTheQueueUntilTheLastDispatcherIsGone)
{
    WAVORIUM_REQUIRE_DISPLAY();

    CountingComponent window;
    ASSERT_TRUE (showAndSettle (window));

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    {
        // Two at once (a second main window in a test): the first gone leaves the check in place.
        const QueuedXEventDispatcher first;
        auto second = std::make_unique<QueuedXEventDispatcher>();
        second.reset();
        testing_support::pumpFor (100);

        sendExposeReadIntoTheQueue (window, display);

        EXPECT_TRUE (testing_support::pumpUntil ([&] { return queuedEvents (display) == 0; }))
            << "the remaining dispatcher still has the loop look into the queue";
    }
}
