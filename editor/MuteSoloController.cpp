/*
 * Holds each channel's mute and solo flags, changed on the message thread. Every setter refreshes
 * the any-muted and any-soloed summaries before broadcasting, so listeners already see the new
 * summaries.
 */
#include "editor/MuteSoloController.h"

bool MuteSoloController::isMuted (int index) const noexcept
{
    return isValid (index) && flags[(size_t) index].has (mutedBit);
}

bool MuteSoloController::isSoloed (int index) const noexcept
{
    return isValid (index) && flags[(size_t) index].has (soloedBit);
}

void MuteSoloController::setMuted (int index, bool shouldBeMuted)
{
    // Out-of-range indices and unchanged values return without recomputing or broadcasting.
    if (! isValid (index) || flags[(size_t) index].has (mutedBit) == shouldBeMuted)
        return;

    flags[(size_t) index].set (mutedBit, shouldBeMuted);
    update();
    sendChangeMessage();
}

void MuteSoloController::setSoloed (int index, bool shouldBeSoloed)
{
    if (! isValid (index) || flags[(size_t) index].has (soloedBit) == shouldBeSoloed)
        return;

    flags[(size_t) index].set (soloedBit, shouldBeSoloed);
    update();
    sendChangeMessage();
}

void MuteSoloController::setAllMuted (bool shouldBeMuted)
{
    // Sets every pair, whether it changes or not.
    for (auto& pair : flags)
        pair.set (mutedBit, shouldBeMuted);

    update();
    sendChangeMessage();
}

void MuteSoloController::setAllSoloed (bool shouldBeSoloed)
{
    for (auto& pair : flags)
        pair.set (soloedBit, shouldBeSoloed);

    update();
    sendChangeMessage();
}

void MuteSoloController::resize (int numChannels)
{
    // Negative counts give no pairs. Existing pairs are kept through FlagPair's copy, and neither
    // the summaries nor listeners are updated here.
    flags.resize ((size_t) juce::jmax (0, numChannels));
}

// Scans into locals first, so each summary atomic is written once at the end.
void MuteSoloController::update() noexcept
{
    bool muted = false, soloed = false;

    for (const auto& pair : flags)
    {
        muted = muted || pair.has (mutedBit);
        soloed = soloed || pair.has (soloedBit);
    }

    anyMuted = muted;
    anySoloed = soloed;
}
