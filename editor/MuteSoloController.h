#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <vector>

/**
    The mute and solo flags of the mixer's channels and their two summaries.

    The flags and summaries are atomics: the message thread changes them without a lock while the
    audio thread reads them. Only resize() changes the number of pairs, and the mixer calls it under
    the audio callback lock.
*/
class MuteSoloController : public juce::ReferenceCountedObject,
                           public juce::ChangeBroadcaster
{
public:
    MuteSoloController() = default;
    ~MuteSoloController() override = default;

    int size() const noexcept { return (int) flags.size(); }

    /** False for an index without a pair (a channel that has been removed). */
    bool isMuted (int index) const noexcept;
    bool isSoloed (int index) const noexcept;

    bool isAnyMuted() const noexcept { return anyMuted.load (std::memory_order_relaxed); }
    bool isAnySoloed() const noexcept { return anySoloed.load (std::memory_order_relaxed); }

    /** Whether a channel is heard, given the solo summary the caller read once for its block. */
    bool sounds (int index, bool anySoloedNow) const noexcept
    {
        const auto& pair = flags[(size_t) index];
        return ! pair.muted.load (std::memory_order_relaxed)
            && (! anySoloedNow || pair.soloed.load (std::memory_order_relaxed));
    }

    /** A channel's own flag: changes, recomputes and broadcasts only when the value differs. */
    void setMuted (int index, bool shouldBeMuted);
    void setSoloed (int index, bool shouldBeSoloed);

    /** The master's flag: sets every channel's flag, recomputes and always broadcasts. */
    void setAllMuted (bool shouldBeMuted);
    void setAllSoloed (bool shouldBeSoloed);

    /** Keeps the first pairs, drops the surplus and appends (false, false) pairs. */
    void resize (int numChannels);

    /** Recomputes the summaries; each is stored once, so no reader ever sees a half-done update. */
    void update() noexcept;

private:
    struct FlagPair
    {
        FlagPair() = default;
        FlagPair (const FlagPair& other) noexcept
            : muted (other.muted.load()), soloed (other.soloed.load()) {}
        FlagPair& operator= (const FlagPair& other) noexcept
        {
            muted = other.muted.load();
            soloed = other.soloed.load();
            return *this;
        }

        std::atomic<bool> muted { false };
        std::atomic<bool> soloed { false };
    };

    bool isValid (int index) const noexcept { return index >= 0 && index < size(); }

    std::vector<FlagPair> flags;
    std::atomic<bool> anyMuted { false };
    std::atomic<bool> anySoloed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteSoloController)
};
