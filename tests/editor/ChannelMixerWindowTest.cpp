/*
 * Tests the mixer's content pane, strips and window against a ChannelMixerAudioSourceImpl that has
 * no source, where setSource only sets the channel count. The pane adds or drops strips on the
 * message thread, and a strip's mute and solo display follows its channel only when the channel's
 * change message arrives. So most tests act on the mixer or on a control, then pump the message
 * loop with deliver or pumpUntil before checking the strips. The last test needs a display; it
 * checks that the window stores its bounds in the settings when closed and restores them, or
 * centres itself, when reopened.
 */
#include "app/AppContext.h"
#include "editor/ChannelMixerAudioSourceImpl.h"
#include "editor/ChannelMixerContentPane.h"
#include "editor/ChannelMixerWindowImpl.h"
#include "support/TestSupport.h"
#include "support/WindowTestSupport.h"

#include <cmath>

using testing_support::pumpUntil;

namespace
{
// Gathers the label text of each strip in order, so one comparison checks both the strip count and
// the numbering shown.
juce::StringArray stripLabels (ChannelMixerContentPane& pane)
{
    juce::StringArray labels;

    for (int i = 0; i < pane.getNumStrips(); ++i)
        labels.add (pane.getStrip (i)->getLabel().getText());

    return labels;
}

/** Delivers the pending change messages. */
void deliver()
{
    // Pumps the message loop for a fixed 30 ms instead of waiting for a condition; the checks
    // after it assume the queued change messages have arrived by then.
    testing_support::pumpFor (30);
}
} // namespace

TEST (ChannelMixerWindow, StripsFollowTheMixersChannelCount)
{
    ChannelMixerAudioSourceImpl mixer;
    // With one channel, the pane starts at its default size of 800 by 320.
    mixer.setSource (nullptr, 1);
    ChannelMixerContentPane pane (mixer);

    EXPECT_EQ (pane.getWidth(), 800);
    EXPECT_EQ (pane.getHeight(), 320);
    EXPECT_EQ (stripLabels (pane), juce::StringArray { "1" });
    EXPECT_EQ (pane.getMasterStrip().getLabel().getText(), "master");
    EXPECT_TRUE (pane.getMasterStrip().isMaster());

    auto* first = pane.getStrip (0);
    auto* firstChannel = first->getChannel();

    // The new count is not seen at once, so pumpUntil waits for it. The first strip object and its
    // channel pointer must survive the change.
    mixer.setSource (nullptr, 6);
    ASSERT_TRUE (pumpUntil ([&] { return pane.getNumStrips() == 6; }));
    EXPECT_EQ (stripLabels (pane), juce::StringArray ({ "1", "2", "3", "4", "5", "6" }));
    EXPECT_EQ (pane.getStrip (0), first) << "existing strips stay";
    EXPECT_EQ (first->getChannel(), firstChannel);

    // Strips are 48 wide and laid side by side from x 0, so strip 5 starts at 48 × 5 = 240. Their
    // height loses the scroll bar's thickness t. The master strip sits outside the viewport at 800
    // − 48 = 752 with the same height, and the viewport fills the 752 pixels to its left.
    const auto t = pane.getViewport().getScrollBarThickness();

    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (pane.getStrip (i)->getBounds(), juce::Rectangle<int> (48 * i, 0, 48, 320 - t));

    EXPECT_EQ (pane.getMasterStrip().getBounds(), juce::Rectangle<int> (752, 0, 48, 320 - t));
    EXPECT_EQ (pane.getViewport().getBounds(), juce::Rectangle<int> (0, 0, 752, 320));
    EXPECT_TRUE (pane.getViewport().getHorizontalScrollBar().isVisible()) << "never auto-hidden";

    // All six fit: the idle scroll bar's thumb is grey.
    auto thumb = pane.getViewport().getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId);
    // Six strips need 6 × 48 = 288 of the viewport's 752 pixels, so nothing scrolls and the thumb
    // is drawn with zero saturation.
    EXPECT_EQ (thumb.getSaturation(), 0.0f);

    // Too narrow for six: the thumb takes the look and feel's colour again.
    pane.setSize (200, 320);
    thumb = pane.getViewport().getHorizontalScrollBar().findColour (juce::ScrollBar::thumbColourId);
    EXPECT_EQ (thumb, pane.getLookAndFeel().findColour (juce::ScrollBar::thumbColourId));

    // Shrinking to two channels drops the later strips but keeps the first strip object.
    mixer.setSource (nullptr, 2);
    ASSERT_TRUE (pumpUntil ([&] { return pane.getNumStrips() == 2; }));
    EXPECT_EQ (stripLabels (pane), juce::StringArray ({ "1", "2" }));
    EXPECT_EQ (pane.getStrip (0), first);

    // A stereo channel's default pan is hard left or right: a double click returns the knob there.
    EXPECT_EQ (pane.getStrip (0)->getPanKnob().getDoubleClickReturnValue(), -1.0);
    EXPECT_EQ (pane.getStrip (1)->getPanKnob().getDoubleClickReturnValue(), 1.0);
    // The right channel's knob starts at its default of 1, not only returns there.
    EXPECT_EQ (pane.getStrip (1)->getPanKnob().getValue(), 1.0);
}

