#include "audiofiles/VorbisChannelOrder.h"

const int* VorbisChannelOrder::vorbisIndices (int numChannels) noexcept
{
    // Program order: L R C, L R C Ls Rs, L R C LFE Ls Rs, L R C LFE Cs Ls Rs, L R C LFE Lb Rb Ls Rs.
    // Vorbis order:  L C R, L C R Ls Rs, L C R Ls Rs LFE, L C R Ls Rs Cs LFE, L C R Ls Rs Lb Rb LFE.
    static const int three[] = { 0, 2, 1 };
    static const int five[] = { 0, 2, 1, 3, 4 };
    static const int six[] = { 0, 2, 1, 5, 3, 4 };
    static const int seven[] = { 0, 2, 1, 6, 5, 3, 4 };
    static const int eight[] = { 0, 2, 1, 7, 5, 6, 3, 4 };

    switch (numChannels)
    {
        case 3: return three;
        case 5: return five;
        case 6: return six;
        case 7: return seven;
        case 8: return eight;
        default: return nullptr;
    }
}
