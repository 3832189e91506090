/*
 * Tests the program's WAV writer byte by byte. Files go either into a MemoryBlock through
 * MemoryOutputStream, or through ForwardingOutputStream into a HeadKeepingOutputStream. That
 * stream exposes the head bytes, size, position and count of write calls, and can refuse to seek
 * or fail writes past a limit. HeadAndZerosInputStream, built from such a head and size, lets the
 * reader open the result, while the Bytes helper decodes little-endian fields and walks the chunks
 * of a finished image. The checks cover the 104-byte header with its JUNK reserve, plain and
 * extensible fmt chunks, fact chunks, channel masks, sample conversion, pad bytes, flush,
 * failures, unseekable streams, the switch to RF64 and reading back.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatWriter.h"
#include "audiofiles/WavChannelLayout.h"
#include "audiofiles/WavWriterTestStreams.h"
#include "support/TestSupport.h"

using testing_support::ForwardingOutputStream;
using testing_support::HeadAndZerosInputStream;
using testing_support::HeadKeepingOutputStream;

namespace
{
// Constructs the writer directly, so none of the refusals in WavAudioFormat::createWriterFor
// apply; the writer takes over the stream.
std::unique_ptr<juce::mod::WavAudioFormatWriter> makeWriter (juce::OutputStream* stream, double rate,
                                                             const juce::AudioChannelSet& layout, int bits,
                                                             const juce::StringPairArray& metadata = {},
                                                             int quality = 0)
{
    return std::make_unique<juce::mod::WavAudioFormatWriter> (stream, rate, layout, (unsigned) bits, metadata, quality);
}

/** Little-endian field reader over a finished file image. */
struct Bytes
{
    // Keeps its own copy of the image, so a temporary such as writeToMemory's result can be passed
    // in.
    explicit Bytes (const juce::MemoryBlock& b) : block (b) {}
    const juce::uint8* at (size_t offset) const { return static_cast<const juce::uint8*> (block.getData()) + offset; }
    // Fields are little-endian as in RIFF and read at a byte offset into the image.
    juce::uint32 u32 (size_t offset) const { return juce::ByteOrder::littleEndianInt (at (offset)); }
    juce::uint16 u16 (size_t offset) const { return juce::ByteOrder::littleEndianShort (at (offset)); }
    juce::String id (size_t offset) const { return juce::String (reinterpret_cast<const char*> (at (offset)), 4); }
    // True when count bytes from offset are all zero, as a JUNK body must be.
    bool zeros (size_t offset, size_t count) const
    {
        for (size_t i = 0; i < count; ++i)
            if (*at (offset + i) != 0)
                return false;
        return true;
    }
    size_t size() const { return block.getSize(); }

    /** Where the chunk with this id begins among the RIFF form's chunks; 0 when there is none. */
    size_t find (const char* chunkId) const
    {
        // The walk starts past the 12-byte RIFF header and steps over 8 bytes of id and size, the
        // body, and a pad byte when the size is odd: a JUNK chunk of 52 bytes at 12 puts the next
        // chunk at 72. It stops at "data", whose size in RF64 is 0xffffffff. Offset 0 can mean
        // "none" because no chunk starts there.
        for (size_t offset = 12; offset + 8 <= size(); offset += 8 + u32 (offset + 4) + (u32 (offset + 4) & 1))
        {
            if (id (offset) == chunkId)
                return offset;

            if (id (offset) == "data")
                break;
        }

        return 0;
    }

    juce::MemoryBlock block;
};

/** Writes numFrames frames of a ramp per channel through the writer into memory and returns the file. */
juce::MemoryBlock writeToMemory (double rate, const juce::AudioChannelSet& layout, int bits, int numFrames,
                                 int quality = 0, const juce::StringPairArray& metadata = {})
{
    juce::MemoryBlock result;
    {
        // The stream writes straight into result from its start.
        auto writer = makeWriter (new juce::MemoryOutputStream (result, false), rate, layout, bits, metadata, quality);
        std::vector<std::vector<int>> channels ((size_t) layout.size(), std::vector<int> ((size_t) numFrames));
        std::vector<const int*> pointers;

        // The inner scope destroys the writer, which completes the header, before the block is
        // returned.
        for (size_t c = 0; c < channels.size(); ++c)
        {
            for (int i = 0; i < numFrames; ++i)
                channels[c][(size_t) i] = (int) ((juce::uint32) (i * 7919 + (int) c * 104729) << 8);
            pointers.push_back (channels[c].data());
        }

        // A null pointer closes the channel list, as the writer expects.
        pointers.push_back (nullptr);
        EXPECT_TRUE (writer->write (pointers.data(), numFrames));
    }
    return result;
}

juce::MemoryBlock guidBytes (int firstField)
{
    // A 16-byte sub-format GUID whose first byte is the given value, which the extensible fmt
    // chunk must carry.
    const juce::uint8 g[] = { (juce::uint8) firstField, 0, 0, 0, 0x00, 0x00, 0x10, 0x00,
                              0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
    return juce::MemoryBlock (g, sizeof (g));
}
} // namespace

