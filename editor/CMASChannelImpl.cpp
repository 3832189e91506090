/*
 * Implements one mixer channel whose pan and gain live in atomics here and whose mute and solo
 * flags live in the shared controller, addressed by index, with -1 standing for the master, which
 * acts on every channel. Both value changes and controller changes reach listeners as this
 * channel's change message.
 */
#include "editor/CMASChannelImpl.h"

#include "editor/ChannelMixerAudioSourceImpl.h"
#include "editor/MuteSoloController.h"

#include <cmath>
#include <limits>

CMASChannelImpl::CMASChannelImpl (ChannelMixerAudioSourceImpl& ownerToUse, MuteSoloController& controllerToUse, int indexToUse)
    : owner (&ownerToUse), controller (&controllerToUse), index (indexToUse)
{
    controller->addChangeListener (this);
}

CMASChannelImpl::~CMASChannelImpl()
{
    detach();
}

void CMASChannelImpl::detach()
{
    if (controller != nullptr)
        controller->removeChangeListener (this);

    // With both pointers null, the flag getters report false and the flag setters do nothing.
    controller = nullptr;
    owner = nullptr;
}

float CMASChannelImpl::getDefaultPan() const
{
    // Only a two-channel source gets spread defaults: index 0 goes to -1 (left) and index 1 to 1
    // (right); any other layout is centred.
    if (owner == nullptr || owner->getChannels().size() != 2)
        return 0.0f;

    return index == 1 ? 1.0f : -1.0f;
}

bool CMASChannelImpl::isMuted() const
{
    if (controller == nullptr)
        return false;

    return isMaster() ? controller->isAnyMuted() : controller->isMuted (index);
}

bool CMASChannelImpl::isSoloed() const
{
    if (controller == nullptr)
        return false;

    return isMaster() ? controller->isAnySoloed() : controller->isSoloed (index);
}

void CMASChannelImpl::setMuted (bool shouldBeMuted)
{
    if (controller == nullptr)
        return;

    if (isMaster())
        controller->setAllMuted (shouldBeMuted);
    else
        controller->setMuted (index, shouldBeMuted);
}

void CMASChannelImpl::setSoloed (bool shouldBeSoloed)
{
    if (controller == nullptr)
        return;

    if (isMaster())
        controller->setAllSoloed (shouldBeSoloed);
    else
        controller->setSoloed (index, shouldBeSoloed);
}

// Clamped upper bound first, then lower bound: a NaN fails the first comparison and becomes the upper bound.
void CMASChannelImpl::setPan (float newPan)
{
    auto v = newPan < 1.0f ? newPan : 1.0f;
    store (pan, std::max (v, -1.0f));
}

void CMASChannelImpl::setGain (float newGain)
{
    // Clamps in the same order as pan, so 12 becomes 10 and -3 becomes 0.
    auto v = newGain < 10.0f ? newGain : 10.0f;
    store (gain, std::max (v, 0.0f));
}

void CMASChannelImpl::store (std::atomic<float>& value, float clamped)
{
    // Changes below one step of a float around 1.0 are slider noise: neither stored nor notified.
    if (std::abs (clamped - value.load()) < std::numeric_limits<float>::epsilon())
        return;

    value = clamped;
    sendChangeMessage();
}

void CMASChannelImpl::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Forwards controller changes, so a listener on any channel also hears about flag changes made
    // through another channel.
    sendChangeMessage();
}
