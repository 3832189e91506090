/*
 * Keeps one ChannelMixerStripPane per mixer channel inside a holder component that a viewport
 * scrolls, with the master strip fixed at the right edge. The constructor and every change message
 * from the mixer run synchroniseStrips(). It trims, replaces or adds strips to match the mixer's
 * channel list, then lays everything out again through resized(). Strips have a fixed width, so
 * the holder grows with the channel count and the viewport scrolls it horizontally.
 */
#include "editor/ChannelMixerContentPane.h"

#include "editor/ScrollBarShade.h"

namespace
{
constexpr int stripWidth = 48;
}

ChannelMixerContentPane::ChannelMixerContentPane (ChannelMixerAudioSource& mixerToUse)
    : mixer (mixerToUse), masterStrip (mixerToUse, -1)
{
    addAndMakeVisible (masterStrip);
    // false because the holder is a member that the pane owns, so the viewport must not delete it.
    viewport.setViewedComponent (&holder, false);
    addAndMakeVisible (viewport);
    viewport.getHorizontalScrollBar().setAutoHide (false);

    synchroniseStrips();
    setSize (800, 320);
    mixer.addChangeListener (this);
}

ChannelMixerContentPane::~ChannelMixerContentPane()
{
    mixer.removeChangeListener (this);
    // Detaches the holder from the viewport before either member is destroyed.
    viewport.setViewedComponent (nullptr, false);
}

void ChannelMixerContentPane::changeListenerCallback (juce::ChangeBroadcaster*)
{
    synchroniseStrips();
}

void ChannelMixerContentPane::synchroniseStrips()
{
    const auto& channels = mixer.getChannels();
    const auto n = channels.size();

    // Surplus strips are dropped from the end, so every remaining strip keeps its own index.
    while (strips.size() > n)
        strips.removeLast();

    // A count that fell and rose again between two change messages leaves strips tied to channels
    // the mixer no longer has: those are made anew.
    for (int i = 0; i < strips.size(); ++i)
    {
        if (strips.getUnchecked (i)->getChannel() != channels.getObjectPointerUnchecked (i))
        {
            strips.set (i, new ChannelMixerStripPane (mixer, i));
            holder.addAndMakeVisible (strips.getUnchecked (i));
        }
        else
        {
            // The same channel object only needs its count-dependent state renewed.
            strips.getUnchecked (i)->mixerChanged();
        }
    }

    while (strips.size() < n)
        holder.addAndMakeVisible (strips.add (new ChannelMixerStripPane (mixer, strips.size())));

    resized();
}

void ChannelMixerContentPane::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void ChannelMixerContentPane::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto t = viewport.getScrollBarThickness();
    // The master strip takes 48 px, or the whole width when the pane is narrower. At width 30 it
    // fills 0..30 and the viewport gets width 0.
    const auto mw = juce::jmin (w, stripWidth);
    // The scroll bar never auto-hides, so its thickness is always reserved below the strips.
    const auto stripHeight = juce::jmax (h - t, 0);

    masterStrip.setBounds (w - mw, 0, mw, stripHeight);
    viewport.setBounds (0, 0, w - mw, h);
    // Ten channels make the holder 480 px wide; when that is wider than the viewport, it scrolls.
    holder.setSize (stripWidth * strips.size(), stripHeight);

    for (int i = 0; i < strips.size(); ++i)
        strips.getUnchecked (i)->setBounds (stripWidth * i, 0, stripWidth, stripHeight);

    updateScrollBarColour();
}

void ChannelMixerContentPane::lookAndFeelChanged()
{
    updateScrollBarColour();
}

void ChannelMixerContentPane::updateScrollBarColour()
{
    shadeScrollBarThumb (viewport.getHorizontalScrollBar(), getLookAndFeel().findColour (juce::ScrollBar::thumbColourId));
}
