#include "audiofiles/WavAudioFormatWriter.h"

#include "audiofiles/WavChannelLayout.h"
#include "audiofiles/WavMetadataChunks.h"

namespace juce::mod
{
namespace
{
constexpr juce::uint32 fourCC (const char (&id)[5]) noexcept
{
    return (juce::uint32) (juce::uint8) id[0]
         | ((juce::uint32) (juce::uint8) id[1] << 8)
         | ((juce::uint32) (juce::uint8) id[2] << 16)
         | ((juce::uint32) (juce::uint8) id[3] << 24);
}

constexpr int dataChunkHeaderSize = 8;

juce::uint32 clampToUint32 (double value) noexcept
{
    return (juce::uint32) juce::jlimit (0.0, 4294967295.0, value);
}

// Sample conversion from the framework's left-aligned 32-bit integers (or float bit patterns).
// An integer 0 is silence at every depth (128 once offset for 8 bits).
template <int bytesPerSample>
inline void putSample (juce::uint8* dest, int sample) noexcept
{
    if constexpr (bytesPerSample == 1)
    {
        *dest = (juce::uint8) ((sample >> 24) + 128);
    }
    else if constexpr (bytesPerSample == 2)
    {
        const auto v = juce::ByteOrder::swapIfBigEndian ((juce::uint16) ((juce::uint32) sample >> 16));
        std::memcpy (dest, &v, 2);
    }
    else if constexpr (bytesPerSample == 3)
    {
        // One 4-byte store; its top byte is overwritten by the next sample or lands in the block's slack.
        const auto v = juce::ByteOrder::swapIfBigEndian ((juce::uint32) sample >> 8);
        std::memcpy (dest, &v, 4);
    }
    else
    {
        const auto v = juce::ByteOrder::swapIfBigEndian ((juce::uint32) sample);
        std::memcpy (dest, &v, 4);
    }
}

template <int bytesPerSample>
void interleaveFrames (juce::uint8* dest, const int* const* channels, int numChannels, int numSamples) noexcept
{
    if (numChannels == 1)
    {
        const auto* s0 = channels[0];

        for (int i = 0; i < numSamples; ++i)
            putSample<bytesPerSample> (dest + (size_t) i * bytesPerSample, s0[i]);
    }
    else if (numChannels == 2)
    {
        const auto* s0 = channels[0];
        const auto* s1 = channels[1];

        for (int i = 0; i < numSamples; ++i)
        {
            auto* d = dest + (size_t) i * (2 * bytesPerSample);
            putSample<bytesPerSample> (d, s0[i]);
            putSample<bytesPerSample> (d + bytesPerSample, s1[i]);
        }
    }
    else if constexpr (bytesPerSample <= 2)
    {
        // Narrow samples: a tight loop per channel beats gathering one sample from each.
        const auto frameBytes = (size_t) numChannels * bytesPerSample;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* src = channels[c];
            auto* d = dest + (size_t) c * bytesPerSample;

            for (int i = 0; i < numSamples; ++i, d += frameBytes)
                putSample<bytesPerSample> (d, src[i]);
        }
    }
    else
    {
        // Frame after frame, in file order (the 4-byte stores of 24-bit samples rely on it).
        constexpr int maxLocal = 32;

        if (numChannels > maxLocal)
        {
            for (int i = 0; i < numSamples; ++i)
                for (int c = 0; c < numChannels; ++c, dest += bytesPerSample)
                    putSample<bytesPerSample> (dest, channels[c][i]);

            return;
        }

        // A local copy of the pointers: the byte stores cannot alias it, so it stays in registers.
        const int* local[maxLocal];
        std::copy (channels, channels + numChannels, local);

        for (int i = 0; i < numSamples; ++i)
            for (int c = 0; c < numChannels; ++c, dest += bytesPerSample)
                putSample<bytesPerSample> (dest, local[c][i]);
    }
}

void writeSubFormatGuid (juce::MemoryOutputStream& out, bool isFloat)
{
    // {00000001-0000-0010-8000-00AA00389B71} (PCM) or {00000003-...} (IEEE float)
    static const juce::uint8 tail[] = { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    out.writeInt (isFloat ? 3 : 1);
    out.writeShort (0x0000);
    out.writeShort (0x0010);
    out.write (tail, sizeof (tail));
}
} // namespace

WavAudioFormatWriter::WavAudioFormatWriter (juce::OutputStream* destStream,
                                            double rate,
                                            const juce::AudioChannelSet& layout,
                                            unsigned int bits,
                                            const juce::StringPairArray& metadata,
                                            int qualityOptionIndex)
    : juce::AudioFormatWriter (destStream, "WAV file", rate, layout, bits)
{
    jassert (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    jassert (destStream != nullptr);

    if (metadata.size() > 0)
    {
        // The encoders look keys up by their exact text, through one index for all of them: each pass
        // over a map of a hundred thousand keys costs more than the encoding.
        const WavChunkData::Lookup keys (metadata);
        bextChunk = BextChunk::createFrom (keys);
        axmlChunk = AxmlChunk::createFrom (keys);
        smplChunk = SmplChunk::createFrom (keys);
        instChunk = InstChunk::createFrom (keys);
        cueChunk = CueChunk::createFrom (keys);
        adtlListChunk = AdtlListChunk::createFrom (keys);
        infoListChunk = InfoListChunk::createFrom (keys);
        acidChunk = AcidChunk::createFrom (keys);
        trknChunk = TrknChunk::createFrom (keys);
        ixmlChunk = IxmlChunk::createFrom (keys);
    }

    // A recording read with a mask keeps it, also where the layout alone would write none (a mono
    // or stereo file in the extensible form), as long as the mask describes this very layout.
    const auto maskText = metadata.getValue ("ChannelMask", {});

    if (maskText.isNotEmpty())
    {
        const auto mask = (juce::uint32) maskText.getLargeIntValue();

        if (wavChannelSetFromMask (mask, (int) numChannels) == channelLayout)
            keptChannelMask = mask;
    }

    headerPosition = output->getPosition();
    int32Pcm = (qualityOptionIndex == 1);
    writeHeader();
}

WavAudioFormatWriter::~WavAudioFormatWriter()
{
    writeHeader();
}

juce::uint32 WavAudioFormatWriter::getChannelMask() const
{
    if (keptChannelMask.has_value())
        return *keptChannelMask;

    if (channelLayout.isDiscreteLayout()
        || channelLayout == juce::AudioChannelSet::mono()
        || channelLayout == juce::AudioChannelSet::stereo())
        return 0;

    juce::uint32 mask = 0;

    for (auto type : channelLayout.getChannelTypes())
        if (type >= juce::AudioChannelSet::left && type <= juce::AudioChannelSet::topRearRight)
            mask |= 1u << ((int) type - 1);

    return mask;
}

juce::uint64 WavAudioFormatWriter::getMetadataChunksSize() const
{
    juce::uint64 total = 0;

    for (auto* block : { &bextChunk, &axmlChunk, &smplChunk, &instChunk, &cueChunk,
                         &adtlListChunk, &infoListChunk, &acidChunk, &trknChunk, &ixmlChunk })
        if (block->getSize() > 0)
            total += 8 + (juce::uint64) block->getSize();

    return total;
}

bool WavAudioFormatWriter::writeHeader()
{
    const auto chunksSize = getMetadataChunksSize();
    const auto bytesPerFrame = (juce::uint64) numChannels * bitsPerSample / 8;
    const auto dataBytes = bytesPerFrame * lengthInSamples;

    if (output->getPosition() != headerPosition && ! output->setPosition (headerPosition))
        return false;

    auto riffSize = (juce::uint64) headerSize + dataBytes + (dataBytes & 1) + chunksSize;
    riffSize += (riffSize & 1);

    // The form follows the whole RIFF size, not only the samples: data just below 4 GiB plus the
    // metadata chunks would otherwise wrap the 32-bit size.
    const bool isRF64 = riffSize > maxRiffSize;
    const auto channelMask = getChannelMask();
    // More than two channels always name their layout, a zero mask included (discrete tracks):
    // written plainly, readers would take six tracks for 5.1.
    const bool extensible = isRF64 || channelMask != 0 || numChannels > 2;
    const bool isFloat = bitsPerSample >= 32 && ! int32Pcm;
    // Float samples are not PCM: the WAVE rules ask for a format block with its extension size and a
    // "fact" chunk with the frame count, which other programs miss otherwise. RF64 keeps that count in
    // "ds64" instead. Integer files keep their plain 16-byte format block.
    const bool factChunk = isFloat && ! isRF64;
    const int fmtSize = extensible ? 40 : (isFloat ? 18 : 16);
    const auto frameCount = (juce::uint32) juce::jmin (lengthInSamples, (juce::uint64) maxRiffSize);

    juce::MemoryOutputStream out ((size_t) headerSize + (size_t) chunksSize + dataChunkHeaderSize);

    if (isRF64)
    {
        out.writeInt ((int) fourCC ("RF64"));
        out.writeInt (-1);
        out.writeInt ((int) fourCC ("WAVE"));
        out.writeInt ((int) fourCC ("ds64"));
        out.writeInt (28);
        out.writeInt64 ((juce::int64) riffSize);
        out.writeInt64 ((juce::int64) dataBytes);
        out.writeInt64 (isFloat ? (juce::int64) lengthInSamples : 0);   // the sample count
        out.writeInt (0);                                                 // table length
    }
    else
    {
        // Fills the fixed header, so the file can turn into RF64 (whose "ds64" takes this place).
        const int junkSize = headerSize - 12 - 8 - (8 + fmtSize) - (factChunk ? 12 : 0);
        out.writeInt ((int) fourCC ("RIFF"));
        out.writeInt ((int) (juce::uint32) riffSize);
        out.writeInt ((int) fourCC ("WAVE"));
        out.writeInt ((int) fourCC ("JUNK"));
        out.writeInt (junkSize);
        out.writeRepeatedByte (0, (size_t) junkSize);
    }

    out.writeInt ((int) fourCC ("fmt "));
    out.writeInt (fmtSize);
    out.writeShort ((short) (extensible ? 0xfffe : (isFloat ? 3 : 1)));
    out.writeShort ((short) numChannels);
    out.writeInt ((int) clampToUint32 (sampleRate));
    out.writeInt ((int) clampToUint32 ((double) bytesPerFrame * sampleRate));
    out.writeShort ((short) bytesPerFrame);
    out.writeShort ((short) bitsPerSample);

    if (extensible)
    {
        out.writeShort (22);
        out.writeShort ((short) bitsPerSample);
        out.writeInt ((int) channelMask);
        writeSubFormatGuid (out, isFloat);
    }
    else if (isFloat)
    {
        out.writeShort (0);   // no extension
    }

    if (factChunk)
    {
        out.writeInt ((int) fourCC ("fact"));
        out.writeInt (4);
        out.writeInt ((int) frameCount);
    }

    jassert (out.getPosition() == headerSize);

    const std::pair<const char*, const juce::MemoryBlock*> chunks[] = {
        { "bext", &bextChunk }, { "axml", &axmlChunk }, { "smpl", &smplChunk }, { "inst", &instChunk },
        { "cue ", &cueChunk }, { "LIST", &adtlListChunk }, { "LIST", &infoListChunk },
        { "acid", &acidChunk }, { "Trkn", &trknChunk }, { "iXML", &ixmlChunk }
    };

    for (const auto& [id, block] : chunks)
    {
        if (block->getSize() == 0)
            continue;

        jassert ((block->getSize() & 1) == 0);
        const bool isInst = (block == &instChunk);
        out.write (id, 4);
        // The instrument block's eighth byte is its pad byte, not part of the chunk.
        out.writeInt ((int) (juce::uint32) (isInst ? block->getSize() - 1 : block->getSize()));
        out.write (block->getData(), block->getSize());
    }

    out.writeInt ((int) fourCC ("data"));
    out.writeInt (isRF64 ? -1 : (int) (juce::uint32) dataBytes);

    usesFloatingPointData = isFloat;

    if (! output->write (out.getData(), out.getDataSize()))
        return false;

    if ((bytesWritten & 1) != 0)
    {
        // The pad byte goes right after the samples, also when a failed write left the stream elsewhere;
        // it is written only once the stream has proved it can seek, so it never lands among the samples.
        const auto dataEnd = headerPosition + (juce::int64) out.getDataSize() + (juce::int64) bytesWritten;
        return output->setPosition (dataEnd) && output->writeByte (0);
    }

    return true;
}

void WavAudioFormatWriter::interleave (const int* const* channels, int numValidChannels, int numSamples, juce::uint8* dest)
{
    const auto* sources = channels;

    if (numValidChannels < (int) numChannels)
    {
        // Silent channels read from a block of zeros.
        if (silence.size() < (size_t) numSamples)
            silence.assign ((size_t) numSamples, 0);

        sourcePointers.resize (numChannels);

        for (int c = 0; c < (int) numChannels; ++c)
            sourcePointers[(size_t) c] = c < numValidChannels ? channels[c] : silence.data();

        sources = sourcePointers.data();
    }

    switch (bitsPerSample)
    {
        case 8:  interleaveFrames<1> (dest, sources, (int) numChannels, numSamples); break;
        case 16: interleaveFrames<2> (dest, sources, (int) numChannels, numSamples); break;
        case 24: interleaveFrames<3> (dest, sources, (int) numChannels, numSamples); break;
        default: interleaveFrames<4> (dest, sources, (int) numChannels, numSamples); break;
    }
}

bool WavAudioFormatWriter::write (const int** samplesToWrite, int numSamples)
{
    if (writeFailed)
        return false;

    if (numSamples <= 0)
        return true;

    jassert (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);

    // A null entry ends the channel array: that channel and every later one are silent.
    int numValidChannels = 0;

    if (samplesToWrite != nullptr)
        while (numValidChannels < (int) numChannels && samplesToWrite[numValidChannels] != nullptr)
            ++numValidChannels;

    const auto bytesPerFrame = (juce::uint64) numChannels * bitsPerSample / 8;
    const auto numBytes = bytesPerFrame * (juce::uint64) numSamples;
    const void* source = nullptr;

    if (numChannels == 1 && bitsPerSample == 32 && numValidChannels == 1 && ! juce::ByteOrder::isBigEndian())
    {
        source = samplesToWrite[0]; // already in file order
    }
    else
    {
        // One byte of slack for the 4-byte stores of 24-bit samples.
        if (tempBlock.getSize() < numBytes + 1)
            tempBlock.setSize ((size_t) numBytes + 1, false);

        interleave (samplesToWrite, numValidChannels, numSamples, static_cast<juce::uint8*> (tempBlock.getData()));
        source = tempBlock.getData();
    }

    return writeBytes (source, numBytes, numSamples);
}

void WavAudioFormatWriter::encodeFrames (const int* const* channels, int numFrames, void* dest)
{
    if (numFrames > 0)
        interleave (channels, (int) numChannels, numFrames, static_cast<juce::uint8*> (dest));
}

bool WavAudioFormatWriter::writeFrames (const void* frames, int numFrames)
{
    if (writeFailed)
        return false;

    if (numFrames <= 0)
        return true;

    return writeBytes (frames, (juce::uint64) numChannels * bitsPerSample / 8 * (juce::uint64) numFrames, numFrames);
}

bool WavAudioFormatWriter::writeBytes (const void* data, juce::uint64 numBytes, int numFrames)
{
    if (! output->write (data, (size_t) numBytes))
    {
        // Leave a playable file holding everything written before the failure.
        writeHeader();
        writeFailed = true;
        return false;
    }

    bytesWritten += numBytes;
    lengthInSamples += (juce::uint64) numFrames;
    return true;
}

bool WavAudioFormatWriter::flush()
{
    const auto position = output->getPosition();
    const bool headerOk = writeHeader();
    return output->setPosition (position) && headerOk;
}
} // namespace juce::mod
