/*
 * Lays out a left component, a draggable bar and a right component as items 0, 1 and 2 of one
 * StretchableLayoutManager across the full width. The bar's item is fixed at barWidth pixels; the
 * owner sizes the other two items. Setting a side swaps that child and lays everything out again.
 */
#include "app/HorizontalSplitLayoutComponent.h"

#include "app/LayoutSlot.h"
#include "app/SplitBarShades.h"

HorizontalSplitLayoutComponent::VertSplitBar::VertSplitBar (juce::StretchableLayoutManager* layoutToUse, int itemIndexToUse)
    : juce::StretchableLayoutResizerBar (layoutToUse, itemIndexToUse, true)
{
}

void HorizontalSplitLayoutComponent::VertSplitBar::paint (juce::Graphics& g)
{
    const auto c = findColour (juce::ListBox::backgroundColourId);
    const SplitBarShades shades (c);
    const int w = getWidth();
    const int h = getHeight();

    g.fillAll (c);

    auto line = [&] (int x, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillRect (x, 0, 1, h);
    };

    // Two-pixel bevels at each edge, dark then light, over the plain background, before the look
    // and feel draws its own bar on top.
    line (0, shades.dark);
    line (1, shades.light);
    line (w - 2, shades.dark);
    line (w - 1, shades.light);

    getLookAndFeel().drawStretchableLayoutResizerBar (g, w, h, true, isMouseOver(), isMouseButtonDown());
}

HorizontalSplitLayoutComponent::HorizontalSplitLayoutComponent()
{
    layout.setItemLayout (1, barWidth, barWidth, barWidth);
    addAndMakeVisible (splitBar);
}

HorizontalSplitLayoutComponent::~HorizontalSplitLayoutComponent() = default;

void HorizontalSplitLayoutComponent::setLeftComponent (juce::Component* component)
{
    replaceLayoutSlot (*this, leftComponent, component);
}

void HorizontalSplitLayoutComponent::setRightComponent (juce::Component* component)
{
    replaceLayoutSlot (*this, rightComponent, component);
}

void HorizontalSplitLayoutComponent::resized()
{
    juce::Component* components[] = { leftComponent, &splitBar, rightComponent };
    // false lays the three out in a row, not a column, and true gives each the full height.
    layout.layOutComponents (components, 3, 0, 0, getWidth(), getHeight(), false, true);
}
