/*
 * Tests the program's WAV reader against files made by ffmpeg, sox and sndfile-convert, and
 * against RIFF images built by hand with the wav_test_files helpers. For real files, the float
 * output of a peer decoder, taken through floatsFromProgram, is the reference for every sample.
 * Tests that call external programs name them first with WAVORIUM_REQUIRE_PROGRAM. The checks
 * cover integer and float depths at several channel counts, left-aligned integer output,
 * zero-filling past the end and for extra channels, extensible channel masks, RF64 and a fact
 * chunk. Encodings the reader cannot decode must give no reader and leave the caller's stream
 * usable.
 */
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavAudioFormatReader.h"
#include "audiofiles/WavTestFiles.h"

#include <algorithm>
#include <cmath>

using namespace wav_test_files;
using testing_support::TempFolder;

namespace
{
/** Every frame of the file as interleaved floats, read through the framework's float read. */
std::vector<float> readInterleaved (juce::AudioFormatReader& reader)
{
    // The buffer holds every frame at once, and both use-channel flags are true so all channels
    // are filled. Values are then laid out frame by frame: in stereo, frame 3's right sample lands
    // at index 3*2+1 = 7.
    const auto channels = (int) reader.numChannels;
    const auto length = (int) reader.lengthInSamples;
    juce::AudioBuffer<float> buffer (channels, length);
    EXPECT_TRUE (reader.read (&buffer, 0, length, 0, true, true));
    std::vector<float> values ((size_t) channels * (size_t) length);

    for (int i = 0; i < length; ++i)
        for (int ch = 0; ch < channels; ++ch)
            values[(size_t) i * (size_t) channels + (size_t) ch] = buffer.getSample (ch, i);

    return values;
}

// One expression per channel, joined by "|" for aevalsrc, at 220 + 97*ch Hz so each channel
// carries its own tone: three channels give 220, 317 and 414 Hz.
juce::String sineExpressions (int channels)
{
    juce::StringArray exprs;

    for (int ch = 0; ch < channels; ++ch)
        exprs.add ("0.999*sin(2*PI*" + juce::String (220 + 97 * ch) + "*t)");

    return exprs.joinIntoString ("|");
}

juce::String ffmpegLayout (int channels)
{
    // Any count other than 1 or 2 maps to "5.1"; the callers use 1, 2 and 6.
    return channels == 1 ? "mono" : channels == 2 ? "stereo" : "5.1";
}

// A 0.25 s tone at 48000 Hz gives 12000 frames, the length the tests expect. -y lets a later call
// overwrite the same name, and extra arguments go just before the output path.
juce::File makeWithFfmpeg (const juce::File& out, const juce::String& codec, int channels, const juce::StringArray& extra = {})
{
    juce::StringArray args { "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                             "aevalsrc=" + sineExpressions (channels) + ":s=48000:d=0.25:c=" + ffmpegLayout (channels),
                             "-c:a", codec };
    args.addArray (extra);
    args.add (out.getFullPathName());
    EXPECT_TRUE (run (args));
    return out;
}
} // namespace

// One parametrised encoding: the ffmpeg codec name, plus the bit depth and float flag the reader
// must report for it.
struct SampleCase
{
    const char* codec;
    int bits;
    bool isFloat;
};

class WavReaderSamples : public ::testing::TestWithParam<std::tuple<SampleCase, int>> {};

