#pragma once

#include <juce_core/juce_core.h>

/** A time in seconds as a frame count: truncated towards zero, except that a product t × rate
    within a few ulps of a whole number is taken as that number, so that a time made from n frames
    (n / rate) converts back to exactly n. */
juce::int64 secondsToFrames (double seconds, double sampleRate);