TEST (ChannelMixerWindow, StripLayoutAtFortyEightByTwoHundredEightyEight)
{
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 2);

    ChannelMixerStripPane strip (mixer, 0);
    strip.setSize (48, 288);
    EXPECT_TRUE (strip.isOpaque());
    // At 48 by 288, the strip stacks from the top. The label is 20 high; mute and solo are 22
    // square at y 21 with one-pixel margins; the pan knob is 48 square at y 44; the gain slider
    // runs from y 92 to 268, leaving 20 pixels below.
    EXPECT_EQ (strip.getLabel().getBounds(), juce::Rectangle<int> (0, 0, 48, 20));
    EXPECT_EQ (strip.getMuteButton().getBounds(), juce::Rectangle<int> (1, 21, 22, 22));
    EXPECT_EQ (strip.getSoloButton().getBounds(), juce::Rectangle<int> (25, 21, 22, 22));
    EXPECT_EQ (strip.getPanKnob().getBounds(), juce::Rectangle<int> (0, 44, 48, 48));
    EXPECT_EQ (strip.getGainSlider().getBounds(), juce::Rectangle<int> (0, 92, 48, 176));
    EXPECT_FALSE (strip.getResetButton().isVisible());
    EXPECT_EQ (strip.getMuteButton().getName(), "mute");
    EXPECT_EQ (strip.getMuteButton().getButtonText(), "m");
    EXPECT_EQ (strip.getMuteButton().getTooltip(), "mute");
    EXPECT_EQ (strip.getSoloButton().getButtonText(), "s");
    EXPECT_EQ (strip.getSoloButton().getTooltip(), "solo");

    // Index −1 builds the master strip, which hides the pan knob and shows a reset button.
    ChannelMixerStripPane master (mixer, -1);
    master.setSize (48, 288);
    // The reset button is centred in the knob's band from 44 to 92: x = (48 − 36) / 2 = 6 and y =
    // 44 + (48 − 24) / 2 = 56.
    EXPECT_EQ (master.getResetButton().getBounds(), juce::Rectangle<int> (6, 56, 36, 24));
    EXPECT_TRUE (master.getResetButton().isVisible());
    EXPECT_FALSE (master.getPanKnob().isVisible());
    EXPECT_EQ (master.getResetButton().getButtonText(), "rst");
    EXPECT_EQ (master.getResetButton().getTooltip(), "reset");

    // Tiny sizes give no negative rectangle.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 30), juce::Point<int> (30, 60) })
    {
        // These sizes are below the strip's fixed heights, so each child's width and height must
        // stop at zero.
        strip.setSize (size.x, size.y);
        master.setSize (size.x, size.y);

        for (auto* c : { (juce::Component*) &strip.getMuteButton(), (juce::Component*) &strip.getSoloButton(),
                         (juce::Component*) &strip.getGainSlider(), (juce::Component*) &strip.getPanKnob() })
        {
            EXPECT_GE (c->getWidth(), 0);
            EXPECT_GE (c->getHeight(), 0);
        }
    }
}

TEST (ChannelMixerWindow, StripsFollowACountThatFellAndRoseBeforeTheChangeMessage)
{
    // Stereo, mono, stereo again between two messages, as arrowing through rows in "click to load" does.
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 2);
    ChannelMixerContentPane pane (mixer);
    deliver();
    ASSERT_EQ (pane.getNumStrips(), 2);

    // The count goes 2, 1, 2 before any message is delivered, so the pane sees the count it
    // already had. The loop below still requires each strip to point at the channel object the
    // mixer now holds.
    mixer.setSource (nullptr, 1);
    mixer.setSource (nullptr, 2);
    deliver();

    ASSERT_EQ (pane.getNumStrips(), 2);
    EXPECT_EQ (stripLabels (pane), juce::StringArray ({ "1", "2" }));

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (pane.getStrip (i)->getChannel(), mixer.getChannels()[i].get()) << "strip " << i + 1;

    // The second strip's buttons and fader reach the channel the audio reads.
    auto* second = pane.getStrip (1);
    // Calls what a click runs directly; the mixer's channel changes at once.
    second->getMuteButton().onClick();
    EXPECT_TRUE (mixer.getChannels()[1]->isMuted());
    second->getSoloButton().onClick();
    EXPECT_TRUE (mixer.getChannels()[1]->isSoloed());
    // −6 dB becomes linear gain 10^(−6/20) ≈ 0.501.
    second->getGainSlider().setValue (-6.0, juce::sendNotificationSync);
    EXPECT_NEAR (mixer.getChannels()[1]->getGain(), 0.501f, 0.001f);
    deliver();
    // After delivery, the second strip shows the mute set through it and still has the right
    // channel's pan default.
    EXPECT_TRUE (pane.getStrip (1)->getMuteButton().getToggleState());
    EXPECT_EQ (pane.getStrip (1)->getPanKnob().getDoubleClickReturnValue(), 1.0);
}

