/*
 * Builds one mixer strip bound to a channel object: the mixer's channel at the given index, or the
 * master channel when the index is negative. Controls write straight to that channel. The strip
 * also listens to the channel and copies its mute, solo, gain and pan back into the controls
 * without notifications, so these updates do not write to the channel again. Gain is shown in
 * decibels from silenceDecibels to 0 and converted with the DecibelScale helpers. Icons are SVG
 * strings recoloured to the look and feel's button text colour on each look-and-feel change.
 */
#include "editor/ChannelMixerStripPane.h"

#include "app/IconDrawable.h"
#include "editor/DecibelScale.h"
#include "editor/EditorIcon.h"

namespace
{
// Each SVG string is built once on first use and kept, so lookAndFeelChanged() only recolours it.
const juce::String& muteSvg()
{
    static const auto svg = EditorIcon::makeSvg ("<path d=\"M1.5,6.4 V1.5 L3.97,4.6 L6.4,1.5 V6.4\"/>");
    return svg;
}

const juce::String& soloSvg()
{
    static const auto svg = EditorIcon::makeSvg (
        "<path d=\"M6,2.2 C5.6,1.5 4.8,1.3 3.97,1.3 C2.7,1.3 1.9,2 1.9,2.8 C1.9,4.9 6.1,3.2 6.1,5.2"
        " C6.1,6.1 5.2,6.6 3.97,6.6 C3,6.6 2.2,6.3 1.8,5.6\"/>");
    return svg;
}

const juce::String& resetSvg()
{
    static const auto svg = EditorIcon::makeSvg (
        "<path d=\"M0.5,6 V2 H1.5 C2.4,2 2.4,3.9 1.5,3.9 H0.5 M1.4,3.9 L2.3,6\"/>"
        "<path d=\"M4.8,2.5 C4.6,2.1 4.3,2 3.9,2 C3.3,2 2.95,2.3 2.95,2.8 C2.95,3.9 4.9,3.3 4.9,4.9"
        " C4.9,5.6 4.4,6 3.9,6 C3.4,6 3.05,5.8 2.9,5.4\"/>"
        "<path d=\"M5.4,2 H7.5 M6.45,2 V6\"/>");
    return svg;
}
} // namespace

ChannelMixerStripPane::ChannelMixerStripPane (ChannelMixerAudioSource& mixerToUse, int index)
    : mixer (mixerToUse),
      channel (index < 0 ? mixerToUse.getMasterChannel() : mixerToUse.getChannels()[index])
{
    jassert (channel != nullptr);
    setOpaque (true);

    label.setJustificationType (juce::Justification::centred);
    label.setMinimumHorizontalScale (0.5f);   // "master" fits a 48 px strip
    // Channels are labelled from 1, so index 0 shows "1".
    label.setText (index < 0 ? juce::String ("master") : juce::String (index + 1), juce::dontSendNotification);
    addAndMakeVisible (label);

    muteButton.setButtonText ("m");
    muteButton.setTooltip ("mute");
    muteButton.setToggleState (channel->isMuted(), juce::dontSendNotification);
    // Asks for the opposite of what the button currently shows; the shown state changes only
    // through updateFromChannel().
    muteButton.onClick = [this] { channel->setMuted (! muteButton.getToggleState()); };
    addAndMakeVisible (muteButton);

    soloButton.setButtonText ("s");
    soloButton.setTooltip ("solo");
    soloButton.setToggleState (channel->isSoloed(), juce::dontSendNotification);
    soloButton.onClick = [this] { channel->setSoloed (! soloButton.getToggleState()); };
    addAndMakeVisible (soloButton);

    gainSlider.setSliderStyle (juce::Slider::LinearVertical);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    gainSlider.setRange (silenceDecibels, 0.0);
    // Double-click returns the fader to the channel's default gain, converted to decibels like
    // every value the slider holds.
    gainSlider.setDoubleClickReturnValue (true, gainToDecibels (channel->getDefaultGain()));
    gainSlider.setValue (gainToDecibels (channel->getGain()), juce::dontSendNotification);
    gainSlider.onValueChange = [this] { channel->setGain (decibelsToGain (gainSlider.getValue())); };
    addAndMakeVisible (gainSlider);

    if (isMaster())
    {
        resetButton.setButtonText ("rst");
        resetButton.setTooltip ("reset");
        // false leaves the master's own settings alone and resets only the channels.
        resetButton.onClick = [this] { mixer.resetChannels (false); };
        addAndMakeVisible (resetButton);
    }
    else
    {
        panKnob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        panKnob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
        panKnob.setRange (-1.0, 1.0);
        panKnob.setDoubleClickReturnValue (true, channel->getDefaultPan());
        panKnob.setValue (channel->getPan(), juce::dontSendNotification);
        panKnob.onValueChange = [this] { channel->setPan ((float) panKnob.getValue()); };
        addAndMakeVisible (panKnob);
    }

    // Installs the icons before the first paint. Listening starts last, once every control that
    // updateFromChannel() touches exists.
    lookAndFeelChanged();
    channel->addChangeListener (this);
}