TEST (WavAudioFormatWriter, PlainHeaderOfSixteenBitStereo)
{
    const Bytes f (writeToMemory (44100.0, juce::AudioChannelSet::stereo(), 16, 1000));

    // 104 header bytes plus 1000 frames of two 16-bit samples, or 4000 bytes; the RIFF size is the
    // file size less 8, which is 4096.
    ASSERT_EQ (f.size(), 104u + 4000u);
    EXPECT_EQ (f.id (0), "RIFF");
    EXPECT_EQ (f.u32 (4), 4096u) << "96 + 4000";
    EXPECT_EQ (f.id (8), "WAVE");
    // JUNK pads the header so that "data" begins at 96: 12 + (8 + 52) + (8 + 16) for the fmt chunk
    // = 96.
    EXPECT_EQ (f.id (12), "JUNK");
    EXPECT_EQ (f.u32 (16), 52u);
    EXPECT_TRUE (f.zeros (20, 52));
    EXPECT_EQ (f.id (72), "fmt ");
    EXPECT_EQ (f.u32 (76), 16u);
    EXPECT_EQ (f.u16 (80), 1u);
    EXPECT_EQ (f.u16 (82), 2u);
    EXPECT_EQ (f.u32 (84), 44100u);
    // Byte rate 44100 * 4 and block align 4 for two 16-bit channels.
    EXPECT_EQ (f.u32 (88), 176400u);
    EXPECT_EQ (f.u16 (92), 4u);
    EXPECT_EQ (f.u16 (94), 16u);
    EXPECT_EQ (f.id (96), "data");
    EXPECT_EQ (f.u32 (100), 4000u);

    // First frame: the top 16 bits of each channel's first sample.
    EXPECT_EQ (f.u16 (104), (juce::uint16) (((juce::uint32) 0 << 8) >> 16));
    // The right channel's first sample is 104729 << 8; keeping its top 16 bits gives 104729 >> 8 =
    // 409.
    EXPECT_EQ (f.u16 (106), (juce::uint16) (((juce::uint32) (104729 << 8)) >> 16));
}

TEST (WavAudioFormatWriter, HeaderWithoutSamplesIsComplete)
{
    HeadKeepingOutputStream head;
    {
        auto writer = makeWriter (new ForwardingOutputStream (head), 48000.0, juce::AudioChannelSet::mono(), 24);
        // Complete right after creation, before any sample.
        ASSERT_EQ (head.size, 104u);
        EXPECT_EQ (head.u32At (4), 96u);
        EXPECT_EQ (head.idAt (96), "data");
        EXPECT_EQ (head.u32At (100), 0u);
        // 24 bits at quality 0 gives integer samples.
        EXPECT_FALSE (writer->isFloatingPoint());
    }
    // Destroying a writer that wrote nothing adds nothing to the 104 bytes.
    EXPECT_EQ (head.size, 104u);
}

TEST (WavAudioFormatWriter, ExtensibleFormatForFivePointOne)
{
    const Bytes f (writeToMemory (48000.0, juce::AudioChannelSet::create5point1(), 24, 10));

    EXPECT_EQ (f.id (0), "RIFF");
    // Ten frames of six 24-bit channels are 180 bytes, so the RIFF size is 96 + 180.
    EXPECT_EQ (f.u32 (4), 96u + 180u);
    EXPECT_EQ (f.id (12), "JUNK");
    // The extensible fmt chunk is 40 bytes, so JUNK shrinks to 28 to keep "data" at 96: 12 + 36 +
    // 48 = 96.
    EXPECT_EQ (f.u32 (16), 28u);
    EXPECT_TRUE (f.zeros (20, 28));
    EXPECT_EQ (f.id (48), "fmt ");
    EXPECT_EQ (f.u32 (52), 40u);
    EXPECT_EQ (f.u16 (56), 0xfffeu);
    EXPECT_EQ (f.u16 (58), 6u);
    EXPECT_EQ (f.u32 (60), 48000u);
    // Block align is 6 channels * 3 bytes = 18, and the byte rate is 48000 * 18.
    EXPECT_EQ (f.u32 (64), 48000u * 18u);
    EXPECT_EQ (f.u16 (68), 18u);
    EXPECT_EQ (f.u16 (70), 24u);
    // Extension size 22, valid bits 24, the 5.1 mask 0x3f, then the sub-format GUID from offset
    // 80.
    EXPECT_EQ (f.u16 (72), 22u);
    EXPECT_EQ (f.u16 (74), 24u);
    EXPECT_EQ (f.u32 (76), 0x3fu);
    EXPECT_EQ (juce::MemoryBlock (f.at (80), 16), guidBytes (1));
    EXPECT_EQ (f.id (96), "data");
    EXPECT_EQ (f.u32 (100), 180u);
}

