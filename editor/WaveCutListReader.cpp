/*
 * Hands out each new reader as a WaveCutListReaderImpl behind the abstract interface.
 */
#include "editor/WaveCutListReader.h"
#include "editor/WaveCutListReaderImpl.h"

WaveCutListReader::Ptr WaveCutListReader::create()
{
    return new WaveCutListReaderImpl();
}
