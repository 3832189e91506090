#include "editor/ChannelMixerWindowImpl.h"

namespace
{
constexpr const char* stateKey = "MixerWindowState";
}

ChannelMixerWindowImpl::ChannelMixerWindowImpl (const juce::String& title, AppContext* ctx, ChannelMixerAudioSource* mixer)
    : ChannelMixerWindow (title, juce::Colour (0xffffffff), juce::DocumentWindow::allButtons, false),
      context (ctx),
      contentPane (std::make_unique<ChannelMixerContentPane> (*mixer)),
      commandKeys (*ctx->commandManager.getKeyMappings())
{
    jassert (context != nullptr && mixer != nullptr);

    setUsingNativeTitleBar (true);
    setResizable (true, true);
    // Made before the window is on the desktop: there, the title bar's change would recreate it and
    // show a blank one at once, which the next change takes away again (a flash that takes the focus).
    addToDesktop();
    setResizeLimits (96, 200, 1073741823, 1073741823);
    setContentNonOwned (contentPane.get(), true);

    const auto state = context->settings.getValue (stateKey);

    if (state.isEmpty() || ! restoreWindowStateFromString (state))
        centreWithSize (getWidth(), getHeight());

    addKeyListener (&commandKeys);
    setVisible (true);
}

ChannelMixerWindowImpl::~ChannelMixerWindowImpl()
{
    context->settings.setValue (stateKey, getWindowStateAsString());
    removeKeyListener (&commandKeys);
    clearContentComponent();
    contentPane.reset();
}

void ChannelMixerWindowImpl::closeWindow()
{
    delete this;
}

void ChannelMixerWindowImpl::closeButtonPressed()
{
    closeWindow();
}
