/*
 * Draws the channel numbers beside the waveform. The outer pane only clips. followPlotPane gives
 * the content pane the canvas's y and height, parentSizeChanged keeps its width equal to the
 * frame's, and resized splits that height evenly among the labels, one per channel.
 */
#include "editor/WaveformChannelHeaderPane.h"

void WaveformChannelHeaderPane::ContentPane::ChannelLabel::paint (juce::Graphics& g)
{
    // The label's text colour is labelColour, so the plate is drawn far from the colour of the
    // number on it.
    g.setColour (findColour (juce::Label::textColourId).contrasting (0.75f));
    // jmax keeps the 1-pixel inset from giving a negative size on a tiny label.
    g.fillRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (0, getWidth() - 2), (float) juce::jmax (0, getHeight() - 2), 3.0f);
    getLookAndFeel().drawLabel (g, *this);
}

//==============================================================================
WaveformChannelHeaderPane::ContentPane::ContentPane()
{
    // This fills labelColour and labelFont before setChannelCount makes any label.
    lookAndFeelChanged();
}

WaveformChannelHeaderPane::ContentPane::~ContentPane() = default;

void WaveformChannelHeaderPane::ContentPane::lookAndFeelChanged()
{
    auto& lf = getLookAndFeel();
    // A colour halfway between the background and the text colour gives muted numbers.
    labelColour = lf.findColour (juce::ResizableWindow::backgroundColourId)
                      .interpolatedWith (lf.findColour (juce::Label::textColourId), 0.5f);
    labelFont = juce::Font().withHeight (juce::Font().getHeight() * 0.75f);

    for (auto* label : labels)
    {
        label->setColour (juce::Label::textColourId, labelColour);
        label->setFont (labelFont);
    }

    repaint();
}

void WaveformChannelHeaderPane::ContentPane::setChannelCount (int n)
{
    n = juce::jmax (0, n);

    // Only trailing labels are removed, so the surviving ones keep their numbers.
    if (labels.size() > n)
        labels.removeRange (n, labels.size() - n);

    while (labels.size() < n)
    {
        auto* label = labels.add (new ChannelLabel());
        // The count after add numbers the labels from 1: the third label reads "3".
        label->setText (juce::String (labels.size()), juce::dontSendNotification);
        label->setJustificationType (juce::Justification::centredRight);
        label->setColour (juce::Label::textColourId, labelColour);
        label->setFont (labelFont);
        addAndMakeVisible (label);
    }

    resized();
}

void WaveformChannelHeaderPane::ContentPane::resized()
{
    const auto n = labels.size();

    if (n < 1)
        return;

    // The division is in whole pixels: 100 pixels for 3 labels gives 33 each and leaves 1 pixel
    // unused at the bottom.
    const auto h = getHeight() / n;

    // Each label stops 4 pixels short of the right edge.
    for (int i = 0; i < n; ++i)
        labels[i]->setBounds (0, i * h, getWidth() - 4, h);
}

void WaveformChannelHeaderPane::ContentPane::parentSizeChanged()
{
    // Only the width follows the parent; y and height stay as followPlotPane set them.
    setBounds (getX(), getY(), getParentWidth(), getHeight());
}

//==============================================================================
WaveformChannelHeaderPane::WaveformChannelHeaderPane()
{
    addAndMakeVisible (content);
}

WaveformChannelHeaderPane::~WaveformChannelHeaderPane() = default;

void WaveformChannelHeaderPane::followPlotPane (const juce::Component& plotPane)
{
    content.setBounds (0, plotPane.getY(), getWidth(), plotPane.getHeight());
    repaint();
}