// Our float output against a peer's decode of the same file: sox for 8 to 24 bits (exact), ffmpeg for
// 32-bit integer and float (sox clips 32-bit data through integers) within one float step.
TEST_P (WavReaderSamples, MatchPeerDecoder)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    const auto [sampleCase, channels] = GetParam();
    TempFolder temp;
    const auto file = makeWithFfmpeg (temp["in.wav"], sampleCase.codec, channels);

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "WAV file");
    EXPECT_EQ ((int) reader->numChannels, channels);
    EXPECT_EQ ((int) reader->bitsPerSample, sampleCase.bits);
    EXPECT_EQ (reader->usesFloatingPointData, sampleCase.isFloat);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->lengthInSamples, 12000);
    EXPECT_EQ (reader->getChannelLayout().size(), channels);

    const auto ours = readInterleaved (*reader);
    // Integer depths up to 24 bits come from sox and must match exactly; 32-bit integer and float
    // come from ffmpeg.
    const bool viaSox = sampleCase.bits <= 24;
    const auto reference = viaSox ? floatsFromProgram ({ "sox", file.getFullPathName(), "-t", "f32", "-" })
                                  : floatsFromProgram ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-i",
                                                         file.getFullPathName(), "-f", "f32le", "-" });
    ASSERT_EQ (ours.size(), reference.size());

    // 8388608 is 2^23, so ffmpeg's values may differ by at most 2^-23.
    const float tolerance = viaSox ? 0.0f : 1.0f / 8388608.0f;
    size_t mismatches = 0;

    // The post-increment counts every mismatch but reports only the first five; the final check
    // then fails with the full count.
    for (size_t i = 0; i < ours.size(); ++i)
        if (std::abs (ours[i] - reference[i]) > tolerance && mismatches++ < 5)
            ADD_FAILURE() << "value " << i << ": ours " << ours[i] << ", reference " << reference[i];

    EXPECT_EQ (mismatches, 0u);
}

// Five encodings times three channel counts give fifteen instances, each named from its codec and
// channel count, such as pcm_s16le_2ch.
INSTANTIATE_TEST_SUITE_P (Encodings, WavReaderSamples,
    ::testing::Combine (::testing::Values (SampleCase { "pcm_u8", 8, false }, SampleCase { "pcm_s16le", 16, false },
                                           SampleCase { "pcm_s24le", 24, false }, SampleCase { "pcm_s32le", 32, false },
                                           SampleCase { "pcm_f32le", 32, true }),
                        ::testing::Values (1, 2, 6)),
    [] (const auto& paramInfo) { return juce::String (std::get<0> (paramInfo.param).codec).toStdString() + "_"
                                        + std::to_string (std::get<1> (paramInfo.param)) + "ch"; });

TEST (WavReader, ReadsLeftAlignedIntegersAndFloatBitPatterns)
{
    // 16-bit stereo: 0x1234 and -2; 32-bit float: 0.5 and -0.25.
    const auto pcm = riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)), chunk ("data", bytes ({ 0x34, 0x12, 0xfe, 0xff })) });
    juce::mod::WavAudioFormat format;
    // The MemoryInputStream keeps its own copy of the block, and the reader takes the stream.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (pcm, true), true));
    ASSERT_NE (reader, nullptr);
    // readSamples fills ints left-aligned to 32 bits: bytes 34 12 give 0x1234, shifted by 16 to
    // 0x12340000, and fe ff give -2, which becomes -2*65536.
    int left = 0, right = 0;
    int* dest[] = { &left, &right };
    // The arguments are two destination channels, destination offset 0, file position 0 and one
    // frame.
    EXPECT_TRUE (reader->readSamples (dest, 2, 0, 0, 1));
    EXPECT_EQ (left, 0x12340000);
    EXPECT_EQ (right, -2 * 65536);

    juce::MemoryBlock floats;
    const float values[] = { 0.5f, -0.25f };
    floats.append (values, sizeof (values));
    const auto fl = riff ({ chunk ("fmt ", fmtBody (3, 2, 48000, 32)), chunk ("data", floats) });
    reader.reset (format.createReaderFor (new juce::MemoryInputStream (fl, true), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_TRUE (reader->usesFloatingPointData);
    float out[2][1] = {};
    float* fdest[] = { out[0], out[1] };
    // The float read passes the stored float values through unchanged, so exact equality holds.
    EXPECT_TRUE (reader->read (fdest, 2, 0, 1));
    EXPECT_EQ (out[0][0], 0.5f);
    EXPECT_EQ (out[1][0], -0.25f);
}

TEST (WavReader, ZeroFillsBeyondTheEndAndExtraChannels)
{
    // Ten stereo frames, with left samples 100..109 and right samples 200..209.
    juce::MemoryBlock data;

    for (int i = 0; i < 10; ++i)
    {
        appendU16 (data, (juce::uint32) (100 + i));
        appendU16 (data, (juce::uint32) (200 + i));
    }

    const auto file = riff ({ chunk ("fmt ", fmtBody (1, 2, 8000, 16)), chunk ("data", data) });
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::MemoryInputStream (file, true), true));
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 10);

    // Each vector is filled with -1 so that slots the reader must not touch can be told apart from
    // the zeros it must write.
    std::vector<int> a (20, -1), b (20, -1), c (20, -1);
    int* dest[] = { a.data(), b.data(), c.data() };
    // Three destinations for a two-channel file, writing from destination index 2 and reading 8
    // frames from frame 6. Only frames 6 to 9 exist, so slots 2 to 5 get data, slots 6 to 9 get
    // zeros, and the third channel gets zeros throughout.
    EXPECT_TRUE (reader->readSamples (dest, 3, 2, 6, 8));

    for (int i = 0; i < 2; ++i)
        EXPECT_EQ (a[(size_t) i], -1) << "before the start offset stays untouched";

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (a[(size_t) (2 + i)], (106 + i) << 16);
        EXPECT_EQ (b[(size_t) (2 + i)], (206 + i) << 16);
    }

    for (int i = 6; i < 10; ++i)
    {
        EXPECT_EQ (a[(size_t) i], 0) << "beyond the end";
        EXPECT_EQ (b[(size_t) i], 0);
    }

    for (int i = 2; i < 10; ++i)
        EXPECT_EQ (c[(size_t) i], 0) << "a channel the file does not have";

    // Index 10 lies past the 8 requested slots and stays -1.
    EXPECT_EQ (a[10], -1);

    // Wholly beyond the end, and with null destinations.
    std::fill (a.begin(), a.end(), -1);
    int* sparse[] = { nullptr, a.data() };
    // Starting far past the 10 frames, all 20 requested samples come back zero, and the null first
    // destination is skipped.
    EXPECT_TRUE (reader->readSamples (sparse, 2, 0, 1000000000000LL, 20));
    EXPECT_EQ (std::count (a.begin(), a.end(), 0), 20);
}

