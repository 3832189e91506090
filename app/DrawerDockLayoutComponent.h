#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A main component with a drawer docked on one of its sides (0 left, 1 right, 2 top, 3 bottom),
    behind a 14-pixel bar that resizes the drawer by dragging and opens or closes it with its arrow
    button or a double click. The owner creates and owns both components. */
class DrawerDockLayoutComponent : public juce::Component
{
public:
    DrawerDockLayoutComponent();
    ~DrawerDockLayoutComponent() override;

    void setMainComponent (juce::Component* component);
    void setDrawerComponent (juce::Component* component);

    void setDockSide (int side);
    int getDockSide() const noexcept { return dockSide; }

    /** Keeps the depth (bar included) within the bar size and the extent. While the dock is smaller
        the depth shrinks with it, so the bar stays on screen; it grows back to this one. */
    void setDrawerDepth (int depth);

    /** The depth in effect now (also while the drawer is closed). */
    int getDrawerDepth() const noexcept { return drawerDepth; }

    void setOpen (bool shouldBeOpen);
    bool isOpen() const noexcept { return open; }

    /** Width for sides 0 and 1, height for sides 2 and 3. */
    int getExtent() const noexcept;

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The bar between the drawer and the main component, with the arrow button. */
    class SplitBar : public juce::Component
    {
    public:
        SplitBar();
        ~SplitBar() override;

        juce::DrawableButton openButton { "open", juce::DrawableButton::ImageFitted };
        int dockSide = 0;
        bool isOpen = true;

        std::function<void (const juce::MouseEvent&)> onMouseDown;
        std::function<void (const juce::MouseEvent&)> onMouseDrag;
        std::function<void (const juce::MouseEvent&)> onMouseDoubleClick;
        std::function<void()> onButtonClicked;

        /** The SVG text of the arrow the button shows for the side and state. */
        static juce::String getArrowSvg (int dockSide, bool isOpen);

        /** The path data of the arrow shown now: which way the next toggle moves the bar. */
        juce::String getArrowPath() const;

        void mouseDown (const juce::MouseEvent& e) override;
        void mouseDrag (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void lookAndFeelChanged() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SplitBar)
    };

    SplitBar splitBar;

private:
    void clampDepth (int wanted);
    void fitDepthToExtent();
    void setOpenState (bool shouldBeOpen);
    void barPressed (const juce::MouseEvent& e);
    void barDragged (const juce::MouseEvent& e);
    void toggle();

    juce::Component* mainComponent = nullptr;
    juce::Component* drawerComponent = nullptr;
    int dockSide = 0;
    int drawerDepth = 14;
    int chosenDepth = 14;       // set by the owner or a drag; drawerDepth follows it within the extent
    const int barSize = 14;
    bool open = false;
    int dragStartDepth = 0;
    bool barDragging = false;   // the press has passed the drag threshold
    bool openedByDrag = false;  // the press opened a closed drawer

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawerDockLayoutComponent)
};
