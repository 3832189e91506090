/*
 * Builds small WAVE files in memory, many of them malformed or lying about their sizes, and opens
 * each through `WavAudioFormat` to check two things: which ones give a reader, and how long each
 * reader says it is. The table test also checks every opened reader for a positive rate and
 * channel count, and reads it at the start and across its end. Further tests cover very wide
 * frames, an unsigned channel count, and who deletes the stream when opening fails. They also
 * cover how WAVE files tagged as Ogg Vorbis are passed on to the Ogg Vorbis format.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavTestFiles.h"

using namespace wav_test_files;

namespace
{
// Returns null when the format gives no reader, or gives one that is not a `WavAudioFormatReader`;
// the reader owns the stream it is handed.
std::unique_ptr<juce::mod::WavAudioFormatReader> open (const juce::MemoryBlock& file)
{
    juce::mod::WavAudioFormat format;
    // The stream keeps its own copy (an empty block has no data to copy).
    auto* stream = file.isEmpty() ? new juce::MemoryInputStream (nullptr, 0, false) : new juce::MemoryInputStream (file, true);
    auto* reader = format.createReaderFor (stream, true);
    return std::unique_ptr<juce::mod::WavAudioFormatReader> (dynamic_cast<juce::mod::WavAudioFormatReader*> (reader));
}

// Left channel counts up from 0 and right counts down from 0, two bytes each, so 4 frames are 16
// bytes.
juce::MemoryBlock pcm16Stereo (int frames)
{
    juce::MemoryBlock data;

    for (int i = 0; i < frames; ++i)
    {
        appendU16 (data, (juce::uint32) i);
        appendU16 (data, (juce::uint32) -i);
    }

    return data;
}

// PCM tag 1, two channels, 48 kHz, 16 bits: four bytes per frame, shared by most cases below.
const auto fmt16 = chunk ("fmt ", fmtBody (1, 2, 48000, 16));

struct BadInput
{
    const char* name;
    juce::MemoryBlock file;
    bool opens;
    // Compared only when not negative; a case that does not open leaves it unused.
    juce::int64 length;   // when it opens
};
} // namespace

// Each lying or unsupported file either gives no reader or a reader whose length is as stated: never
// more whole frames than the file holds after the start of its data.
TEST (WavReaderBadInput, Table)
{
    // Lengths follow from the 4-byte frames of `fmt16`: for example, "inside a frame" keeps 16 - 3
    // = 13 bytes, which is 3 whole frames. For "bits above 64", the frame size comes from the byte
    // rate: 32000 / 8000 Hz gives 4 bytes, or 4 frames from 16 bytes. A byte rate of 24000 gives 3
    // bytes, which two channels cannot share evenly, so that file is refused.
    const BadInput cases[] = {
        { "empty file", {}, false, 0 },
        { "only RIFF WAVE (12 bytes)", riff ({}), false, 0 },
        { "not RIFF", [] { auto b = riff ({ fmt16, chunk ("data", pcm16Stereo (4)) }); b[0] = 'X'; return b; }(), false, 0 },
        { "form type not WAVE", [] { auto b = riff ({ fmt16, chunk ("data", pcm16Stereo (4)) }); b[8] = 'A'; return b; }(), false, 0 },
        { "header cut after the size", bytes ({ 'R', 'I', 'F', 'F', 4, 0, 0, 0 }), false, 0 },
        { "fmt cut short", [] { auto b = riff ({ fmt16 }); b.setSize (30); return b; }(), false, 0 },
        { "fmt of 2 bytes", riff ({ chunk ("fmt ", bytes ({ 1, 0 })), chunk ("data", pcm16Stereo (4)) }), false, 0 },
        { "no fmt", riff ({ chunk ("data", pcm16Stereo (4)) }), false, 0 },
        { "data before fmt", riff ({ chunk ("data", pcm16Stereo (4)), fmt16 }), true, 0 },
        { "plain", riff ({ fmt16, chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "odd unknown chunk is padded", riff ({ fmt16, chunk ("junk", bytes ({ 1, 2, 3 })), chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "zero-size unknown chunk between fmt and data", riff ({ fmt16, chunk ("zero", {}), chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "zero-size unknown chunk before fmt", riff ({ chunk ("zero", {}), fmt16, chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "zero bytes after the data", riff ({ fmt16, chunk ("data", pcm16Stereo (4)), zeros (4096) }), true, 4 },
        { "data runs past the end of the file", riff ({ fmt16, chunk ("data", pcm16Stereo (4), 4000) }), true, 4 },
        { "data runs past the end inside a frame", [] { auto b = riff ({ fmt16, chunk ("data", pcm16Stereo (4), 4000) }); b.setSize (b.getSize() - 3); return b; }(), true, 3 },
        { "RIFF size past the end of the file", riff ({ fmt16, chunk ("data", pcm16Stereo (4)) }, 0xfffffff0), true, 4 },
        { "chunk size past the end of the file", riff ({ fmt16, chunk ("data", pcm16Stereo (4)), chunk ("LIST", bytes ({ 'a', 'd', 't', 'l' }), 0xfffffff0) }), true, 4 },
        { "ADPCM tag", riff ({ chunk ("fmt ", fmtBody (2, 1, 8000, 4)), chunk ("data", zeros (10)) }), false, 0 },
        { "A-law tag", riff ({ chunk ("fmt ", fmtBody (6, 1, 8000, 8)), chunk ("data", zeros (10)) }), false, 0 },
        { "12 bits", riff ({ chunk ("fmt ", fmtBody (1, 2, 8000, 12)), chunk ("data", zeros (30)) }), false, 0 },
        { "20 bits", riff ({ chunk ("fmt ", fmtBody (1, 2, 8000, 20)), chunk ("data", zeros (50)) }), false, 0 },
        { "64-bit float", riff ({ chunk ("fmt ", fmtBody (3, 1, 8000, 64)), chunk ("data", zeros (16)) }), false, 0 },
        { "16-bit float", riff ({ chunk ("fmt ", fmtBody (3, 1, 8000, 16)), chunk ("data", zeros (16)) }), false, 0 },
        { "8-bit float", riff ({ chunk ("fmt ", fmtBody (3, 1, 8000, 8)), chunk ("data", zeros (16)) }), false, 0 },
        { "no channels", riff ({ chunk ("fmt ", fmtBody (1, 0, 8000, 16)), chunk ("data", zeros (16)) }), false, 0 },
        { "sample rate 0", riff ({ chunk ("fmt ", fmtBody (1, 1, 0, 16)), chunk ("data", zeros (16)) }), false, 0 },
        { "bits 0", riff ({ chunk ("fmt ", fmtBody (1, 1, 8000, 0)), chunk ("data", zeros (16)) }), false, 0 },
        { "bits above 64 sized from the byte rate", riff ({ chunk ("fmt ", fmtBody (1, 2, 8000, 0xffff, 32000)), chunk ("data", zeros (16)) }), true, 4 },
        { "bits above 64 with a byte rate of odd frames", riff ({ chunk ("fmt ", fmtBody (1, 2, 8000, 0xffff, 24000)), chunk ("data", zeros (16)) }), false, 0 },
        { "extensible fmt of 18 bytes", [] { auto body = extensibleFmtBody (2, 48000, 16, 3, SubFormat::pcm); body.setSize (18);
                                             // At 18 bytes the body keeps only the base fields and
                                             // the extension size, so the extensible fields are
                                             // absent and the file is refused.
                                             return riff ({ chunk ("fmt ", body), chunk ("data", pcm16Stereo (4)) }); }(), false, 0 },
        { "extensible integer", riff ({ chunk ("fmt ", extensibleFmtBody (2, 48000, 16, 3, SubFormat::pcm)), chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "extensible ambisonic", riff ({ chunk ("fmt ", extensibleFmtBody (2, 48000, 16, 0, SubFormat::ambisonicPcm)), chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "extensible unknown sub-format", riff ({ chunk ("fmt ", extensibleFmtBody (2, 48000, 16, 3, SubFormat::other)), chunk ("data", pcm16Stereo (4)) }), false, 0 },
        { "extensible 24-bit float", riff ({ chunk ("fmt ", extensibleFmtBody (2, 48000, 24, 3, SubFormat::ieeeFloat)), chunk ("data", zeros (24)) }), false, 0 },
        { "RF64 without ds64", [] { auto b = riff ({ fmt16, chunk ("data", pcm16Stereo (4)) }); b.copyFrom ("RF64", 0, 4); return b; }(), false, 0 },
        { "ds64 shorter than 28 bytes", rf64 (16, { fmt16, chunk ("data", pcm16Stereo (4)) }, -1, 24), false, 0 },
        { "RF64", rf64 (16, { fmt16, chunk ("data", pcm16Stereo (4), 0xffffffff) }), true, 4 },
        { "RF64 with a negative data size", rf64 (-16, { fmt16, chunk ("data", pcm16Stereo (4), 0xffffffff) }), true, 0 },
        { "RF64 with the largest data size", rf64 (std::numeric_limits<juce::int64>::max(), { fmt16, chunk ("data", pcm16Stereo (4)) }), true, 4 },
        { "RF64 data size past the end of the file", rf64 (4000, { fmt16, chunk ("data", pcm16Stereo (4), 0xffffffff) }), true, 4 },
        { "RF64 with the largest RIFF size", rf64 (16, { fmt16, chunk ("data", pcm16Stereo (4)) }, std::numeric_limits<juce::int64>::max()), true, 4 },
        { "RF64 with a negative RIFF size", rf64 (16, { fmt16, chunk ("data", pcm16Stereo (4)) }, std::numeric_limits<juce::int64>::min()), false, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto reader = open (c.file);
        // A mismatch stops this case here, since the checks below need a reader.
        ASSERT_EQ (reader != nullptr, c.opens);

        if (reader == nullptr)
            continue;

        // These hold for every reader that opens, whatever its stated length.
        EXPECT_GT (reader->sampleRate, 0.0);
        EXPECT_GT (reader->numChannels, 0u);
        EXPECT_GE (reader->lengthInSamples, 0);

        // Every case in the table has a length of 0 or more, so each opened reader's length is
        // compared.
        if (c.length >= 0)
        {
            EXPECT_EQ (reader->lengthInSamples, c.length);
        }

        // Reads at the start and across the end never fail and fill every destination.
        const auto channels = (int) reader->numChannels + 1;
        // One channel more than the file has, each slot preset to a value no read should leave
        // behind, so unwritten slots show up.
        std::vector<std::vector<int>> buffers ((size_t) channels, std::vector<int> (64, 0x5a5a5a5a));
        std::vector<int*> dest;

        for (auto& b : buffers)
            dest.push_back (b.data());

        // 64 frames from the start go past the end of every file here: the part past the length
        // must still be filled, and the call must succeed.
        EXPECT_TRUE (reader->readSamples (dest.data(), channels, 0, 0, 64));
        // Starts three frames before the end, or at 0 when the length is under 3, so the read
        // crosses the end.
        EXPECT_TRUE (reader->readSamples (dest.data(), channels, 0, juce::jmax ((juce::int64) 0, reader->lengthInSamples - 3), 64));

        // Every slot of every channel, including the one past the file's channels, was written.
        for (auto& b : buffers)
            for (auto v : b)
                ASSERT_NE (v, 0x5a5a5a5a);

        // The extra channel, which the file does not have, reads as zeros.
        EXPECT_EQ (std::count (buffers.back().begin(), buffers.back().end(), 0), 64);
    }
}

// A frame wider than the read buffer (2,000 channels of 24 bits) reads in whole frames.
TEST (WavReaderBadInput, FrameLargerThanTheReadBuffer)
{
    // 2000 channels of 3 bytes give a 6000-byte frame.
    constexpr int channels = 2000, frames = 3;
    juce::MemoryBlock data;

    for (int f = 0; f < frames; ++f)
        for (int ch = 0; ch < channels; ++ch)
        {
            // Each sample is stored as three little-endian bytes; channel 199 of frame 2, for
            // example, holds 599.
            const auto v = (juce::uint32) (ch * 3 + f);
            const juce::uint8 b[] = { (juce::uint8) v, (juce::uint8) (v >> 8), (juce::uint8) (v >> 16) };
            data.append (b, 3);
        }

    // 24-bit PCM with no byte rate given, so the frame size comes from channels times bytes per
    // sample.
    auto reader = open (riff ({ chunk ("fmt ", fmtBody (1, channels, 48000, 24)), chunk ("data", data) }));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, frames);
    EXPECT_EQ (reader->bytesPerFrame, 6000);
    EXPECT_EQ (reader->getChannelLayout().size(), channels);

    std::vector<std::vector<int>> buffers (channels, std::vector<int> (frames + 1));
    std::vector<int*> dest;

    for (auto& b : buffers)
        dest.push_back (b.data());

    // Asks for one frame past the three the file holds, across the end.
    EXPECT_TRUE (reader->readSamples (dest.data(), channels, 0, 0, frames + 1));

    // Every 199th channel is checked (0, 199, ... 1990). Each 24-bit value comes back shifted into
    // the top of a 32-bit int, so 599 reads as 599 * 256 = 153344.
    for (int ch = 0; ch < channels; ch += 199)
        for (int f = 0; f < frames; ++f)
            EXPECT_EQ (buffers[(size_t) ch][(size_t) f], (ch * 3 + f) * 256);
}

// The channel count is an unsigned 16-bit field: 0x8002 is 32,770 channels, not a negative number.
TEST (WavReaderBadInput, ChannelCountIsUnsigned)
{
    constexpr int channels = 0x8002;
    // With 8-bit samples a frame is 32770 bytes, so 65540 data bytes make 2 frames.
    auto reader = open (riff ({ chunk ("fmt ", fmtBody (1, channels, 8000, 8)), chunk ("data", zeros (channels * 2)) }));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, (unsigned int) channels);
    EXPECT_EQ (reader->lengthInSamples, 2);

    // A byte rate of 0: 65535 channels of 2 bytes give 131070-byte frames, and the data holds
    // exactly one.
    auto wide = open (riff ({ chunk ("fmt ", fmtBody (1, 0xffff, 8000, 16, 0)), chunk ("data", zeros (0xffff * 2)) }));
    ASSERT_NE (wide, nullptr) << "the byte rate is not used";
    EXPECT_EQ (wide->numChannels, 65535u);
    EXPECT_EQ (wide->lengthInSamples, 1);
}

TEST (WavReaderBadInput, StreamIsLeftToTheCallerOnlyWhenAsked)
{
    // An ADPCM tag with no data chunk, so opening fails.
    const auto junk = riff ({ chunk ("fmt ", fmtBody (2, 1, 8000, 4)) });
    juce::mod::WavAudioFormat format;
    // The stream refers to `junk` rather than copying it, and stays owned by this test.
    juce::MemoryInputStream kept (junk, false);
    // With `false`, a failed open leaves the stream alive and usable.
    EXPECT_EQ (format.createReaderFor (&kept, false), nullptr);
    ASSERT_TRUE (kept.setPosition (0));
    EXPECT_EQ (kept.readInt(), juce::ByteOrder::littleEndianInt ("RIFF")) << "the stream is still ours to use";

    // With `true`, the format takes the stream even when it gives no reader.
    EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (junk, true), true), nullptr);
    // A null stream gives no reader, even when ownership is offered.
    EXPECT_EQ (format.createReaderFor (nullptr, true), nullptr);
}

// A WAVE file carrying Ogg Vorbis goes to the Ogg Vorbis format, with the stream at the file's start.
TEST (WavReaderBadInput, OggVorbisInWaveIsHandedOn)
{
    // Each of these format tags marks the data as Ogg Vorbis.
    for (int tag : { 0x674f, 0x6750, 0x6751, 0x676f, 0x6770, 0x6771 })
    {
        const auto file = riff ({ chunk ("fmt ", fmtBody (tag, 2, 44100, 16)), chunk ("data", zeros (64)) });
        // Constructed directly, the reader flags the Ogg Vorbis sub-format, sets no sample rate,
        // and leaves the stream back at byte 0 for the Ogg Vorbis format to read.
        juce::mod::WavAudioFormatReader parsed (new juce::MemoryInputStream (file, true));
        EXPECT_TRUE (parsed.isSubformatOggVorbis);
        EXPECT_EQ (parsed.sampleRate, 0.0);
        EXPECT_EQ (parsed.input->getPosition(), 0);

        juce::mod::WavAudioFormat format;
        juce::MemoryInputStream kept (file, false);
        // The data is zeros, so the Ogg Vorbis format finds nothing to decode and no reader comes
        // back, with or without ownership.
        EXPECT_EQ (format.createReaderFor (&kept, false), nullptr) << "no Ogg pages in there";
        EXPECT_EQ (format.createReaderFor (new juce::MemoryInputStream (file, true), true), nullptr);
    }
}

// A real Ogg Vorbis stream inside a WAVE file opens through the Ogg Vorbis format.
TEST (WavReaderBadInput, OggVorbisInWaveOpensAsOggVorbis)
{
    // The test is skipped when sox is not installed.
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    testing_support::TempFolder temp;
    const auto ogg = temp["tone.ogg"];
    // 0.2 s at 44100 Hz is 8820 frames; the check at the end allows 10 either way.
    ASSERT_TRUE (run ({ "sox", "-n", "-r", "44100", "-c", "2", ogg.getFullPathName(), "synth", "0.2", "sine", "440" }));
    juce::MemoryBlock oggBytes;
    ASSERT_TRUE (ogg.loadFileAsData (oggBytes));

    const auto file = riff ({ chunk ("fmt ", fmtBody (0x6771, 2, 44100, 16)), chunk ("data", oggBytes) });
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), juce::OggVorbisAudioFormat().getFormatName());
    EXPECT_EQ (reader->sampleRate, 44100.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_NEAR ((double) reader->lengthInSamples, 8820.0, 10.0);
}
