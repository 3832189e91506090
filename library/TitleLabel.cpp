/*
 * Shows a centred bold label on a rounded patch darker than the window background. The constructor
 * calls lookAndFeelChanged, so font and colour are set before the first paint and rebuilt on each
 * look-and-feel change.
 */
#include "library/TitleLabel.h"

TitleLabel::TitleLabel()
{
    setJustificationType (juce::Justification::centred);
    setInterceptsMouseClicks (false, false);
    lookAndFeelChanged();
}

void TitleLabel::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();
    const auto faceName = lf.getTypefaceForFont (juce::Font())->getName();
    setFont (juce::Font (faceName, "Bold", juce::jlimit (0.1f, 10000.0f, juce::Font().getHeight())));
    // The text colour is moved a quarter of the way toward the window background.
    setColour (juce::Label::textColourId,
               lf.findColour (juce::Label::textColourId).interpolatedWith (findColour (juce::ResizableWindow::backgroundColourId), 0.25f));
    repaint();
}

void TitleLabel::paint (juce::Graphics& g)
{
    g.setColour (findColour (juce::ResizableWindow::backgroundColourId).darker (0.2f));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 3.0f);
    getLookAndFeel().drawLabel (g, *this);
}
