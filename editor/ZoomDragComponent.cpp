/*
 * Turns a left-button drag on a magnifier icon into whole-step counts for its owner. mouseDown
 * clears the step counters and the axis lock. mouseDrag starts a drag once the pointer is 4 pixels
 * from the press point, turns the offset into steps and reports only the change since its last
 * report. mouseUp clears the state and fires onDragEnd. The icon is rebuilt and recoloured
 * whenever the look and feel or the enablement changes.
 */
#include "editor/ZoomDragComponent.h"

#include <cmath>
#include <cstring>

namespace
{
// A magnifier on a square of 8.4667 units; the faint frame fixes the icon's bounds.
const char* const magnifierSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="8.4667" height="8.4667" viewBox="0 0 8.4667 8.4667">
<rect x="0" y="0" width="8.4667" height="8.4667" fill="none" stroke="#000000" stroke-opacity="0.01" stroke-width="0.01"/>
<circle cx="3.8365" cy="3.5719" r="2.9104" fill="none" stroke="#000000" stroke-width="0.79375" stroke-linecap="round" stroke-linejoin="round"/>
<path d="M 6.6146,6.6146 L 7.9375,7.9375" fill="none" stroke="#000000" stroke-width="0.79375" stroke-linecap="round" stroke-linejoin="round"/>
</svg>)";

// Truncates towards zero, as integer division does.
int stepsFor (double offset, int pixelsPerStep)
{
    // The offset is rounded first, then divided as integers. For example, 25.6 pixels at 10 per
    // step gives 26 / 10 = 2, and -25.6 gives -2. A step size of zero or below is treated as 1.
    return juce::roundToInt (offset) / juce::jmax (1, pixelsPerStep);
}
} // namespace

ZoomDragComponent::ZoomDragComponent()
    : state (std::make_unique<DragState>())
{
    // Repaints on hover enter and exit so the highlight that paint draws appears and disappears.
    setRepaintsOnMouseActivity (true);
    buildIcon();
}

ZoomDragComponent::~ZoomDragComponent() = default;

void ZoomDragComponent::setHorizontalStepSize (int pixels) { state->pixelsPerHorizontalStep = pixels; }
void ZoomDragComponent::setVerticalStepSize (int pixels) { state->pixelsPerVerticalStep = pixels; }
// canDrag depends on this flag, so the highlight may change.
void ZoomDragComponent::setHorizontalDragEnabled (bool enabled) { state->horizontalEnabled = enabled; repaint(); }
void ZoomDragComponent::setVerticalDragEnabled (bool enabled) { state->verticalEnabled = enabled; repaint(); }
void ZoomDragComponent::setAxisLocking (bool locking) { state->axisLocking = locking; }

void ZoomDragComponent::buildIcon()
{
    // The icon is parsed again each time so that black strokes are present for replaceColour. A
    // recoloured icon would no longer contain black. A failed parse leaves icon null, and paint
    // then draws no icon.
    state->icon = juce::Drawable::createFromImageData (magnifierSvg, std::strlen (magnifierSvg));

    auto colour = findColour (juce::Label::textColourId);

    // A disabled component draws its icon at half alpha.
    if (! isEnabled())
        colour = colour.withAlpha (0.5f);

    if (state->icon != nullptr)
        state->icon->replaceColour (juce::Colours::black, colour);

    repaint();
}

bool ZoomDragComponent::canDrag() const
{
    return isEnabled() && (state->horizontalEnabled || state->verticalEnabled);
}

void ZoomDragComponent::lookAndFeelChanged() { buildIcon(); }
void ZoomDragComponent::enablementChanged() { buildIcon(); }

juce::MouseCursor ZoomDragComponent::getMouseCursor()
{
    // Without a possible drag, the parent decides the cursor.
    return canDrag() ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::ParentCursor;
}

void ZoomDragComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // The highlight shows only when a drag is possible, and the pointer hovers or a drag is under
    // way.
    if (canDrag() && (isMouseOver() || state->dragging))
    {
        g.setColour (findColour (juce::Label::textColourId).withAlpha (0.1f));
        // The corner radius is 20% of the width, so a 24-pixel-wide button gets 4.8.
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 0.2f * w);
    }

    if (state->icon != nullptr)
        state->icon->drawWithin (g, getLocalBounds().toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void ZoomDragComponent::mouseDown (const juce::MouseEvent& e)
{
    // Only a left press resets. The drag itself begins in mouseDrag, after the threshold.
    if (! e.mods.isLeftButtonDown())
        return;

    state->lastHorizontalStep = 0;
    state->lastVerticalStep = 0;
    state->axisLock = lockNone;
}

void ZoomDragComponent::mouseDrag (const juce::MouseEvent& e)
{
    const auto offset = e.position - e.mouseDownPosition;
    const auto dx = (double) offset.x;
    const auto dy = (double) offset.y;
    auto& s = *state;

    // The rounded distance must reach 4. For example, dx 3 and dy 2 give a distance of 3.6, which
    // rounds to 4, so the drag starts.
    if (e.mods.isLeftButtonDown() && ! s.dragging && juce::roundToInt (std::hypot (dx, dy)) >= 4)
    {
        s.dragging = true;
        // The step count at the threshold becomes the baseline, so the movement that started the
        // drag is never reported as steps.
        s.lastHorizontalStep = stepsFor (dx, s.pixelsPerHorizontalStep);
        // Screen y grows downwards, so the sign is flipped to make upward movement count as
        // positive steps.
        s.lastVerticalStep = -stepsFor (dy, s.pixelsPerVerticalStep);

        if (onDragStart)
            onDragStart();
    }

    if (! s.dragging)
        return;

    const auto sx = stepsFor (dx, s.pixelsPerHorizontalStep);
    const auto sy = -stepsFor (dy, s.pixelsPerVerticalStep);
    // Only the change since the last event is reported. At 10 pixels per step, moving dx from 19
    // to 31 changes the step from 1 to 3, and onHorizontalSteps receives 2.
    const auto deltaX = sx - s.lastHorizontalStep;
    const auto deltaY = sy - s.lastVerticalStep;
    // The baselines advance even when an axis is disabled or locked out, so that movement is
    // dropped rather than saved up.
    s.lastHorizontalStep = sx;
    s.lastVerticalStep = sy;

    // Horizontal is checked first. If both axes change in the same event while unlocked,
    // horizontal takes the lock and the vertical change is skipped.
    if (s.horizontalEnabled && deltaX != 0 && (s.axisLock == lockNone || s.axisLock == lockHorizontal))
    {
        if (s.axisLocking)
            s.axisLock = lockHorizontal;

        if (onHorizontalSteps)
            onHorizontalSteps (deltaX);
    }

    if (s.verticalEnabled && deltaY != 0 && (s.axisLock == lockNone || s.axisLock == lockVertical))
    {
        if (s.axisLocking)
            s.axisLock = lockVertical;

        if (onVerticalSteps)
            onVerticalSteps (deltaY);
    }
}

void ZoomDragComponent::mouseUp (const juce::MouseEvent&)
{
    auto& s = *state;

    // A press released before the threshold fires no onDragEnd.
    if (! s.dragging)
        return;

    s.lastHorizontalStep = 0;
    s.lastVerticalStep = 0;
    s.axisLock = lockNone;
    s.dragging = false;

    if (onDragEnd)
        onDragEnd();
}