TEST (WavReader, ExtensibleLayoutsFromReferencePrograms)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    TempFolder temp;

    struct Case { const char* layout; int channels; int mask; juce::AudioChannelSet expected; };
    using CS = juce::AudioChannelSet;
    // Each ffmpeg layout name, with the channel count and mask the file must carry and the channel
    // set the reader must build from that mask.
    const Case cases[] = {
        { "5.1(side)", 6, 0x60f, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::LFE,
                                                               CS::leftSurroundSide, CS::rightSurroundSide }) },
        { "7.1", 8, 0x63f, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::LFE, CS::leftSurround,
                                                         CS::rightSurround, CS::leftSurroundSide, CS::rightSurroundSide }) },
        { "5.1", 6, 0x3f, CS::create5point1() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout);
        // Files are named by channel count, so the two six-channel layouts share one name and the
        // second overwrites the first.
        const auto file = temp[juce::String (c.channels) + ".wav"];
        // anullsrc writes 0.01 s of silence at 48000 Hz; only the header matters here.
        ASSERT_TRUE (run ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "anullsrc=r=48000:cl=" + juce::String (c.layout), "-t", "0.01", "-c:a", "pcm_s16le",
                            file.getFullPathName() }));
        auto reader = openWav (file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->numChannels, c.channels);
        // The reader reports the mask as a decimal string, compared here with c.mask converted by
        // juce::String.
        EXPECT_EQ (reader->metadataValues["ChannelMask"], juce::String (c.mask));
        EXPECT_EQ (reader->metadataValues["MetaDataSource"], "WAV");
        EXPECT_EQ (reader->getChannelLayout(), c.expected);
    }
}

