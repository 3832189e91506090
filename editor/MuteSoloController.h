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

    /** Whether a channel is heard, given the solo summary the caller read once for its block. The
        channel's two flags are read together, never one from before a change and one from after. */
    bool sounds (int index, bool anySoloedNow) const noexcept
    {
        const auto bits = flags[(size_t) index].bits.load (std::memory_order_relaxed);
        return (bits & mutedBit) == 0 && (! anySoloedNow || (bits & soloedBit) != 0);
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
    static constexpr juce::uint8 mutedBit = 1, soloedBit = 2;

    /** Both flags of one channel in one atomic. */
    struct FlagPair
    {
        FlagPair() = default;
        FlagPair (const FlagPair& other) noexcept : bits (other.bits.load()) {}
        FlagPair& operator= (const FlagPair& other) noexcept
        {
            bits = other.bits.load();
            return *this;
        }

        bool has (juce::uint8 bit) const noexcept { return (bits.load (std::memory_order_relaxed) & bit) != 0; }
        void set (juce::uint8 bit, bool on) noexcept
        {
            if (on)
                bits.fetch_or (bit);
            else
                bits.fetch_and ((juce::uint8) ~bit);
        }

        std::atomic<juce::uint8> bits { 0 };
    };

    bool isValid (int index) const noexcept { return index >= 0 && index < size(); }

    std::vector<FlagPair> flags;
    std::atomic<bool> anyMuted { false };
    std::atomic<bool> anySoloed { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MuteSoloController)
};
