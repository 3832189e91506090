#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>
#include <functional>

namespace testing_support
{
/** True when the two images have the same size and the same pixels. */
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Makes a look and feel the desktop's default for the scope, as start-up does. The framework keeps the
    typefaces the default look and feel gave in a cache: it is emptied on both sides, so what is drawn
    comes from this one. */
class ScopedDefaultLookAndFeel
{
public:
    explicit ScopedDefaultLookAndFeel (juce::LookAndFeel& lf) { install (&lf); }
    ~ScopedDefaultLookAndFeel() { install (nullptr); }

private:
    static void install (juce::LookAndFeel* lf)
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (lf);
        juce::Typeface::clearTypefaceCache();
    }

    JUCE_DECLARE_NON_COPYABLE (ScopedDefaultLookAndFeel)
};

/** The first component of type T at or below the root (depth first) that satisfies the condition. */
template <typename T>
T* findComponent (juce::Component& root, const std::function<bool (T&)>& condition = {})
{
    if (auto* match = dynamic_cast<T*> (&root))
        if (! condition || condition (*match))
            return match;

    for (auto* child : root.getChildren())
        if (auto* found = findComponent<T> (*child, condition))
            return found;

    return nullptr;
}

/** The first component of type T on the desktop (in any window) that satisfies the condition. */
template <typename T>
T* findOnDesktop (const std::function<bool (T&)>& condition = {})
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* window = desktop.getComponent (i))
            if (auto* found = findComponent<T> (*window, condition))
                return found;

    return nullptr;
}

/** How many top-level windows of type T are on the desktop. */
template <typename T>
int countOnDesktop()
{
    auto& desktop = juce::Desktop::getInstance();
    int count = 0;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        count += dynamic_cast<T*> (desktop.getComponent (i)) != nullptr ? 1 : 0;

    return count;
}

/** Sends a left press or release at a point of the component (its own coordinates) through its
    window's peer, as the window system does: global mouse listeners hear it too. */
inline void sendMouse (juce::Component& component, juce::Point<int> local, bool down)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is on no window";
        return;
    }

    const auto inPeer = peer->getComponent().getLocalPoint (&component, local).toFloat();
    const auto mods = down ? juce::ModifierKeys::leftButtonModifier : juce::ModifierKeys::noModifiers;
    // Far apart in time, so two clicks are never taken for a double click.
    static juce::int64 time = juce::Time::currentTimeMillis();
    time += 1000;
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, inPeer, mods,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
}

/** Turns the wheel over a point of the component (its own coordinates) through its window's peer,
    as the window system does: the component under the point and every mouse listener hear it. */
inline void sendWheel (juce::Component& component, juce::Point<int> local, float deltaY)
{
    auto* peer = component.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the component is on no window";
        return;
    }

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = deltaY;
    const auto inPeer = peer->getComponent().getLocalPoint (&component, local).toFloat();
    peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, inPeer, juce::Time::currentTimeMillis(), wheel);
}

/** A press and a release at the component's centre through its window's peer. */
inline void clickThroughPeer (juce::Component& component)
{
    const auto centre = component.getLocalBounds().getCentre();
    sendMouse (component, centre, true);
    sendMouse (component, centre, false);
}

/** Sends a key press through the peer of the window that holds the component. */
inline bool pressKeyThroughPeer (juce::Component& component, const juce::KeyPress& key)
{
    auto* peer = component.getPeer();
    return peer != nullptr && peer->handleKeyPress (key);
}
} // namespace testing_support
