/*
 * Declares the concrete mixer window. It owns its content pane and passes key presses to a
 * CommandKeyListener built over the app's key mappings. It deletes itself from closeWindow(),
 * which the close button calls.
 */
#pragma once

#include "app/AppContext.h"
#include "app/CommandKeyListener.h"
#include "editor/ChannelMixerAudioSource.h"
#include "editor/ChannelMixerContentPane.h"
#include "editor/ChannelMixerWindow.h"

#include <memory>

/** Builds and shows itself; restores and saves its place as "MixerWindowState". */
class ChannelMixerWindowImpl : public ChannelMixerWindow
{
public:
    ChannelMixerWindowImpl (const juce::String& title, AppContext* context, ChannelMixerAudioSource* mixer);
    ~ChannelMixerWindowImpl() override;

    void closeWindow() override;
    void closeButtonPressed() override;

    ChannelMixerContentPane* getContentPane() const noexcept { return contentPane.get(); }

private:
    AppContext* context;
    /* Owned here but set as non-owned content, so the destructor clears the content before
       resetting this pointer. */
    std::unique_ptr<ChannelMixerContentPane> contentPane;
    CommandKeyListener commandKeys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelMixerWindowImpl)
};
