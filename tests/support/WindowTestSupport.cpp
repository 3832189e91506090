// Before the X headers, whose None the test framework's own None would meet.
#include <gtest/gtest.h>

// The framework's window system class, and with it the display, is declared only with the X headers.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/WindowTestSupport.h"
#include "support/TestSupport.h"
#include "app/QueuedXEventDispatcher.h"

namespace testing_support
{
void handleXEventsSentSoFar()
{
    auto* windowSystem = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = windowSystem != nullptr ? windowSystem->getDisplay() : nullptr;

    if (display == nullptr)
        return;

    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }

    // The reply to the sync came after every event the server sent before it: all are queued now.
    QueuedXEventDispatcher::dispatchQueuedEvents();
}
} // namespace testing_support

bool testing_support::showInFront (juce::Component& window, juce::Rectangle<int> bounds)
{
    window.setBounds (bounds);
    window.addToDesktop (0);
    window.setVisible (true);
    window.toFront (true);
    return pumpUntil ([] { return juce::Process::isForegroundProcess(); });
}
