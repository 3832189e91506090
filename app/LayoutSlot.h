#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Puts a component into one of a layout's slots: the one there before leaves the layout, the new one
    joins it visible (null empties the slot). The layout does not own either; it lays itself out again. */
inline void replaceLayoutSlot (juce::Component& layout, juce::Component*& slot, juce::Component* component)
{
    if (slot != nullptr)
        layout.removeChildComponent (slot);

    slot = component;

    if (slot != nullptr)
        layout.addAndMakeVisible (slot);

    layout.resized();
}