TEST (WavAudioFormatWriter, FormatChunkByLayoutBitsAndQuality)
{
    struct Case
    {
        juce::AudioChannelSet layout;
        int bits, quality;
        bool extensible;
        int tagOrSubFormat;
        bool floating;
    };

    // By these cases, 32 bits at quality 0 or 2 is float (tag or sub-format 3) and at quality 1 is
    // integer (1). Mono and stereo use the plain fmt chunk; every other layout here uses the
    // extensible one.
    const Case cases[] = {
        { juce::AudioChannelSet::mono(), 32, 0, false, 3, true },
        { juce::AudioChannelSet::stereo(), 32, 0, false, 3, true },
        { juce::AudioChannelSet::stereo(), 32, 1, false, 1, false },
        { juce::AudioChannelSet::stereo(), 32, 2, false, 3, true },
        { juce::AudioChannelSet::stereo(), 16, 1, false, 1, false },
        { juce::AudioChannelSet::mono(), 8, 0, false, 1, false },
        { juce::AudioChannelSet::discreteChannels (4), 24, 0, true, 1, false },
        { juce::AudioChannelSet::create5point1(), 32, 0, true, 3, true },
        { juce::AudioChannelSet::create5point1(), 32, 1, true, 1, false },
        { juce::AudioChannelSet::quadraphonic(), 16, 0, true, 1, false },
        { juce::AudioChannelSet::createLCR(), 16, 0, true, 1, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout.getDescription() + " " + juce::String (c.bits) + " bits, quality " + juce::String (c.quality));
        juce::MemoryBlock block;
        {
            auto writer = makeWriter (new juce::MemoryOutputStream (block, false), 44100.0, c.layout, c.bits, {}, c.quality);
            EXPECT_EQ (writer->isFloatingPoint(), c.floating);
        }
        const Bytes f (block);
        // No samples are written, so each file is only the 104-byte header, whichever fmt and fact
        // chunks it holds.
        ASSERT_EQ (f.size(), 104u);
        EXPECT_EQ (f.find ("data"), 96u) << "the header keeps its size";
        const auto fmt = f.find ("fmt ");
        ASSERT_NE (fmt, 0u);

        if (c.extensible)
        {
            EXPECT_EQ (f.u32 (fmt + 4), 40u);
            EXPECT_EQ (f.u16 (fmt + 8), 0xfffeu);
            EXPECT_EQ (juce::MemoryBlock (f.at (fmt + 32), 16), guidBytes (c.tagOrSubFormat));
        }
        else
        {
            // Float is not PCM: its format block says that it has no extension.
            EXPECT_EQ (f.u32 (fmt + 4), c.floating ? 18u : 16u);
            EXPECT_EQ (f.u16 (fmt + 8), (juce::uint16) c.tagOrSubFormat);
            EXPECT_EQ (f.u16 (fmt + 22), (juce::uint16) c.bits);

            if (c.floating)
            {
                // An extension size of 0 follows the 18-byte fmt body of a float file.
                EXPECT_EQ (f.u16 (fmt + 24), 0u);
            }
        }

        const auto fact = f.find ("fact");
        EXPECT_EQ (fact != 0, c.floating) << "a fact chunk for float samples only";

        if (fact != 0)
        {
            EXPECT_EQ (f.u32 (fact + 4), 4u);
            // The fact chunk counts frames, and none are written yet.
            EXPECT_EQ (f.u32 (fact + 8), 0u);
        }
    }
}

// The fact chunk of a float file counts the frames written, in each layout.
TEST (WavAudioFormatWriter, FloatFilesCountTheirFramesInTheFactChunk)
{
    for (const auto& layout : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo(), juce::AudioChannelSet::create5point1() })
    {
        SCOPED_TRACE (layout.getDescription());
        const Bytes f (writeToMemory (48000.0, layout, 32, 1001));
        const auto fact = f.find ("fact");
        ASSERT_NE (fact, 0u);
        EXPECT_EQ (f.u32 (fact + 8), 1001u);
        EXPECT_EQ (f.find ("data"), 96u);
        // 1001 frames of 4-byte samples make 4004 data bytes per channel, or 24024 for 5.1, while
        // the fact chunk holds 1001 in every layout.
        EXPECT_EQ (f.u32 (100), 1001u * 4u * (juce::uint32) layout.size());
    }
}

TEST (WavAudioFormatWriter, ChannelMasks)
{
    // Quadraphonic and LCR get their own masks, and a set built from 0x60f writes 0x60f back.
    EXPECT_EQ (Bytes (writeToMemory (44100.0, juce::AudioChannelSet::quadraphonic(), 16, 1)).u32 (76), 0x33u);
    EXPECT_EQ (Bytes (writeToMemory (44100.0, juce::AudioChannelSet::createLCR(), 16, 1)).u32 (76), 0x7u);
    EXPECT_EQ (Bytes (writeToMemory (44100.0, juce::mod::wavChannelSetFromMask (0x60f, 6), 16, 1)).u32 (76), 0x60fu);

    // Discrete tracks of more than two channels still use the extensible form, with mask 0, so
    // that no reader takes six tracks for 5.1.
    const Bytes discrete (writeToMemory (44100.0, juce::AudioChannelSet::discreteChannels (6), 16, 1));
    EXPECT_EQ (discrete.u16 (56), 0xfffeu);
    EXPECT_EQ (discrete.u32 (76), 0u);

    // A mask read from a file ("ChannelMask") is kept where it describes the layout, mono and
    // stereo included; one that does not is not.
    using CS = juce::AudioChannelSet;
    struct Case { CS layout; const char* mask; bool extensible; juce::uint32 written; };
    // Masks arrive as decimal strings: "63" is 0x3f, "1536" is 0x600 and "1551" is 0x60f. A given
    // mask makes even mono or stereo extensible when it names the layout's own speakers. Otherwise
    // the layout decides: plain stereo, or for 5.1 its own 0x3f rather than the given 0x60f.
    const Case cases[] = {
        { CS::stereo(), "3", true, 3 },
        { CS::mono(), "4", true, 4 },
        { CS::stereo(), "0", false, 0 },
        { CS::stereo(), "63", false, 0 },
        { CS::stereo(), "1536", false, 0 },
        { juce::mod::wavChannelSetFromMask (0x600, 2), "1536", true, 0x600 },
        { CS::discreteChannels (6), "0", true, 0 },
        { CS::create5point1(), "1551", true, 0x3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout.getDescription() + " with mask " + c.mask);
        juce::StringPairArray metadata;
        metadata.set ("ChannelMask", c.mask);
        metadata.set ("MetaDataSource", "WAV");
        const Bytes f (writeToMemory (44100.0, c.layout, 24, 1, 0, metadata));
        EXPECT_EQ (f.u16 (56) == 0xfffeu, c.extensible);
        // The mask at 76 exists only in the extensible form, so plain files are expected to report
        // 0.
        EXPECT_EQ (c.extensible ? f.u32 (76) : 0u, c.written);
        EXPECT_EQ (f.id (96), "data");
    }
}

