#include "editor/ChannelMixerWindowImpl.h"

namespace
{
constexpr const char* stateKey = "MixerWindowState";
}

ChannelMixerWindowImpl::ChannelMixerWindowImpl (const juce::String& title, AppContext* ctx, ChannelMixerAudioSource* mixer)
    : ChannelMixerWindow (title, juce::Colour (0xffffffff), juce::DocumentWindow::allButtons, true),
      context (ctx),
      contentPane (std::make_unique<ChannelMixerContentPane> (*mixer)),
      commandKeys (*ctx->commandManager.getKeyMappings())
{
    jassert (context != nullptr && mixer != nullptr);

    setUsingNativeTitleBar (true);
    setResizable (true, true);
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