TEST (WavReader, Rf64FromReferencePrograms)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-convert");
    TempFolder temp;
    // The 24-bit stereo source is written out three more times: by ffmpeg forced to RF64, and
    // twice by sndfile-convert, which picks the container from the .rf64 and .wavex extensions.
    const auto source = makeWithFfmpeg (temp["src.wav"], "pcm_s24le", 2);
    const auto viaFfmpeg = temp["ffmpeg.wav"];
    ASSERT_TRUE (run ({ "ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", source.getFullPathName(),
                        "-c:a", "pcm_s24le", "-rf64", "always", viaFfmpeg.getFullPathName() }));
    const auto viaSndfile = temp["sndfile.rf64"];
    ASSERT_TRUE (run ({ "sndfile-convert", "-pcm24", source.getFullPathName(), viaSndfile.getFullPathName() }));
    const auto extensible = temp["ext.wavex"];
    ASSERT_TRUE (run ({ "sndfile-convert", "-pcm24", source.getFullPathName(), extensible.getFullPathName() }));

    // The source, as decoded by the program's own reader, is the reference for all three copies.
    auto original = openWav (source);
    ASSERT_NE (original, nullptr);
    const auto expected = readInterleaved (*original);

    for (auto file : { viaFfmpeg, viaSndfile, extensible })
    {
        SCOPED_TRACE (file.getFileName());
        juce::mod::WavAudioFormat format;
        // The concrete reader type is needed to reach isRF64.
        std::unique_ptr<juce::mod::WavAudioFormatReader> reader (
            dynamic_cast<juce::mod::WavAudioFormatReader*> (format.createReaderFor (file.createInputStream().release(), true)));
        ASSERT_NE (reader, nullptr);
        // Only the .wavex copy is expected not to be RF64.
        EXPECT_EQ (reader->isRF64, file != extensible);
        EXPECT_EQ (reader->lengthInSamples, 12000);
        EXPECT_EQ (readInterleaved (*reader), expected);
    }
}

TEST (WavReader, SoxExtensibleWithFactChunk)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    TempFolder temp;
    const auto file = temp["sox24.wav"];
    // 0.1 s at 44100 Hz gives 4410 frames, with one sine per channel.
    ASSERT_TRUE (run ({ "sox", "-n", "-r", "44100", "-c", "3", "-b", "24", "-e", "signed-integer",
                        file.getFullPathName(), "synth", "0.1", "sine", "300", "sine", "500", "sine", "700" }));
    juce::MemoryBlock bytesOfFile;
    ASSERT_TRUE (file.loadFileAsData (bytesOfFile));
    const auto* begin = static_cast<const char*> (bytesOfFile.getData());
    const char fact[] = "fact";
    // The search runs over every byte of the file for the four letters, leaving out the string's
    // terminator. It confirms the precondition without parsing any chunks.
    ASSERT_NE (std::search (begin, begin + bytesOfFile.getSize(), fact, fact + 4), begin + bytesOfFile.getSize())
        << "sox should write a fact chunk here";

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 3u);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 4410);
    EXPECT_EQ (readInterleaved (*reader), floatsFromProgram ({ "sox", file.getFullPathName(), "-t", "f32", "-" }));
}

TEST (WavReader, EncodingsWeCannotDecodeGiveNoReader)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    TempFolder temp;
    // 64-bit float, A-law, IMA ADPCM and u-law, each of which the reader must refuse.
    const juce::StringArray encodings[] = {
        { "-b", "64", "-e", "floating-point" },
        { "-e", "a-law" },
        { "-e", "ima-adpcm" },
        { "-e", "u-law" },
    };

    for (const auto& encoding : encodings)
    {
        SCOPED_TRACE (encoding.joinIntoString (" "));
        // The same name is reused, and sox overwrites it each round.
        const auto file = temp["x.wav"];
        juce::StringArray args { "sox", "-n", "-r", "8000", "-c", "1" };
        args.addArray (encoding);
        args.addArray ({ file.getFullPathName(), "synth", "0.1", "sine", "300" });
        ASSERT_TRUE (run (args));

        // The caller keeps its stream when no reader comes back.
        juce::mod::WavAudioFormat format;
        auto stream = file.createInputStream();
        // With deleteStreamIfOpeningFails false, the stream stays owned by the unique_ptr, and
        // setPosition(0) shows it is still alive and usable.
        EXPECT_EQ (format.createReaderFor (stream.get(), false), nullptr);
        EXPECT_TRUE (stream->setPosition (0));
    }
}
