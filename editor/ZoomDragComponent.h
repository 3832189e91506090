#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A small magnifier button that zooms when dragged: it reports whole steps of a fixed number of
    pixels away from the press point, positive to the right and upwards, and its owner decides what
    a step means. With axis locking, the first axis to report a step is the only one until release. */
class ZoomDragComponent : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    ZoomDragComponent();
    ~ZoomDragComponent() override;

    void setHorizontalStepSize (int pixels);
    void setVerticalStepSize (int pixels);
    void setHorizontalDragEnabled (bool enabled);
    void setVerticalDragEnabled (bool enabled);
    void setAxisLocking (bool locking);

    std::function<void()> onDragStart;
    std::function<void()> onDragEnd;
    std::function<void (int steps)> onHorizontalSteps;
    std::function<void (int steps)> onVerticalSteps;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void lookAndFeelChanged() override;
    void enablementChanged() override;
    juce::MouseCursor getMouseCursor() override;
    void paint (juce::Graphics&) override;
    void resized() override {}

    bool isDragging() const noexcept { return state->dragging; }
    /** Enabled with at least one axis: the dragging hand and the hover highlight show. */
    bool canDrag() const;

private:
    enum AxisLock
    {
        lockNone = 0,
        lockHorizontal = 1,
        lockVertical = 2
    };

    struct DragState
    {
        std::unique_ptr<juce::Drawable> icon;
        int lastHorizontalStep = 0;
        int lastVerticalStep = 0;
        int pixelsPerHorizontalStep = 1;
        int pixelsPerVerticalStep = 1;
        int axisLock = lockNone;
        bool axisLocking = true;
        bool horizontalEnabled = true;
        bool verticalEnabled = true;
        bool dragging = false;
    };

    void buildIcon();

    std::unique_ptr<DragState> state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomDragComponent)
};
