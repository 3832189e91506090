#pragma once

#include "editor/WaveSourceFile.h"

/** A range of frames [start, end) of one source. */
struct WaveCutListSegment
{
    WaveSourceFile::Ptr source;
    juce::int64 start = 0;
    juce::int64 end = 0;

    juce::int64 getLength() const noexcept { return end - start; }
};
