#include "editor/MuteSoloController.h"

bool MuteSoloController::isMuted (int index) const noexcept
{
    return isValid (index) && flags[(size_t) index].muted.load (std::memory_order_relaxed);
}

bool MuteSoloController::isSoloed (int index) const noexcept
{
    return isValid (index) && flags[(size_t) index].soloed.load (std::memory_order_relaxed);
}

void MuteSoloController::setMuted (int index, bool shouldBeMuted)
{
    if (! isValid (index) || flags[(size_t) index].muted.load() == shouldBeMuted)
        return;

    flags[(size_t) index].muted = shouldBeMuted;
    update();
    sendChangeMessage();
}

void MuteSoloController::setSoloed (int index, bool shouldBeSoloed)
{
    if (! isValid (index) || flags[(size_t) index].soloed.load() == shouldBeSoloed)
        return;

    flags[(size_t) index].soloed = shouldBeSoloed;
    update();
    sendChangeMessage();
}

void MuteSoloController::setAllMuted (bool shouldBeMuted)
{
    for (auto& pair : flags)
        pair.muted = shouldBeMuted;

    update();
    sendChangeMessage();
}

void MuteSoloController::setAllSoloed (bool shouldBeSoloed)
{
    for (auto& pair : flags)
        pair.soloed = shouldBeSoloed;

    update();
    sendChangeMessage();
}

void MuteSoloController::resize (int numChannels)
{
    flags.resize ((size_t) juce::jmax (0, numChannels));
}

void MuteSoloController::update() noexcept
{
    bool muted = false, soloed = false;

    for (const auto& pair : flags)
    {
        muted = muted || pair.muted.load();
        soloed = soloed || pair.soloed.load();
    }

    anyMuted = muted;
    anySoloed = soloed;
}
