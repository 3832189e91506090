#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application's tooltip window.

    A table row works out its cell's tip by asking the X server where the pointer is, and the
    tooltip window asks a row for its tip eight times a second while the pointer rests on it: a
    round trip to the server each time, with nobody using the program. This window answers a table
    row's tip from where the last mouse event left the pointer, which is also what decided the row
    under it. */
class AppTooltipWindow : public juce::TooltipWindow
{
public:
    explicit AppTooltipWindow (int delayMs);

    ~AppTooltipWindow() override;

    juce::String getTipFor (juce::Component&) override;

private:
    /** Where the last mouse event over any of the program's windows left the pointer. */
    struct PointerTracker : public juce::MouseListener
    {
        void mouseEnter (const juce::MouseEvent& e) override { position = e.getScreenPosition(); }
        void mouseMove (const juce::MouseEvent& e) override  { position = e.getScreenPosition(); }
        void mouseDown (const juce::MouseEvent& e) override  { position = e.getScreenPosition(); }
        void mouseDrag (const juce::MouseEvent& e) override  { position = e.getScreenPosition(); }
        void mouseUp (const juce::MouseEvent& e) override    { position = e.getScreenPosition(); }
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&) override { position = e.getScreenPosition(); }

        juce::Point<int> position;
    };

    PointerTracker pointer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppTooltipWindow)
};
