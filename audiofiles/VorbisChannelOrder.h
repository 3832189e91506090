#pragma once

/** Vorbis (its channel mapping family 1) orders 3 to 8 channels apart from WAV, FLAC and AIFF: 5.1 is
    L C R Ls Rs LFE in Vorbis and L R C LFE Ls Rs in the others. The program keeps the WAV order, so a
    channel is the same loudspeaker in every format; Ogg Vorbis is reordered as it is read and written. */
struct VorbisChannelOrder
{
    /** For each program (WAV order) channel, the Vorbis channel that holds it; null when the two
        orders agree (1, 2 and 4 channels, and counts that Vorbis leaves to the application). */
    static const int* vorbisIndices (int numChannels) noexcept;
};