ChannelMixerStripPane::~ChannelMixerStripPane()
{
    // channel is a reference-counted pointer, so the object is still valid here even if the mixer
    // has dropped it.
    channel->removeChangeListener (this);
}

void ChannelMixerStripPane::mixerChanged()
{
    // A channel's default pan depends on how many channels the mixer has.
    if (! isMaster())
        panKnob.setDoubleClickReturnValue (true, channel->getDefaultPan());
}

void ChannelMixerStripPane::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateFromChannel();
}

void ChannelMixerStripPane::updateFromChannel()
{
    // dontSendNotification keeps these updates from firing onClick or onValueChange, which would
    // write back to the channel.
    muteButton.setToggleState (channel->isMuted(), juce::dontSendNotification);
    soloButton.setToggleState (channel->isSoloed(), juce::dontSendNotification);
    gainSlider.setValue (gainToDecibels (channel->getGain()), juce::dontSendNotification);

    if (! isMaster())
        panKnob.setValue (channel->getPan(), juce::dontSendNotification);
}

void ChannelMixerStripPane::lookAndFeelChanged()
{
    const auto colour = getLookAndFeel().findColour (juce::TextButton::textColourOffId);

    // The reset icon is set on every strip, including those where the button is never shown. An
    // icon that fails to build leaves that button's images as they were.
    for (auto [button, svg] : { std::pair { &muteButton, &muteSvg() }, std::pair { &soloButton, &soloSvg() },
                                std::pair { &resetButton, &resetSvg() } })
        if (auto image = createRecolouredIcon (*svg, colour))
            button->setImages (image.get());

    // The on colours are fixed rather than taken from the look and feel.
    muteButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffffa500));
    soloButton.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff00ff00));
    repaint();
}

void ChannelMixerStripPane::paint (juce::Graphics& g)
{
    auto background = getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId);

    // The master strip is drawn 10% towards black.
    if (isMaster())
        background = background.interpolatedWith (juce::Colours::black, 0.1f);

    g.fillAll (background);
    // A light 1 px line on the left edge and a dark one on the right separate neighbouring strips.
    g.setColour (juce::Colour (0x40ffffff));
    g.fillRect (0, 0, 1, getHeight());
    g.setColour (juce::Colour (0x40000000));
    g.fillRect (getWidth() - 1, 0, 1, getHeight());
}

void ChannelMixerStripPane::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    // From the top down come a label of up to 20 px, a mute/solo row of up to 24 px, a knob area
    // of up to 48 px, then the fader, with 20 px left empty at the bottom. For a 48x300 strip that
    // gives label 0-20, buttons 20-44, knob 44-92 and fader 92-280.
    const auto labelH = juce::jmin (h, 20);
    label.setBounds (0, 0, w, labelH);

    const auto rowH = juce::jmin (h - labelH, 24);
    // Mute takes up to the first 24 px and solo up to the next 24 px, each inset by 1 px, so at
    // width 48 both are 22 px wide.
    const auto bw = juce::jmin (w, 24);
    muteButton.setBounds (1, labelH + 1, juce::jmax (bw - 2, 0), juce::jmax (rowH - 2, 0));
    soloButton.setBounds (bw + 1, labelH + 1, juce::jmax (juce::jmin (w - bw, 24) - 2, 0), juce::jmax (rowH - 2, 0));

    const auto knobH = juce::jmin (h - labelH - rowH, 48);

    if (isMaster())
        resetButton.setBounds ((w - 36) / 2, labelH + rowH + (knobH - 24) / 2, 36, 24);
    else
        panKnob.setBounds (0, labelH + rowH, w, knobH);

    // jmax keeps the fader's height from going negative when the strip is shorter than its fixed
    // parts.
    gainSlider.setBounds (0, labelH + rowH + knobH, w, juce::jmax (h - labelH - rowH - knobH - 20, 0));
}
