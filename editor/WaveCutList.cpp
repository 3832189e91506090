/*
 * Edits the cut list by walking it with q, the edit position where the current segment starts, and
 * comparing each segment's span [q, e) with the range or position. Trimming moves a segment's
 * start and end within its source, and splitting copies the segment together with its source
 * reference.
 */
#include "editor/WaveCutList.h"

#include <map>

juce::int64 WaveCutList::getTotalLength (const WaveCutList& list)
{
    juce::int64 total = 0;

    for (auto& segment : list)
        total += segment.getLength();

    return total;
}

WaveCutList WaveCutList::copyRange (const WaveCutList& list, juce::Range<juce::int64> range)
{
    WaveCutList result;
    const auto a = range.getStart(), b = range.getEnd();
    juce::int64 q = 0;

    for (auto& segment : list)
    {
        const auto e = q + segment.getLength();

        // Worked case: with segments of 10 frames (source frames 100 to 110) and 5 frames, and
        // range [4, 12), the first yields 104 to 110 and the second loses its last 3 frames.
        if (juce::jmax (a, q) < juce::jmin (b, e))
            result.push_back ({ segment.source,
                                segment.start + (juce::jmax (a, q) - q),
                                segment.end - (e - juce::jmin (b, e)) });
        q = e;
    }

    return result;
}

void WaveCutList::removeRange (WaveCutList& list, juce::Range<juce::int64> range)
{
    const auto a = range.getStart(), b = range.getEnd();
    juce::int64 q = 0;

    for (auto it = list.begin(); it != list.end();)
    {
        const auto length = it->getLength();
        const auto e = q + length;
        const auto s = juce::jmax (a, q), t = juce::jmin (b, e);
        // next is taken before any erase, so removing the current segment does not break the walk.
        auto next = std::next (it);

        if (s < t)
        {
            if (t - s == length)
            {
                list.erase (it);
            }
            else
            {
                const auto head = s - q;   // frames kept before the range
                const auto tail = e - t;   // frames kept after the range

                // A range inside one segment splits it: for source frames 100 to 110 at q 0 and
                // range [3, 5), head is 3 and tail is 5, leaving 100 to 103 and 105 to 110.
                if (head > 0 && tail > 0)
                {
                    auto first = *it;
                    first.end = first.start + head;
                    list.insert (it, std::move (first));
                    it->start = it->end - tail;
                }
                else if (head > 0)
                {
                    it->end = it->start + head;
                }
                else
                {
                    it->start = it->end - tail;
                }
            }
        }

        // q advances by the old length, because the range is given in positions from before the
        // removal.
        q = e;
        it = next;
    }
}

bool WaveCutList::insertList (WaveCutList& list, const WaveCutList& toInsert, juce::int64 position)
{
    // A copy first, so that inserting a list into itself inserts what it held before.
    const WaveCutList copies (toInsert);
    juce::int64 q = 0;

    for (auto it = list.begin(); it != list.end(); ++it)
    {
        const auto e = q + it->getLength();

        // A position at a segment's start inserts before it without a split; a position inside
        // splits it, with the head going in front of the trimmed segment and the copies between
        // them.
        if (q <= position && position < e)
        {
            if (position > q)
            {
                auto head = *it;
                head.end = head.start + (position - q);
                list.insert (it, std::move (head));
                it->start += position - q;
            }

            list.insert (it, copies.begin(), copies.end());
            return true;
        }

        q = e;
    }

    // A position equal to the total appends, so an empty list takes position 0; a negative
    // position or one past the end matches nothing and returns false.
    if (position == q)
    {
        list.insert (list.end(), copies.begin(), copies.end());
        return true;
    }

    return false;
}

void WaveCutList::coalesce (WaveCutList& list)
{
    for (auto it = list.begin(); it != list.end();)
    {
        auto next = std::next (it);

        // it stays put after a merge, so a run of three continuing segments ends as one.
        if (next != list.end() && next->source == it->source && next->start == it->end)
        {
            it->end = next->end;
            list.erase (next);
        }
        else
        {
            it = next;
        }
    }
}

std::optional<WaveCutList> WaveCutList::cloneWithOwnSources (const WaveCutList& list,
                                                             juce::AudioFormatManager& formatManager)
{
    std::map<const WaveSourceFile*, WaveSourceFile::Ptr> reopened;
    WaveCutList result;

    for (auto& segment : list)
    {
        // A single segment without a source makes the whole clone fail.
        if (segment.source == nullptr)
            return std::nullopt;

        // The map is keyed by the original source object, so segments sharing a source share one
        // reopened copy.
        auto& own = reopened[segment.source.get()];

        if (own == nullptr)
        {
            own = segment.source->reopen (formatManager);

            // Files rewritten since they were opened are not the same source any more.
            if (own == nullptr
                || own->numChannels != segment.source->numChannels
                || own->sampleRate != segment.source->sampleRate
                || own->getLengthInFrames() != segment.source->getLengthInFrames())
                return std::nullopt;
        }

        result.push_back ({ own, segment.start, segment.end });
    }

    return result;
}
