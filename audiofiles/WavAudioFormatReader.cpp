#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/RegularFileInputStream.h"
#include "audiofiles/WavChannelLayout.h"
#include "audiofiles/WavMetadataChunks.h"

namespace juce::mod
{
namespace
{
// Sample data is read in pieces of this size (a multiple of 3 and of 4), or one frame when a frame is larger.
constexpr int readBufferBytes = 61440;

int64 addClamped (int64 a, int64 b) noexcept
{
    if (b > 0 && a > std::numeric_limits<int64>::max() - b)
        return std::numeric_limits<int64>::max();

    if (b < 0 && a < std::numeric_limits<int64>::min() - b)
        return std::numeric_limits<int64>::min();

    return a + b;
}

struct SubFormat
{
    uint32 data1;
    uint16 data2, data3;
    uint8 data4[8];

    bool operator== (const SubFormat& other) const noexcept
    {
        return data1 == other.data1 && data2 == other.data2 && data3 == other.data3
               && std::memcmp (data4, other.data4, sizeof (data4)) == 0;
    }
};

constexpr SubFormat pcmSubFormat        { 0x00000001, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 } };
constexpr SubFormat floatSubFormat      { 0x00000003, 0x0000, 0x0010, { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 } };
constexpr SubFormat ambisonicPcmFormat  { 0x00000001, 0x0721, 0x11d3, { 0x86, 0x44, 0xc8, 0xc1, 0xca, 0x00, 0x00, 0x00 } };

SubFormat readSubFormat (const uint8* p) noexcept
{
    SubFormat f {};
    f.data1 = ByteOrder::littleEndianInt (p);
    f.data2 = ByteOrder::littleEndianShort (p + 4);
    f.data3 = ByteOrder::littleEndianShort (p + 6);
    std::memcpy (f.data4, p + 8, sizeof (f.data4));
    return f;
}

constexpr int chunkName (const char (&text)[5]) noexcept
{
    return static_cast<int> (WavChunkData::makeId (text));
}

bool isOggVorbisTag (uint32 tag) noexcept
{
    return (tag >= 0x674f && tag <= 0x6751) || (tag >= 0x676f && tag <= 0x6771);
}

/** True when a file stream refused a read: what was parsed may lack chunks the file holds. */
bool streamFailed (InputStream* stream)
{
    if (auto* own = dynamic_cast<RegularFileInputStream*> (stream))
        return own->hasFailed();

    if (auto* file = dynamic_cast<FileInputStream*> (stream))
        return file->getStatus().failed();

    return false;
}

void clearFrames (int* const* destChannels, int numDestChannels, int startOffset, int numFrames) noexcept
{
    for (int ch = 0; ch < numDestChannels; ++ch)
        if (destChannels[ch] != nullptr)
            zeromem (destChannels[ch] + startOffset, sizeof (int) * static_cast<size_t> (numFrames));
}
} // namespace

WavAudioFormatReader::WavAudioFormatReader (InputStream* sourceStream)
    : AudioFormatReader (sourceStream, "WAV file")
{
    if (input != nullptr)
    {
        parse();

        // A header or a metadata chunk that could not be read is no reason to show the rest as the file.
        if (streamFailed (input) && ! isSubformatOggVorbis)
            bytesPerFrame = 0;
    }

    if (isUsable())
    {
        framesPerBuffer = jmax (1, readBufferBytes / bytesPerFrame);
        readBuffer.malloc (static_cast<size_t> (framesPerBuffer) * static_cast<size_t> (bytesPerFrame));
    }
}

WavAudioFormatReader::~WavAudioFormatReader() = default;

bool WavAudioFormatReader::isUsable() const noexcept
{
    return sampleRate > 0 && numChannels > 0 && bytesPerFrame > 0 && bitsPerSample <= 32;
}