TEST (WavAudioFormatWriter, SampleConversionPerBitDepth)
{
    // Zero, both extremes, and a value with distinct bytes both positive and negated; -0x12345678
    // is 0xedcba988 as unsigned.
    const int in[] = { 0, 0x7fffffff, (int) 0x80000000, 0x12345678, -0x12345678 };
    const int* channels[] = { in, nullptr };

    struct Case
    {
        int bits;
        std::vector<juce::uint8> expected;
    };

    // Quality 1 keeps 32 bits integer. Each depth keeps the top bits, little-endian and truncated:
    // 0xedcba988 gives cb ed at 16 bits and a9 cb ed at 24. 8-bit adds 128 to the top byte, so
    // 0x7fffffff gives 255 and 0x80000000 wraps to 0.
    const Case cases[] = {
        { 8, { 128, 255, 0, 0x12 + 128, (juce::uint8) ((-0x12345678 >> 24) + 128) } },
        { 16, { 0, 0, 0xff, 0x7f, 0x00, 0x80, 0x34, 0x12, 0xcb, 0xed } },
        { 24, { 0, 0, 0, 0xff, 0xff, 0x7f, 0, 0, 0x80, 0x56, 0x34, 0x12, 0xa9, 0xcb, 0xed } },
        { 32, { 0, 0, 0, 0, 0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0x80, 0x78, 0x56, 0x34, 0x12, 0x88, 0xa9, 0xcb, 0xed } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.bits);
        juce::MemoryBlock block;
        {
            auto writer = makeWriter (new juce::MemoryOutputStream (block, false), 8000.0, juce::AudioChannelSet::mono(), c.bits, {}, 1);
            ASSERT_TRUE (writer->write (channels, 5));
        }
        // Samples start right after the 104-byte header.
        ASSERT_GE (block.getSize(), 104 + c.expected.size());
        EXPECT_EQ (std::vector<juce::uint8> (static_cast<const juce::uint8*> (block.getData()) + 104,
                                             static_cast<const juce::uint8*> (block.getData()) + 104 + c.expected.size()),
                   c.expected);
    }
}

TEST (WavAudioFormatWriter, OddEightBitFileEndsWithPadByte)
{
    const Bytes f (writeToMemory (22050.0, juce::AudioChannelSet::mono(), 8, 5));

    // Five 8-bit samples make an odd data size, so one zero pad byte follows at 109; block align
    // is 1.
    ASSERT_EQ (f.size(), 104u + 5u + 1u);
    EXPECT_EQ (f.u32 (100), 5u) << "the data size leaves the pad byte out";
    EXPECT_EQ (f.u32 (4), 96u + 6u) << "the RIFF size counts it";
    EXPECT_EQ (*f.at (109), 0);
    EXPECT_EQ (f.u16 (92), 1u);
    EXPECT_EQ (*f.at (104), 128) << "silence is 128";
}

TEST (WavAudioFormatWriter, NullEndsTheChannelArrayAndNothingIsReadPastIt)
{
    // 0x40000000 has top byte 0x40, so 8-bit output is 0x40 + 128 = 0xc0 and wider depths end the
    // sample with 0x40.
    std::vector<int> left (4, 0x40000000);
    // Exactly two entries on the heap: reading a third would be caught by the address sanitizer.
    auto channels = std::make_unique<const int*[]> (2);
    channels[0] = left.data();
    channels[1] = nullptr;

    for (int bits : { 8, 16, 24, 32 })
    {
        SCOPED_TRACE (bits);
        juce::MemoryBlock block;
        {
            // LCR has three channels, but only one pointer comes before the null; the channels
            // after it are written as silence, 128 for 8 bits and 0 otherwise.
            auto writer = makeWriter (new juce::MemoryOutputStream (block, false), 44100.0,
                                      juce::AudioChannelSet::createLCR(), bits, {}, 1);
            ASSERT_TRUE (writer->write (channels.get(), 4));
        }
        const auto bytesPerSample = (size_t) bits / 8;
        const auto* data = static_cast<const juce::uint8*> (block.getData()) + 104;
        // Four frames of three channels; even at 8 bits that is 12 bytes, so there is no pad byte.
        ASSERT_EQ (block.getSize(), 104 + 4 * 3 * bytesPerSample);

        for (size_t frame = 0; frame < 4; ++frame)
            for (size_t ch = 1; ch < 3; ++ch)
                for (size_t b = 0; b < bytesPerSample; ++b)
                    EXPECT_EQ (data[(frame * 3 + ch) * bytesPerSample + b], bits == 8 ? 128 : 0);

        EXPECT_EQ (data[bytesPerSample - 1], bits == 8 ? 0xc0 : 0x40) << "the first channel is written";
    }
}

