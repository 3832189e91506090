#pragma once

#include "editor/WaveCutListSegment.h"

#include <list>
#include <optional>

/** The edited recording: segments of sources in play order.

    The edit position of a segment is the sum of the lengths of the segments before it; ranges of
    edit positions are [start, end). The primitives run on the caller's thread and take no lock;
    the list is changed on the message thread only, and readers work on copies of it.
*/
class WaveCutList : public std::list<WaveCutListSegment>
{
public:
    using std::list<WaveCutListSegment>::list;

    /** The sum of the segment lengths. */
    static juce::int64 getTotalLength (const WaveCutList& list);

    /** A new list holding the part of the list inside the range (new references to the same
        sources); the part of the range beyond the list is ignored. */
    static WaveCutList copyRange (const WaveCutList& list, juce::Range<juce::int64> range);

    /** Removes the part of the list inside the range, splitting a segment the range lies inside.
        Does not coalesce. */
    static void removeRange (WaveCutList& list, juce::Range<juce::int64> range);

    /** Inserts copies of the segments of toInsert at the edit position, splitting the segment that
        holds it. Returns false, with the list unchanged, when the position lies outside
        [0, total length]. Does not coalesce. */
    static bool insertList (WaveCutList& list, const WaveCutList& toInsert, juce::int64 position);

    /** Merges neighbours that continue each other in the same source object. */
    static void coalesce (WaveCutList& list);

    /** A copy whose sources are reopened, once per distinct source, so that a thread of its own
        reads through readers of its own. Nothing when any source cannot be reopened (its files
        vanished): no segment of a clone ever lacks its source. */
    static std::optional<WaveCutList> cloneWithOwnSources (const WaveCutList& list,
                                                           juce::AudioFormatManager& formatManager);
};
