/*
 * Builds the implementation behind the abstract interface, which is all callers see.
 */
#include "editor/WaveCutListAudioSource.h"
#include "editor/WaveCutListAudioSourceImpl.h"

std::unique_ptr<WaveCutListAudioSource> WaveCutListAudioSource::create()
{
    return std::make_unique<WaveCutListAudioSourceImpl>();
}