TEST (WavAudioFormatWriter, FlushLeavesACompleteFileAndWritingContinues)
{
    HeadKeepingOutputStream head;
    const int a[] = { 1 << 16, 2 << 16, 3 << 16 };
    const int* channels[] = { a, nullptr };
    // 8-bit mono, so three samples give an odd data size.
    auto writer = makeWriter (new ForwardingOutputStream (head), 44100.0, juce::AudioChannelSet::mono(), 8);

    ASSERT_TRUE (writer->write (channels, 3));
    ASSERT_TRUE (writer->flush());

    // Odd byte count: the flushed file carries its pad byte and correct sizes.
    ASSERT_EQ (head.size, 104u + 4u);
    // 104 + 3 + pad = 108 bytes, so the RIFF size is 108 - 8 = 100.
    EXPECT_EQ (head.u32At (100), 3u);
    EXPECT_EQ (head.u32At (4), 100u);
    EXPECT_EQ (head.head[107], 0);
    EXPECT_EQ (head.position, 107u) << "flush returns to the end of the samples";

    ASSERT_TRUE (writer->write (channels, 3));
    writer.reset();

    // Six samples are even and need no pad: 110 bytes, RIFF size 102. The fourth sample is 1 << 16
    // with top byte 0, so its 8-bit value is 128.
    ASSERT_EQ (head.size, 104u + 6u) << "the next write replaced the pad byte";
    EXPECT_EQ (head.u32At (100), 6u);
    EXPECT_EQ (head.u32At (4), 102u);
    EXPECT_EQ (head.head[107], 128u) << "the fourth sample sits where the pad byte was";
}

TEST (WavAudioFormatWriter, HeaderStartsWhereTheStreamWas)
{
    HeadKeepingOutputStream head;
    auto* stream = &head;
    // Six bytes reach the stream before the writer exists, and the writer must take that position
    // as its file's start.
    stream->writeText ("PREFIX", false, false, nullptr);
    const int a[] = { 0, 0 };
    const int* channels[] = { a, nullptr };
    {
        auto writer = makeWriter (new ForwardingOutputStream (head), 44100.0, juce::AudioChannelSet::mono(), 16);
        ASSERT_TRUE (writer->write (channels, 2));
        ASSERT_TRUE (writer->flush());
        // Two 16-bit samples add 4 bytes; the RIFF size of 100 is measured from the header at 6,
        // not from the stream's start.
        EXPECT_EQ (stream->position, 6u + 104u + 4u);
        EXPECT_EQ (stream->idAt (6), "RIFF");
        EXPECT_EQ (stream->u32At (6 + 4), 100u);
    }
    EXPECT_EQ (stream->idAt (0), "PREF");
}

TEST (WavAudioFormatWriter, FailedWriteKeepsWhatWasWrittenAndRefusesMore)
{
    HeadKeepingOutputStream head;
    auto* stream = &head;
    stream->failWritesBeyond = 104 + 400 + 100; // room for 100 frames, not 200
    std::vector<int> samples (100, 0x01000000);
    const int* channels[] = { samples.data(), nullptr };
    auto writer = makeWriter (new ForwardingOutputStream (head), 44100.0, juce::AudioChannelSet::mono(), 32, {}, 1);

    // 100 frames end at byte 504, within the 604 limit, while the next 100 would end at 904.
    ASSERT_TRUE (writer->write (channels, 100));
    EXPECT_FALSE (writer->write (channels, 100));
    EXPECT_EQ (stream->u32At (100), 400u) << "the header was rewritten for the samples before the failure";
    EXPECT_EQ (stream->u32At (4), 96u + 400u);

    // writeCalls shows whether a refused write touched the stream at all.
    const auto callsAfterFailure = stream->writeCalls;
    EXPECT_FALSE (writer->write (channels, 1));
    EXPECT_EQ (stream->writeCalls, callsAfterFailure) << "a refused write leaves the stream alone";

    stream->failWritesBeyond = std::numeric_limits<juce::uint64>::max();
    EXPECT_FALSE (writer->write (channels, 1)) << "the writer stays failed";
    // Even a flush after the failure leaves the header sized for the 400 bytes written before it.
    writer->flush();
    EXPECT_EQ (stream->u32At (100), 400u);
}

TEST (WavAudioFormatWriter, StreamThatCannotSeekKeepsTheFirstHeader)
{
    HeadKeepingOutputStream head;
    auto* stream = &head;
    // With seeking refused, the writer cannot go back to rewrite the header.
    stream->seekable = false;
    const int a[] = { 0, 0, 0 };
    const int* channels[] = { a, nullptr };
    auto writer = makeWriter (new ForwardingOutputStream (head), 44100.0, juce::AudioChannelSet::mono(), 8);

    EXPECT_EQ (stream->size, 104u) << "the first header needs no seek";
    ASSERT_TRUE (writer->write (channels, 3));
    // flush reports failure because the header cannot be updated, and the data size stays 0.
    EXPECT_FALSE (writer->flush());
    EXPECT_EQ (stream->size, 107u) << "no pad byte lands among the samples";
    EXPECT_EQ (stream->u32At (100), 0u);
}

