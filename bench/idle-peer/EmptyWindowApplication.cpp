// The idle-cost benchmark's peer: an empty framework window built with the program's flags and
// framework library, with what the program's application object has besides (a tooltip window).

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class EmptyWindow : public juce::DocumentWindow
{
public:
    EmptyWindow() : juce::DocumentWindow ("Wavorium idle peer", juce::Colours::white, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setResizable (true, true);
        setBounds (0, 0, 1280, 960);   // the program's window in the benchmark
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::quit(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyWindow)
};

class EmptyWindowApplication : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Wavorium idle peer"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override
    {
        tooltipWindow.setOpaque (false);
        window = std::make_unique<EmptyWindow>();
    }

    void shutdown() override { window.reset(); }

private:
    juce::TooltipWindow tooltipWindow;
    std::unique_ptr<EmptyWindow> window;
};
} // namespace

START_JUCE_APPLICATION (EmptyWindowApplication)
