#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <optional>
#include <vector>

/** The metadata keys that hold positions in the audio: the cue points ("cue "), the labels, notes
    and regions that refer to them ("adtl") and the sampler loops ("smpl"). Made from the metadata
    before an edit, told which frames the edit removes or inserts, it gives the keys to change so
    that every position still marks the same audio.

    Only the keys the writer reads are taken (exact case, as the encoders look them up): each
    kind's count and the records below that count. Other keys, records beyond a count included,
    are left as they are. */
class CuePositionKeys
{
public:
    using Pairs = std::map<juce::String, juce::String>;

    /** Keys that differ after the edit: their old values (changed or removed keys) and their new
        values (changed or added keys). */
    struct Change
    {
        Pairs before, after;

        bool isEmpty() const noexcept { return before.empty() && after.empty(); }
    };

    explicit CuePositionKeys (const juce::StringPairArray& metadata);

    /** The frames of the range are removed from the audio (a range inside the recording). */
    void removeRange (juce::Range<juce::int64> range);

    /** length frames are inserted at the position. */
    void insertRange (juce::int64 position, juce::int64 length);

    /** What the edits told so far change in the metadata this was made from. */
    Change getChange() const;

    /** Replaces the keys of one side of a change by those of the other: every key of `from` that
        `to` lacks is removed and every key of `to` is set. */
    static void apply (juce::StringPairArray& metadata, const Pairs& from, const Pairs& to);

private:
    struct Kind;

    struct Record
    {
        std::vector<std::optional<juce::String>> fields;
        juce::int64 order = 0;   // cue points: the order the writer gives it, also when its key is absent
    };

    struct Group
    {
        const Kind* kind = nullptr;
        std::vector<Record> records;
        bool countChanged = false;
    };

    Group& group (int index) noexcept { return groups[(size_t) index]; }

    void moveCuesForRemoval (juce::Range<juce::int64> range, juce::Array<juce::uint32>& removedIds);
    void removeItemsOf (const juce::Array<juce::uint32>& removedIds);
    void shrinkRegions (juce::Range<juce::int64> range, const std::map<juce::uint32, juce::int64>& cueOffsets);
    void clipLoops (juce::Range<juce::int64> range);
    std::map<juce::uint32, juce::int64> cueOffsetsById() const;
    Pairs makeKeys() const;

    Pairs original;   // this family's keys as found
    std::vector<Group> groups;
};
