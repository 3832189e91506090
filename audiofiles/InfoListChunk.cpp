#include "audiofiles/InfoListChunk.h"

#include "audiofiles/WavChunkData.h"

namespace juce::mod
{
const char* const InfoListChunk::ids[numIds] = {
    "IARL", "IART", "IBSU", "ICNM", "CMNT", "COMM", "ICMT", "ICMS", "ICOP", "ICDS", "ICNT", "ICRP",
    "ICRD", "IDIT", "ICAS", "IDIM", "DIRC", "IDST", "IDPI", "IEDT", "IAS8", "CODE", "TCDO", "IENG",
    "IAS5", "IAS1", "IAS4", "GENR", "IKEY", "LANG", "TLEN", "ILGT", "LOCA", "ILIU", "ILGU", "IMED",
    "IMBI", "IMBU", "IMIT", "IMIU", "IMUS", "IAS9", "PRT2", "TORG", "PRT1", "IPRO", "IPRD", "IPDS",
    "ISDT", "RATE", "AGES", "IRTD", "IRIP", "ISGN", "IAS2", "IAS7", "ISHP", "IAS6", "ISFT", "DISP",
    "ISRC", "ISRF", "ISTR", "STAR", "TCOD", "STAT", "ISBJ", "TAPE", "ITCH", "IAS3", "ISMP", "INAM",
    "IPRT", "TRCK", "TURL", "VMAJ", "VMIN", "TVER", "IWMU", "IWRI", "YEAR"
};

void InfoListChunk::addToMetadata (juce::StringPairArray&, juce::InputStream&, juce::int64) {}

bool InfoListChunk::writeValue (const juce::StringPairArray&, juce::MemoryOutputStream&, const char*) { return false; }

juce::MemoryBlock InfoListChunk::createFrom (const juce::StringPairArray&) { return {}; }
} // namespace juce::mod