void WavAudioFormatReader::parse()
{
    const auto streamStart = input->getPosition();
    int64 walkEnd = 0;
    const auto firstId = input->readInt();

    if (firstId == chunkName ("RF64"))
    {
        input->skipNextBytes (4);
        isRF64 = true;
    }
    else if (firstId == chunkName ("RIFF"))
    {
        const auto riffSize = static_cast<uint32> (input->readInt());
        walkEnd = input->getPosition() + riffSize;
    }
    else
    {
        return;
    }

    const auto formPosition = input->getPosition();

    if (input->readInt() != chunkName ("WAVE"))
        return;

    if (isRF64)
    {
        if (input->readInt() == chunkName ("ds64"))
        {
            const auto size = static_cast<uint32> (input->readInt());

            if (size < 28)
                return;

            const auto chunkEnd = input->getPosition() + size + (size & 1);
            walkEnd = addClamped (input->readInt64(), formPosition);
            // A negative size from the file means no sample data at all.
            dataLength = jmax ((int64) 0, input->readInt64());
            input->setPosition (chunkEnd);
        }
    }

    WavChunkData::ParseMap metadata;
    AdtlListChunk::Counters adtlCounters;

    while (input->getPosition() < walkEnd && ! input->isExhausted())
    {
        const auto chunkId = input->readInt();
        const auto size = static_cast<uint32> (input->readInt());
        const auto chunkStart = input->getPosition();
        auto chunkEnd = chunkStart + size + (size & 1);

        if (chunkId == chunkName ("fmt "))
        {
            readFormatChunk (size, metadata);

            if (isSubformatOggVorbis)
            {
                input->setPosition (streamStart);
                return;
            }
        }
        else if (chunkId == chunkName ("data"))
        {
            readDataChunk (size, chunkEnd);
        }
        else if (! WavMetadataChunks::decodeChunk (metadata, static_cast<uint32> (chunkId), *input, size, adtlCounters)
                 && chunkId == 0 && size == 0)
        {
            // Zero bytes are no chunk but a writer's padding: the walk would only crawl through them.
            // An empty chunk of any real id ("PAD ") is skipped like any other.
            break;
        }

        // A stream that cannot reach the chunk's end has nothing more to walk.
        if (! input->setPosition (chunkEnd) || input->getPosition() != chunkEnd)
            break;
    }

    WavMetadataChunks::finishDecoding (metadata, adtlCounters);

    if (metadata.size() > 0)
        metadata.set ("MetaDataSource", "WAV");

    metadata.addTo (metadataValues, true);   // the reader's map ignores case
}

void WavAudioFormatReader::readFormatChunk (uint32 chunkSize, WavChunkData::ParseMap& metadata)
{
    // Parsed from a zero-filled copy, so a short chunk reads as zeros rather than the next chunk's bytes.
    uint8 fmt[40] = {};
    input->read (fmt, static_cast<int> (jmin ((uint32) sizeof (fmt), chunkSize)));

    const auto tag = ByteOrder::littleEndianShort (fmt);
    numChannels = ByteOrder::littleEndianShort (fmt + 2);
    const auto rate = ByteOrder::littleEndianInt (fmt + 4);
    const auto bytesPerSecond = ByteOrder::littleEndianInt (fmt + 8);
    bitsPerSample = ByteOrder::littleEndianShort (fmt + 14);
    sampleRate = static_cast<double> (rate);
    usesFloatingPointData = false;
    channelLayout = AudioChannelSet();

    if (bitsPerSample > 64 && rate != 0)
    {
        bytesPerFrame = static_cast<int> (jmin (bytesPerSecond / rate, (uint32) std::numeric_limits<int>::max()));

        if (numChannels != 0)
            bitsPerSample = static_cast<unsigned int> (8 * (int64) bytesPerFrame / numChannels);
    }
    else
    {
        bytesPerFrame = static_cast<int> (numChannels * bitsPerSample / 8);
    }

    if (tag == 1)
    {
    }
    else if (tag == 3)
    {
        usesFloatingPointData = true;
    }
    else if (tag == 0xfffe)
    {
        if (chunkSize < 40)
        {
            bytesPerFrame = 0;
        }
        else
        {
            const auto mask = ByteOrder::littleEndianInt (fmt + 20);
            metadata.set ("ChannelMask", String (static_cast<int> (mask)));
            channelLayout = wavChannelSetFromMask (mask, static_cast<int> (numChannels));
            const auto subFormat = readSubFormat (fmt + 24);

            if (subFormat == floatSubFormat)
                usesFloatingPointData = true;
            else if (! (subFormat == pcmSubFormat || subFormat == ambisonicPcmFormat))
                bytesPerFrame = 0;
        }
    }
    else if (isOggVorbisTag (tag))
    {
        isSubformatOggVorbis = true;
        sampleRate = 0;
        return;
    }
    else
    {
        bytesPerFrame = 0;
    }

    // Only what readSamples converts: 8/16/24/32-bit integers and 32-bit floats, frames of whole samples.
    const bool depthConverted = usesFloatingPointData ? bitsPerSample == 32
                                                      : (bitsPerSample == 8 || bitsPerSample == 16
                                                         || bitsPerSample == 24 || bitsPerSample == 32);

    if (! depthConverted || numChannels == 0 || rate == 0
        || (int64) bytesPerFrame != (int64) numChannels * bitsPerSample / 8)
        bytesPerFrame = 0;
}

