/*
 * Plays a cut list as one continuous run of frames. setPosition maps a frame index to a segment
 * iterator and the frame where that segment starts, and read walks forward from there, pulling
 * each piece from its segment's source into the caller's buffers. setCutList and swapCutList
 * replace the list and then call listChanged, which recomputes the channel count and total length
 * and seeks again, because the stored iterator pointed into the old list. The position is atomic
 * and read relaxed; the iterator and segment start are plain fields kept in step with it.
 */
#include "editor/WaveCutListReaderImpl.h"

void WaveCutListReaderImpl::setCutList (const WaveCutList& list)
{
    // Assigning the list to itself is skipped, but listChanged still runs so the cached state is
    // rebuilt.
    if (&list != &cutList)
        cutList = list;

    listChanged();
}

void WaveCutListReaderImpl::swapCutList (WaveCutList& list)
{
    if (&list != &cutList)
        cutList.swap (list);

    listChanged();
}

void WaveCutListReaderImpl::listChanged()
{
    // The first segment's source decides the channel count for the whole list; a null source gives
    // 0, which makes read refuse.
    numChannels = cutList.empty() || cutList.front().source == nullptr ? 0 : cutList.front().source->numChannels;
    totalLength = WaveCutList::getTotalLength (cutList);

    // Grows only, so that swapping in a list of no more channels allocates nothing.
    if (writePointers.size() < (size_t) numChannels)
        writePointers.resize ((size_t) numChannels);

    // Seeking to the same position, now clamped to the new length, rebinds currentSegment, which
    // may still point into the replaced list.
    setPosition (getPosition());
}

void WaveCutListReaderImpl::setPosition (juce::int64 newPosition)
{
    // Clamped to [0, totalLength]; a position equal to totalLength matches no segment below, so
    // the reader sits at the end.
    newPosition = juce::jmax ((juce::int64) 0, juce::jmin (newPosition, totalLength));
    position.store (newPosition, std::memory_order_relaxed);

    juce::int64 q = 0;

    for (auto it = cutList.begin(); it != cutList.end(); ++it)
    {
        const auto e = q + it->getLength();

        // Half-open test: with lengths 100 and 50, position 100 lands in the second segment at
        // start 100, and 150 falls through to the end. Zero-length segments never match.
        if (q <= newPosition && newPosition < e)
        {
            currentSegment = it;
            currentSegmentPosition = q;
            return;
        }

        q = e;
    }

    currentSegment = cutList.end();
    currentSegmentPosition = 0;
}

bool WaveCutListReaderImpl::read (float* const* destChannels, int numDestChannels, int numFrames)
{
    // Returns false without touching the buffers at the end of the list, for a list with no
    // channels, or when the caller's channel count differs.
    if (currentSegment == cutList.end() || numChannels == 0 || numDestChannels != numChannels)
        return false;

    for (int c = 0; c < numChannels; ++c)
        writePointers[(size_t) c] = destChannels[c];

    auto pos = position.load (std::memory_order_relaxed);
    bool allRead = true;
    int done = 0;

    while (done < numFrames && currentSegment != cutList.end())
    {
        const auto segmentEnd = currentSegmentPosition + currentSegment->getLength();
        // The frames to take here are the smaller of what the caller still wants and what the
        // segment has left, floored at 0. Example: numFrames 512, done 0, segment ends at 1000,
        // pos 900 gives n 100.
        const auto n = (int) juce::jmax ((juce::int64) 0, juce::jmin ((juce::int64) (numFrames - done), segmentEnd - pos));
        // The offset into the segment is added to its start: a segment starting at source frame
        // 5000 and read 20 frames in reads from 5020.
        const auto sourceFrame = currentSegment->start + (pos - currentSegmentPosition);
        auto* source = currentSegment->source.get();

        // A failed source read leaves silence (never stale frames); the caller learns of it.
        if (source == nullptr || ! source->read (writePointers.data(), numChannels, sourceFrame, n))
        {
            allRead = false;

            for (int c = 0; c < numChannels; ++c)
                if (auto* p = writePointers[(size_t) c])
                    juce::FloatVectorOperations::clear (p, n);
        }

        // Entries past the current channel count still point into the buffers of an earlier read.
        for (int c = 0; c < numChannels; ++c)
            if (writePointers[(size_t) c] != nullptr)
                writePointers[(size_t) c] += n;

        pos += n;
        done += n;
        position.store (pos, std::memory_order_relaxed);

        // Once the segment is used up, the next one starts where this one ended, and the loop
        // continues into it within the same call.
        if (pos >= segmentEnd)
        {
            currentSegmentPosition = segmentEnd;
            ++currentSegment;
        }
    }

    // Reaching the end of the list stops the loop with frames still unwritten; the result reports
    // only source failures.
    return allRead;
}
