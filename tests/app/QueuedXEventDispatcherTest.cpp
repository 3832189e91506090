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

int queuedEvents (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
}
} // namespace

TEST (QueuedXEventDispatcher, HandsTheFrameworkAnExposeThatXlibReadAhead)
{
    WAVORIUM_REQUIRE_DISPLAY();

    CountingComponent window;
    window.setBounds (50, 50, 200, 120);
    window.setOpaque (true);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return window.paints > 0; }));
    testing_support::pumpFor (200);

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr);

    // What the start left queued is taken first.
    for (int i = 0; i < 100 && QueuedXEventDispatcher::dispatchQueuedEvents(); ++i)
        testing_support::pumpFor (10);

    ASSERT_EQ (queuedEvents (display), 0);

    // An expose, as the server sends when a menu over the window closes; a call that waits for the
    // server's reply reads it into Xlib's queue, where the message loop does not look.
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        auto* x = juce::X11Symbols::getInstance();
        const auto handle = (::Window) window.getPeer()->getNativeHandle();
        XEvent expose {};
        expose.xexpose.type = Expose;
        expose.xexpose.display = display;
        expose.xexpose.window = handle;
        expose.xexpose.width = 200;
        expose.xexpose.height = 120;
        x->xSendEvent (display, handle, False, ExposureMask, &expose);
        x->xSync (display, False);
    }

    ASSERT_GT (queuedEvents (display), 0);
    const int paintsBefore = window.paints;

    EXPECT_TRUE (QueuedXEventDispatcher::dispatchQueuedEvents());
    EXPECT_EQ (queuedEvents (display), 0);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return window.paints > paintsBefore; })) << "the uncovered part is painted";
    EXPECT_FALSE (QueuedXEventDispatcher::dispatchQueuedEvents()) << "nothing is left";
}