void WavAudioFormatReader::readDataChunk (uint32 chunkSize, int64& chunkEnd)
{
    dataChunkStart = input->getPosition();

    if (isRF64 && dataLength > 0)
    {
        // Keeps every later position sum within 64 bits, whatever the file claims.
        dataLength = jmin (dataLength, std::numeric_limits<int64>::max() - dataChunkStart - 2);
        chunkEnd = dataChunkStart + dataLength + (dataLength & 1);
    }
    else if (! isRF64)
    {
        dataLength = chunkSize;

        // A writer streaming to a pipe cannot go back to fill in the size and leaves it at all ones
        // (no RIFF file can hold that many bytes): the samples run to the end of the file.
        const auto totalLength = input->getTotalLength();

        if (chunkSize == 0xffffffff && totalLength >= dataChunkStart)
        {
            dataLength = totalLength - dataChunkStart;
            chunkEnd = totalLength;
        }
    }

    // A header may claim more than the file holds (a recorder that streamed it and never came back to
    // fill in the size, or a copy cut short): the samples are the whole frames that are there, as other
    // programs read them, fixed now even when the file grows later. A data chunk followed by other
    // chunks ends well before the end of the file and keeps its size.
    const auto fileLength = input->getTotalLength();

    if (fileLength >= dataChunkStart && dataLength > fileLength - dataChunkStart)
    {
        const auto available = fileLength - dataChunkStart;
        dataLength = bytesPerFrame > 0 ? available - available % bytesPerFrame : available;
    }

    lengthInSamples = bytesPerFrame > 0 ? dataLength / bytesPerFrame : 0;
}

int WavAudioFormatReader::clearPastEnd (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        int64 length, int64 startSampleInFile, int numSamples) noexcept
{
    const auto available = length - startSampleInFile;

    if (available >= numSamples)
        return numSamples;

    for (int ch = 0; ch < numDestChannels; ++ch)
        if (destChannels[ch] != nullptr)
            zeromem (destChannels[ch] + startOffsetInDestBuffer, sizeof (int) * static_cast<size_t> (numSamples));

    return static_cast<int> (jmax ((int64) 0, available));
}

bool WavAudioFormatReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                        int64 startSampleInFile, int numSamples)
{
    numSamples = clearPastEnd (destChannels, numDestChannels, startOffsetInDestBuffer, lengthInSamples,
                               startSampleInFile, numSamples);

    if (numSamples <= 0 || bytesPerFrame <= 0)
        return true;

    input->setPosition (dataChunkStart + startSampleInFile * bytesPerFrame);
    const WavSampleConverter converter (static_cast<int> (bitsPerSample), static_cast<int> (numChannels));

    while (numSamples > 0)
    {
        const auto frames = jmin (framesPerBuffer, numSamples);
        const auto bytes = frames * bytesPerFrame;

        // The length never runs past the end of the file as it was opened, so bytes missing here are
        // a read that failed (or a file cut short since): silence in the buffer, and the caller is told.
        if (input->read (readBuffer.get(), bytes) != bytes)
        {
            clearFrames (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
            return false;
        }

        converter.convert (readBuffer.get(), destChannels, numDestChannels, startOffsetInDestBuffer, frames);
        startOffsetInDestBuffer += frames;
        numSamples -= frames;
    }

    return true;
}

bool WavAudioFormatReader::readRawFrames (void* dest, int64 startFrame, int numFrames)
{
    if (bytesPerFrame <= 0 || startFrame < 0 || numFrames < 0 || startFrame + numFrames > lengthInSamples)
        return false;

    const auto numBytes = (int64) numFrames * bytesPerFrame;

    if (numBytes > std::numeric_limits<int>::max())
        return false;

    // As in readSamples: bytes that do not arrive are a failed read, never silence.
    input->setPosition (dataChunkStart + startFrame * bytesPerFrame);
    const auto bytesRead = jmax (0, input->read (dest, (int) numBytes));

    if (bytesRead < numBytes)
    {
        zeromem (static_cast<char*> (dest) + bytesRead, static_cast<size_t> (numBytes - bytesRead));
        return false;
    }

    return true;
}

AudioChannelSet WavAudioFormatReader::getChannelLayout()
{
    if (channelLayout.size() == static_cast<int> (numChannels))
        return channelLayout;

    return canonicalWavChannelSet (static_cast<int> (numChannels));
}
} // namespace juce::mod