namespace
{
// 2^20 frames per write call.
constexpr int bigBlockFrames = 1 << 20;

/** Writes a 32-bit mono file of the given number of frames through a head-keeping stream. */
void writeFrames (juce::mod::WavAudioFormatWriter& writer, juce::uint64 frames)
{
    // Allocated once and shared by every call, so each write sends at most 2^20 frames of the same
    // value.
    static const std::vector<int> block ((size_t) bigBlockFrames, 0x3f000000);
    const int* channels[] = { block.data(), nullptr };

    while (frames > 0)
    {
        const auto n = (int) std::min<juce::uint64> (frames, bigBlockFrames);
        // ASSERT_TRUE in this void helper returns only from the helper, not from the calling test.
        ASSERT_TRUE (writer.write (channels, n));
        frames -= (juce::uint64) n;
    }
}
} // namespace

TEST (WavAudioFormatWriter, SwitchesToRF64WhenTheRiffSizeNoLongerFitsWithoutMovingSamples)
{
    HeadKeepingOutputStream head;
    auto* stream = &head;
    auto writer = makeWriter (new ForwardingOutputStream (head), 96000.0, juce::AudioChannelSet::mono(), 32);

    // The largest RIFF size a mono 32-bit file without metadata can have: 0xfffffffc.
    const juce::uint64 lastRiffFrames = (0xfffffffcull - 96) / 4;
    // (0xfffffffc - 96) / 4 = 1073741799 frames, so 96 header bytes plus 4294967196 data bytes
    // give a RIFF size of 0xfffffffc.
    writeFrames (*writer, lastRiffFrames);
    ASSERT_TRUE (writer->flush());

    EXPECT_EQ (stream->idAt (0), "RIFF");
    EXPECT_EQ (stream->u32At (4), 0xfffffffcu);
    EXPECT_EQ (stream->idAt (12), "JUNK");
    // In the plain float header, JUNK holds 38 bytes, the 18-byte fmt chunk sits at 58 and the
    // 12-byte fact chunk at 84, still ending at 96.
    EXPECT_EQ (stream->idAt (58), "fmt ");
    EXPECT_EQ (stream->u32At (62), 18u);
    EXPECT_EQ (stream->u16At (66), 3u);
    EXPECT_EQ (stream->idAt (84), "fact");
    EXPECT_EQ (stream->u32At (92), (juce::uint32) lastRiffFrames);
    EXPECT_EQ (stream->idAt (96), "data");
    EXPECT_EQ (stream->u32At (100), (juce::uint32) (lastRiffFrames * 4));
    EXPECT_EQ (stream->position, 104 + lastRiffFrames * 4);

    // One more frame: the samples are still below 4 GiB, but the RIFF size would wrap to 0.
    writeFrames (*writer, 1);
    ASSERT_TRUE (writer->flush());
    // Data bytes are now 4294967200, below 2^32, yet 96 plus the data is exactly 2^32.
    const auto dataBytes = (lastRiffFrames + 1) * 4;
    ASSERT_LT (dataBytes, 1ull << 32);

    EXPECT_EQ (stream->idAt (0), "RF64");
    EXPECT_EQ (stream->u32At (4), 0xffffffffu);
    EXPECT_EQ (stream->idAt (8), "WAVE");
    // ds64 takes JUNK's place, holding 64-bit RIFF size, data size and frame count plus a table
    // length of 0, for 8 + 28 bytes.
    EXPECT_EQ (stream->idAt (12), "ds64");
    EXPECT_EQ (stream->u32At (16), 28u);
    EXPECT_EQ (stream->u64At (20), 1ull << 32);
    EXPECT_EQ (stream->u64At (28), dataBytes);
    EXPECT_EQ (stream->u64At (36), lastRiffFrames + 1) << "the frame count of float samples, which \"fact\" held";
    EXPECT_EQ (stream->u32At (44), 0u);
    EXPECT_EQ (stream->idAt (48), "fmt ");
    // With fact gone, fmt turns extensible at 40 bytes, so the header still ends at 96: 12 + 36 +
    // 48 = 96.
    EXPECT_EQ (stream->u32At (52), 40u);
    EXPECT_EQ (stream->u16At (56), 0xfffeu);
    EXPECT_EQ (stream->u16At (58), 1u);
    EXPECT_EQ (stream->u32At (60), 96000u);
    EXPECT_EQ (stream->u32At (76), 0u) << "mono keeps mask 0";
    EXPECT_EQ (stream->u32At (80), 3u) << "IEEE float sub-format";
    EXPECT_EQ (stream->idAt (96), "data") << "the samples did not move";
    // The 32-bit sizes in RF64 hold 0xffffffff, and the real values live in ds64.
    EXPECT_EQ (stream->u32At (100), 0xffffffffu);
    EXPECT_EQ (stream->position, 104 + dataBytes);

    // Well past 4 GiB of samples.
    writeFrames (*writer, 300'000'000);
    writer.reset();
    // 300,000,000 frames of 4 bytes add 1,200,000,000 data bytes, and destroying the writer writes
    // the final ds64 values.
    const auto finalBytes = dataBytes + 1'200'000'000ull;
    EXPECT_EQ (stream->idAt (0), "RF64");
    EXPECT_EQ (stream->u64At (20), 96 + finalBytes);
    EXPECT_EQ (stream->u64At (28), finalBytes);
    EXPECT_EQ (stream->u64At (36), finalBytes / 4);
    EXPECT_EQ (stream->size, 104 + finalBytes);
}

