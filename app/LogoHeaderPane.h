#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The product logo on a black or white ground that follows the colour scheme. Its owner calls
    lookAndFeelChanged once after construction, which loads the logo. */
class LogoHeaderPane : public juce::Component
{
public:
    /** Shows the product logo. */
    LogoHeaderPane();

    /** Shows another SVG document drawn in black. */
    LogoHeaderPane (const void* svgData, size_t svgSize);

    ~LogoHeaderPane() override;

    /** The logo's width when drawn 32 pixels high; 0 without a logo. */
    int getLogoWidth() const noexcept { return logoWidth; }

    /** Whether the scheme's window background is dark (the logo is then white on black). */
    bool isDarkScheme() const noexcept { return isDark; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics& g) override;

private:
    const void* svgData;
    size_t svgSize;
    std::unique_ptr<juce::Drawable> logo;
    int logoWidth = 0;
    bool isDark = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LogoHeaderPane)
};