TEST (ChannelMixerWindow, MuteAndSoloChangeOnlyWithTheChannelsChangeMessage)
{
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 3);
    ChannelMixerContentPane pane (mixer);
    deliver();

    // What a click on "m" runs.
    auto& mute = pane.getStrip (1)->getMuteButton();
    // The channel is muted at once, but the button stays off until the channel's change message
    // arrives; the display follows the channel, not the click.
    mute.onClick();
    EXPECT_TRUE (mixer.getChannels()[1]->isMuted());
    EXPECT_FALSE (mute.getToggleState()) << "not before the change message";
    deliver();
    EXPECT_TRUE (mute.getToggleState());

    // Set from elsewhere (the channel itself): the strip follows.
    mixer.getChannels()[2]->setSoloed (true);
    EXPECT_FALSE (pane.getStrip (2)->getSoloButton().getToggleState());
    deliver();
    EXPECT_TRUE (pane.getStrip (2)->getSoloButton().getToggleState());

    // Clicking solo again asks for the opposite of what is shown.
    pane.getStrip (2)->getSoloButton().onClick();
    EXPECT_FALSE (mixer.getChannels()[2]->isSoloed());
    EXPECT_TRUE (pane.getStrip (2)->getSoloButton().getToggleState());
    deliver();
    EXPECT_FALSE (pane.getStrip (2)->getSoloButton().getToggleState());
}

TEST (ChannelMixerWindow, MasterMuteMutesEveryChannelAndResetKeepsTheMasterGain)
{
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 4);
    ChannelMixerContentPane pane (mixer);
    auto& master = pane.getMasterStrip();
    deliver();

    // triggerClick runs the click asynchronously, so pumpUntil waits until the last strip shows
    // mute; the master mute sets the mute of all four channels.
    master.getMuteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return pane.getStrip (3)->getMuteButton().getToggleState(); }));

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (mixer.getChannels()[i]->isMuted());
        EXPECT_TRUE (pane.getStrip (i)->getMuteButton().getToggleState());
    }

    EXPECT_TRUE (master.getMuteButton().getToggleState());
    EXPECT_EQ (pane.getStrip (0)->getMuteButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffffa500));
    EXPECT_EQ (pane.getStrip (0)->getSoloButton().findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xff00ff00));

    master.getMuteButton().triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! pane.getStrip (3)->getMuteButton().getToggleState(); }));
    EXPECT_FALSE (mixer.getChannels()[0]->isMuted());

    // Change everything, then "rst".
    master.getGainSlider().setValue (-6.0, juce::sendNotificationSync);
    // −6 dB on the master fader gives 10^(−6/20) = 10^−0.3 ≈ 0.501.
    EXPECT_NEAR (mixer.getMasterChannel()->getGain(), std::pow (10.0, -0.3), 1e-6);
    pane.getStrip (0)->getPanKnob().setValue (0.5, juce::sendNotificationSync);
    pane.getStrip (1)->getGainSlider().setValue (-20.0, juce::sendNotificationSync);
    mixer.getChannels()[2]->setSoloed (true);
    mixer.getChannels()[3]->setMuted (true);
    EXPECT_FLOAT_EQ (mixer.getChannels()[0]->getPan(), 0.5f);
    // −20 dB gives 10^(−20/20) = 0.1.
    EXPECT_NEAR (mixer.getChannels()[1]->getGain(), 0.1f, 1e-6);

    master.getResetButton().triggerClick();
    // Reset is also asynchronous. With four channels, channel 0's default pan is 0, so the wait
    // ends when the 0.5 set above is undone.
    ASSERT_TRUE (pumpUntil ([&] { return mixer.getChannels()[0]->getPan() == 0.0f; }));
    deliver();

    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        auto channel = mixer.getChannels()[i];
        EXPECT_FALSE (channel->isMuted());
        EXPECT_FALSE (channel->isSoloed());
        EXPECT_EQ (channel->getGain(), 1.0f);
        EXPECT_EQ (channel->getPan(), channel->getDefaultPan());
        // Unity gain shows as 0 dB on the fader, and each knob shows its channel's default pan
        // once the change messages are delivered.
        EXPECT_EQ (pane.getStrip (i)->getGainSlider().getValue(), 0.0);
        EXPECT_EQ (pane.getStrip (i)->getPanKnob().getValue(), channel->getDefaultPan());
    }

    EXPECT_NEAR (mixer.getMasterChannel()->getGain(), std::pow (10.0, -0.3), 1e-6) << "the master gain stays";
    EXPECT_NEAR (master.getGainSlider().getValue(), -6.0, 1e-4);
}