TEST (WavAudioFormatWriter, EveryByteOfInterleavedDataForEveryDepthAndWidth)
{
    // A fixed seed makes the random samples repeatable.
    juce::Random random (7);

    for (int bits : { 8, 16, 24, 32 })
        for (int numChannels : { 1, 2, 3, 8, 40 })
        {
            SCOPED_TRACE (juce::String (bits) + " bits, " + juce::String (numChannels) + " channels");
            const int numFrames = 301;
            std::vector<std::vector<int>> channels ((size_t) numChannels, std::vector<int> (numFrames));
            std::vector<const int*> pointers;

            for (auto& ch : channels)
            {
                for (auto& s : ch)
                    s = random.nextInt();
                pointers.push_back (ch.data());
            }

            pointers.push_back (nullptr);
            juce::MemoryBlock block;
            {
                // Quality 1 keeps 32-bit samples integer, and up to 40 discrete channels are
                // written.
                auto writer = makeWriter (new juce::MemoryOutputStream (block, false), 44100.0,
                                          juce::AudioChannelSet::discreteChannels (numChannels), bits, {}, 1);
                // Two calls of different sizes, so the reused block is exercised too.
                ASSERT_TRUE (writer->write (pointers.data(), 200));
                std::vector<const int*> rest;
                for (auto& ch : channels)
                    rest.push_back (ch.data() + 200);
                rest.push_back (nullptr);
                ASSERT_TRUE (writer->write (rest.data(), numFrames - 200));
            }

            const auto bytesPerSample = (size_t) bits / 8;
            const auto dataBytes = (size_t) numFrames * (size_t) numChannels * bytesPerSample;
            // An odd data size gets one pad byte, and since 301 frames is odd, only 8-bit files
            // with 1 or 3 channels hit that case.
            ASSERT_EQ (block.getSize(), 104 + dataBytes + (dataBytes & 1));
            const auto* data = static_cast<const juce::uint8*> (block.getData()) + 104;
            int mismatches = 0;

            for (size_t frame = 0; frame < (size_t) numFrames; ++frame)
                for (size_t c = 0; c < (size_t) numChannels; ++c)
                {
                    const auto s = (juce::uint32) channels[c][frame];
                    const auto* p = data + (frame * (size_t) numChannels + c) * bytesPerSample;
                    juce::uint32 expected = 0, actual = 0;

                    // The bytes are reassembled little-endian.
                    for (size_t b = 0; b < bytesPerSample; ++b)
                        actual |= (juce::uint32) p[b] << (8 * b);

                    // 8-bit keeps the top byte with its sign bit flipped, the same as adding 128,
                    // while other depths keep the sample's top bits.
                    expected = bits == 8 ? ((s >> 24) ^ 0x80) : s >> (32 - bits);
                    mismatches += (expected != actual) ? 1 : 0;
                }

            EXPECT_EQ (mismatches, 0);
        }
}

namespace
{
/** Opens what a head-keeping stream took, at its full size, with the program's reader. */
std::unique_ptr<juce::AudioFormatReader> readBack (const HeadKeepingOutputStream& head)
{
    // The reader gets a stream built from the kept head bytes and the stream's full size.
    juce::mod::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (
        format.createReaderFor (new HeadAndZerosInputStream (head.head, head.size), true));
}
} // namespace

TEST (WavAudioFormatWriter, FilesBeyondFourGigabytesReadBackWithTheirLength)
{
    HeadKeepingOutputStream head;
    auto writer = makeWriter (new ForwardingOutputStream (head), 48000.0, juce::AudioChannelSet::mono(), 32);
    // The same limit as in the RF64 switch test: 1073741799 frames give a RIFF size of 0xfffffffc.
    const juce::uint64 lastRiffFrames = (0xfffffffcull - 96) / 4;

    writeFrames (*writer, lastRiffFrames);
    ASSERT_TRUE (writer->flush());
    {
        auto reader = readBack (head);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((juce::uint64) reader->lengthInSamples, lastRiffFrames);
    }

    // One more frame would wrap the 32-bit RIFF size to 0, so the reader must take the length from
    // ds64.
    writeFrames (*writer, 1);
    ASSERT_TRUE (writer->flush());
    {
        auto reader = readBack (head);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((juce::uint64) reader->lengthInSamples, lastRiffFrames + 1) << "not wrapped to an empty file";
        EXPECT_TRUE (reader->usesFloatingPointData);
    }

    writeFrames (*writer, 400'000'000);
    writer.reset();
    auto reader = readBack (head);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((juce::uint64) reader->lengthInSamples, lastRiffFrames + 1 + 400'000'000);
    EXPECT_EQ (reader->numChannels, 1u);
    EXPECT_EQ (reader->sampleRate, 48000.0);
}

