#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The tick rule shared by the waveform's grid and the time ruler: a label font, the width of one
    time label and the major and minor steps in seconds chosen so that a major step spans at least
    one and a half labels.

    Tick times are counted, never accumulated: major k sits at k × major and its minors at
    k × major + i × minor, so long offsets neither stall the loop nor drift off whole minutes.
*/
class WaveformScaleTicks
{
public:
    WaveformScaleTicks();

    /** Chooses the steps for len seconds shown over w pixels; invalid when len ≤ 0 or w < 0. */
    void update (double len, int w);

    /** The label width is at least 1 and both steps are positive. */
    bool isValid() const noexcept;

    /** Calls major (k, u) for every major time u = k × major from the one at or before first to
        the one at or after last (displayed times, first ≤ last). Nothing when invalid. At most
        maxCount majors are visited: a denser run is thinned to every n-th k. */
    void forEachMajor (double first, double last, juce::int64 maxCount,
                       const std::function<void (double u)>& major) const;

    /** Calls minor (t) for t = u + i × minor, i = 1 … major / minor − 1. */
    void forEachMinor (double u, const std::function<void (double t)>& minor) const;

    /** The time text of a label at displayed time u (long form; negative times read as 0). */
    static juce::String labelText (double u);

    juce::Font font;
    int labelWidth = 0;
    double major = 0;
    double minor = 0;
};