TEST (ChannelMixerWindow, GainAtTheBottomSilencesAndDoubleClickRestoresUnity)
{
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 1);
    ChannelMixerStripPane strip (mixer, 0);
    strip.setSize (48, 288);
    auto& slider = strip.getGainSlider();

    // The fader is in dB from −60 to 0. −30 dB gives 10^(−30/20) = 10^−1.5 ≈ 0.0316, but the
    // bottom gives exactly 0 rather than 10^−3, so that position silences.
    EXPECT_EQ (slider.getMinimum(), -60.0);
    EXPECT_EQ (slider.getMaximum(), 0.0);
    EXPECT_EQ (slider.getValue(), 0.0);

    slider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_NEAR (mixer.getChannels()[0]->getGain(), std::pow (10.0, -1.5), 1e-6);
    slider.setValue (-60.0, juce::sendNotificationSync);
    EXPECT_EQ (mixer.getChannels()[0]->getGain(), 0.0f);

    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 0.0);

    // A real double click on the fader.
    const auto centre = slider.getLocalBounds().getCentre().toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto time = juce::Time::getCurrentTime();
    // A mouse event with a click count of 2 at the fader's centre, passed to mouseDoubleClick,
    // takes the slider's double-click return path to 0 dB, so the channel's gain goes back to 1.
    const juce::MouseEvent doubleClick (source, centre, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f,
                                        0.0f, &slider, &slider, time, centre, time, 2, false);
    slider.mouseDoubleClick (doubleClick);
    EXPECT_EQ (slider.getValue(), 0.0);
    EXPECT_EQ (mixer.getChannels()[0]->getGain(), 1.0f);

    // A gain above unity, which no slider sets, shows at the top.
    mixer.getChannels()[0]->setGain (4.0f);
    deliver();
    EXPECT_EQ (slider.getValue(), 0.0);
}

TEST (ChannelMixerWindow, WindowRestoresItsStateAndSavesItWhenClosed)
{
    WAVORIUM_REQUIRE_DISPLAY();

    testing_support::TempFolder folder;
    // The settings file lives in the temporary folder, so the saved window state starts empty for
    // each run.
    AppContext context (folder["settings.xml"], AppContext::makeSettingsOptions(), 16);
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (nullptr, 2);

    // The SafePointer becomes null when the window deletes itself, which the checks after closing
    // rely on.
    juce::Component::SafePointer<ChannelMixerWindow> window (new ChannelMixerWindowImpl ("Mixer", &context, &mixer));
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Mixer");
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isResizable());
    EXPECT_EQ (window->getContentComponent()->getWidth(), 800);
    EXPECT_EQ (window->getContentComponent()->getHeight(), 320);

    auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    // With no saved state, the window's centre lies within one pixel of the centre of the primary
    // display's user area; the pixel allows for integer rounding.
    const auto offset = window->getBounds().getCentre() - display->userArea.getCentre();
    EXPECT_LE (std::abs (offset.x), 1) << "an empty state centres the window";
    EXPECT_LE (std::abs (offset.y), 1);

    window->setBounds (40, 60, 500, 300);
    const auto savedBounds = window->getBounds();
    // Closing stores the bounds under "MixerWindowState" and deletes the window.
    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr);

    const auto state = context.settings.getValue ("MixerWindowState");
    EXPECT_TRUE (state.isNotEmpty());

    // A new window reads that state back and takes exactly the saved bounds.
    window = new ChannelMixerWindowImpl ("Mixer", &context, &mixer);
    EXPECT_EQ (window->getBounds(), savedBounds);
    window->closeWindow();
    EXPECT_EQ (window, nullptr);

    // A value that cannot be read as a window state leaves the new window centred, as an empty
    // state does.
    context.settings.setValue ("MixerWindowState", "not a window state");
    window = new ChannelMixerWindowImpl ("Mixer", &context, &mixer);
    const auto centred = window->getBounds().getCentre() - display->userArea.getCentre();
    EXPECT_LE (std::abs (centred.x), 1) << "a state that cannot be restored centres the window";
    window->closeWindow();
}