TEST (WavAudioFormatWriter, SamplesJustBelowFourGigabytesWithMetadataSwitchToRF64)
{
    // Data bytes below 2^32, but with the metadata chunks the RIFF size no longer fits 32 bits.
    juce::StringPairArray metadata;
    // These keys add chunks between the header and the samples; "bext" is found at 96.
    metadata.set ("bwav description", "long take");
    metadata.set ("ICMT", "comment");

    HeadKeepingOutputStream head;
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writerBase (format.createWriterFor (new ForwardingOutputStream (head), 44100.0,
                                                                                juce::AudioChannelSet::mono(), 32, metadata, 0));
    ASSERT_NE (writerBase, nullptr);
    // dynamic_cast on a reference throws if the format returns another writer type.
    auto& writer = dynamic_cast<juce::mod::WavAudioFormatWriter&> (*writerBase);
    // (2^32 - 4) / 4 = 1073741823 frames make 2^32 - 4 data bytes, which alone fit 32 bits, while
    // the header and metadata push the RIFF size past that.
    const juce::uint64 frames = ((1ull << 32) - 4) / 4;
    writeFrames (writer, frames);
    writerBase.reset();

    EXPECT_EQ (head.idAt (0), "RF64");
    EXPECT_EQ (head.u64At (28), frames * 4);
    EXPECT_EQ (head.idAt (96), "bext") << "the chunks did not move";
    // The 64-bit RIFF size at 20 is the whole file less 8.
    EXPECT_EQ (head.size - head.u64At (20), 8u) << "the RIFF size covers the whole file";

    auto reader = readBack (head);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((juce::uint64) reader->lengthInSamples, frames);
    EXPECT_EQ (reader->metadataValues["bwav description"], "long take");
    EXPECT_EQ (reader->metadataValues["ICMT"], "comment");
}

TEST (WavAudioFormatWriter, FormatRefusesWhatItCannotWrite)
{
    juce::mod::WavAudioFormat format;
    const auto attempt = [&format] (const juce::AudioChannelSet& layout, int bits)
    {
        auto stream = std::make_unique<juce::MemoryOutputStream>();
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), 44100.0, layout, bits, {}, 0));
        // On failure the unique_ptr still owns the stream and deletes it.
        if (writer != nullptr)
            stream.release(); // the writer owns it now
        return writer != nullptr;
    };

    // The overload taking a plain channel count, here 2, refuses a null stream.
    EXPECT_EQ (format.createWriterFor (nullptr, 44100.0, 2u, 16, {}, 0), nullptr);

    // Only 8, 16, 24 and 32 bits are accepted.
    for (int bits : { 0, 4, 12, 20, 64 })
        EXPECT_FALSE (attempt (juce::AudioChannelSet::stereo(), bits)) << bits;

    for (int bits : { 8, 16, 24, 32 })
        EXPECT_TRUE (attempt (juce::AudioChannelSet::stereo(), bits)) << bits;

    EXPECT_FALSE (attempt (juce::AudioChannelSet(), 16)) << "no channels";
    EXPECT_FALSE (attempt (juce::AudioChannelSet::create7point1point4(), 16)) << "channel types WAVE cannot name";
    EXPECT_TRUE (attempt (juce::AudioChannelSet::discreteChannels (64), 24));

    // Any sample rate is accepted; the header keeps its integer part.
    HeadKeepingOutputStream head;
    {
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new ForwardingOutputStream (head), 44099.9,
                                                                                1u, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        EXPECT_EQ (writer->getFormatName(), "WAV file");
    }
    // 44099.9 is truncated to 44099, not rounded.
    EXPECT_EQ (head.u32At (84), 44099u);
}

TEST (WavAudioFormatWriter, SamplesReadBackThroughTheProgramsReader)
{
    for (int bits : { 8, 16, 24, 32 })
        for (int quality : { 0, 1 })
        {
            SCOPED_TRACE (juce::String (bits) + " bits, quality " + juce::String (quality));
            // Random values in [-0.9, 0.9) over 3 channels and 777 frames, seeded by the bit
            // depth.
            juce::AudioBuffer<float> source (3, 777);
            juce::Random random (bits);
            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 777; ++i)
                    source.setSample (c, i, random.nextFloat() * 1.8f - 0.9f);

            juce::MemoryBlock block;
            juce::mod::WavAudioFormat format;
            {
                std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::MemoryOutputStream (block, false),
                                                                                        44100.0, 3u, bits, {}, quality));
                ASSERT_NE (writer, nullptr);
                ASSERT_TRUE (writer->writeFromAudioSampleBuffer (source, 0, 777));
            }

            std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (block, true), true));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->lengthInSamples, 777);
            // Only 32 bits at a quality other than 1 is float.
            EXPECT_EQ (reader->usesFloatingPointData, bits == 32 && quality != 1);
            juce::AudioBuffer<float> read (3, 777);
            ASSERT_TRUE (reader->read (&read, 0, 777, 0, true, true));
            // 32-bit files must round-trip within 1e-6, and integer depths within two steps of 2 /
            // 2^(bits-1): 2/32768 at 16 bits and 2/128 at 8.
            const auto tolerance = bits == 32 ? 1.0e-6f : 2.0f / (float) (1 << (bits - 1));

            for (int c = 0; c < 3; ++c)
                for (int i = 0; i < 777; ++i)
                    ASSERT_NEAR (read.getSample (c, i), source.getSample (c, i), tolerance) << c << ", " << i;
        }
}
