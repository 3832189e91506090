#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Two components side by side with a 5-pixel draggable bar between them. The owner creates and
    owns both components and sets the layouts of items 0 (left) and 2 (right). */
class HorizontalSplitLayoutComponent : public juce::Component
{
public:
    HorizontalSplitLayoutComponent();
    ~HorizontalSplitLayoutComponent() override;

    void setLeftComponent (juce::Component* component);
    void setRightComponent (juce::Component* component);

    void resized() override;

    /** The bar between the two sides, item 1 of the layout. */
    class VertSplitBar : public juce::StretchableLayoutResizerBar
    {
    public:
        VertSplitBar (juce::StretchableLayoutManager* layoutToUse, int itemIndexToUse);
        void paint (juce::Graphics& g) override;
    };

    juce::StretchableLayoutManager layout;
    VertSplitBar splitBar { &layout, 1 };

protected:
    juce::Component* leftComponent = nullptr;
    juce::Component* rightComponent = nullptr;
    const int barWidth = 5;

private:

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HorizontalSplitLayoutComponent)
};
