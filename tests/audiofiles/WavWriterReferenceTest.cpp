// Our files as other programs see them: soxi, ffprobe and libsndfile's tools.
#include "audiofiles/WavAudioFormat.h"
#include "support/TestSupport.h"

using testing_support::findProgram;
using testing_support::runProgram;
using testing_support::TempFolder;

namespace
{
// Runs a program and records a failure, without stopping the test, when it did not start or exited
// with a code other than 0. Each failure message carries the command line, plus the output when
// the exit code was wrong. The output is returned in every case, so a caller can still check its
// text after a failed run.
juce::String run (const juce::StringArray& args)
{
    const auto result = runProgram (args);
    EXPECT_TRUE (result.started) << args.joinIntoString (" ");
    EXPECT_EQ (result.exitCode, 0) << args.joinIntoString (" ") << "\n" << result.output;
    return result.output;
}

/** Standard output only (soxi writes its warnings to standard error). */
juce::String runForStdout (const juce::StringArray& args)
{
    // ok starts false, so a run that never reports success still fails the expectation below.
    bool ok = false;
    const auto out = testing_support::runProgramForStdout (args, &ok);
    EXPECT_TRUE (ok) << args.joinIntoString (" ");
    return out.toString();
}

/** Output with every run of white space made one space, so column padding does not matter. */
juce::String collapsed (const juce::String& text)
{
    juce::String out;
    bool inSpace = false;

    for (auto c : text)
    {
        if (juce::CharacterFunctions::isWhitespace (c))
        {
            inSpace = true;
            continue;
        }

        // A space is written only after some output exists and only before the next visible
        // character, so leading and trailing white space vanish: "  fmt  :\t18\n" becomes "fmt :
        // 18".
        if (inSpace && out.isNotEmpty())
            out << ' ';

        out << juce::String::charToString (c);
        inSpace = false;
    }

    return out;
}

// Writes uniform noise in [-0.5, 0.5) at 48000 Hz and passes quality to the writer as its option
// index. In the cases below, 32 bits with quality 0 is expected to read back as float, and with
// quality 1 as signed integer. Returns false if no writer was made or the write failed.
bool writeNoise (const juce::File& file, int numChannels, int bits, int quality, int frames,
                 const juce::StringPairArray& metadata = {})
{
    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0,
                                                                            (unsigned) numChannels, bits, metadata, quality));
    if (writer == nullptr)
        return false;

    juce::AudioBuffer<float> buffer (numChannels, frames);
    // Seeding with the frame count makes every case write the same noise on every run.
    juce::Random random (frames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);

    // The writer is released when the function returns, so the file is complete before any tool
    // reads it.
    return writer->writeFromAudioSampleBuffer (buffer, 0, frames);
}
} // namespace

TEST (WavWriterReference, SoxiAndFfprobeSeeWhatWeWrote)
{
    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    WAVORIUM_REQUIRE_PROGRAM ("ffprobe");

    struct Case
    {
        int bits, quality, channels, frames;
        const char* soxEncoding;
        const char* ffmpegCodec;
    };

    // The 8-bit mono case has 4801 frames, which is a data chunk of 4801 bytes, an odd size. The
    // 6-channel 24-bit case is 1000 × 6 × 3 = 18000 bytes.
    const Case cases[] = {
        { 32, 0, 2, 4800, "Floating Point PCM", "pcm_f32le" },
        { 32, 1, 2, 4800, "Signed Integer PCM", "pcm_s32le" },
        { 24, 0, 6, 1000, "Signed Integer PCM", "pcm_s24le" },
        { 16, 0, 1, 4801, "Signed Integer PCM", "pcm_s16le" },
        { 8, 0, 1, 4801, "Unsigned Integer PCM", "pcm_u8" },
    };

    TempFolder folder;

    for (const auto& c : cases)
    {
        // For example, bits 24, quality 0 and 6 channels give "24-0-6.wav", so every case writes
        // its own file.
        const auto name = juce::String (c.bits) + "-" + juce::String (c.quality) + "-" + juce::String (c.channels) + ".wav";
        SCOPED_TRACE (name);
        const auto file = folder[name];
        ASSERT_TRUE (writeNoise (file, c.channels, c.bits, c.quality, c.frames));
        const auto path = file.getFullPathName();
        const auto soxi = findProgram ("soxi");

        // soxi -s prints the samples per channel, which is the frame count. -r, -c, -b and -e
        // print the rate, the channels, the bits per sample and the encoding name that the case
        // table expects.
        EXPECT_EQ (runForStdout ({ soxi, "-s", path }).trim(), juce::String (c.frames));
        EXPECT_EQ (runForStdout ({ soxi, "-r", path }).trim(), "48000");
        EXPECT_EQ (runForStdout ({ soxi, "-c", path }).trim(), juce::String (c.channels));
        EXPECT_EQ (runForStdout ({ soxi, "-b", path }).trim(), juce::String (c.bits));
        EXPECT_EQ (runForStdout ({ soxi, "-e", path }).trim(), c.soxEncoding);

        // -v error hides the banner. default=nw=1 prints bare key=value lines, so the contains
        // checks below can match text such as "codec_name=pcm_s24le". duration_ts is expected to
        // equal the frame count.
        const auto probe = run ({ findProgram ("ffprobe"), "-v", "error", "-show_entries",
                                  "stream=codec_name,sample_rate,channels,duration_ts", "-of", "default=nw=1", path });
        EXPECT_TRUE (probe.contains ("codec_name=" + juce::String (c.ffmpegCodec))) << probe;
        EXPECT_TRUE (probe.contains ("sample_rate=48000")) << probe;
        EXPECT_TRUE (probe.contains ("channels=" + juce::String (c.channels))) << probe;
        EXPECT_TRUE (probe.contains ("duration_ts=" + juce::String (c.frames))) << probe;
    }
}

// Writes a 24-bit mono file carrying bext, INFO, cue and sampler metadata, then checks the chunk
// sizes and fields that sndfile-info lists. data : 14400 is 4800 frames × 3 bytes. cue : 52 is a
// 4-byte count plus two 24-byte cue points. smpl : 60 is the 36-byte sampler header plus one
// 24-byte loop.
TEST (WavWriterReference, SndfileInfoShowsOurMetadataChunks)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");
    TempFolder folder;
    juce::StringPairArray m;
    m.set ("bwav description", "Scene 4 take 2");
    m.set ("bwav originator", "Wavorium");
    m.set ("bwav originator ref", "FRVRN0000001");
    m.set ("bwav origination date", "2024-03-01");
    m.set ("bwav origination time", "08:15:00");
    m.set ("bwav time reference", "172800000");
    m.set ("bwav coding history", "A=PCM,F=48000,W=24,M=mono");
    m.set ("INAM", "My Title");
    m.set ("IART", "The Artist");
    m.set ("ICMT", "A comment");
    m.set ("NumCuePoints", "2");
    m.set ("Cue0Identifier", "1");
    m.set ("Cue0Offset", "1000");
    m.set ("Cue1Identifier", "2");
    m.set ("Cue1Offset", "2500");
    m.set ("MidiUnityNote", "64");
    m.set ("NumSampleLoops", "1");
    m.set ("Loop0Start", "100");
    m.set ("Loop0End", "900");

    const auto file = folder["meta.wav"];
    ASSERT_TRUE (writeNoise (file, 1, 24, 0, 4800, m));
    // The listing is collapsed because sndfile-info pads its columns, and the expected strings use
    // single spaces.
    const auto info = collapsed (run ({ findProgram ("sndfile-info"), file.getFullPathName() }));

    for (auto expected : { "bext :", "smpl : 60", "Midi Note : 64", "Loop Count : 1", "Start : 100 End : 900",
                           "cue : 52", "Count : 2", "Cue ID : 1 Pos : 0 Chunk : data", "Offset : 1000", "Cue ID : 2 Pos : 1",
                           "Offset : 2500", "INFO", "IART : The Artist", "ICMT : A comment", "INAM : My Title",
                           "data : 14400", "Frames : 4800" })
        EXPECT_TRUE (info.contains (expected)) << expected << "\n" << info;

    // --broadcast prints the bext fields. The time reference of 172800000 samples at 48000 Hz
    // shows as 3600 seconds.
    const auto broadcast = collapsed (run ({ findProgram ("sndfile-info"), "--broadcast", file.getFullPathName() }));

    for (auto expected : { "Description : Scene 4 take 2", "Originator : Wavorium", "Origination ref : FRVRN0000001",
                           "Origination date : 2024-03-01", "Origination time : 08:15:00", "(3600.000000 seconds)",
                           "Coding history : A=PCM,F=48000,W=24,M=mono" })
        EXPECT_TRUE (broadcast.contains (expected)) << expected << "\n" << broadcast;
}

// For each format, sox synthesises a 0.3-second source file. The source is copied through this
// format's reader and writer with the same rate, channels and bit depth. sndfile-cmp must then
// exit with 0, meaning it found the sample data equal.
TEST (WavWriterReference, SndfileCmpFindsOurSamplesEqualToTheSource)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-cmp");
    TempFolder folder;

    struct Case
    {
        int bits;
        const char* encoding;
        int channels;
    };

    for (const auto& c : { Case { 16, "signed-integer", 2 }, Case { 24, "signed-integer", 3 },
                           Case { 32, "floating-point", 2 }, Case { 8, "unsigned-integer", 1 } })
    {
        SCOPED_TRACE (c.bits);
        const auto source = folder["source" + juce::String (c.bits) + ".wav"];
        const auto ours = folder["ours" + juce::String (c.bits) + ".wav"];
        juce::StringArray synth { findProgram ("sox"), "-n", "-b", juce::String (c.bits), "-e", c.encoding,
                                  "-r", "44100", "-c", juce::String (c.channels), source.getFullPathName(),
                                  "synth", "0.3", "sine", "440" };
        // Every further channel gets its own sine: with three channels these are 400 Hz and 500 Hz
        // after the 440 Hz of the first.
        for (int ch = 1; ch < c.channels; ++ch)
            synth.addArray ({ "sine", juce::String (300 + 100 * ch) });
        run (synth);

        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (source), true));
        ASSERT_NE (reader, nullptr);
        {
            // The inner scope ends the writer's life before sndfile-cmp opens the file it wrote.
            std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (ours),
                                                                                    reader->sampleRate, reader->numChannels,
                                                                                    (int) reader->bitsPerSample, {}, 0));
            ASSERT_NE (writer, nullptr);
            // A count of -1 copies the reader to its end.
            ASSERT_TRUE (writer->writeFromAudioReader (*reader, 0, -1));
        }

        // runProgram is called directly rather than run, so only the exit code is checked and the
        // comparison output appears only on failure.
        const auto result = runProgram ({ findProgram ("sndfile-cmp"), source.getFullPathName(), ours.getFullPathName() });
        EXPECT_EQ (result.exitCode, 0) << result.output;
    }
}

// Float samples are not PCM: the format chunk carries its extension size and a "fact" chunk the frame
// count, or sox warns "header missing extended part of fmt chunk" and libsndfile asks for the "fact"
// chunk. Integer files keep their plain format chunk and need neither. (sox asks every extensible
// float file, ffmpeg's too, for a second extension size, so only libsndfile judges the 5.1 file.)
TEST (WavWriterReference, SoxAndSndfileReadOurFilesWithoutWarnings)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-info");

    struct Case
    {
        int bits, quality, channels, frames;
        const char* formatChunk;   // as sndfile-info prints its size
        bool fact, soxJudges;
    };

    // Float files that are not extensible expect an 18-byte format chunk (16 bytes plus the 2-byte
    // extension size). The 6-channel float file expects 40 bytes, the extensible layout. Integer
    // files expect the plain 16 bytes and no fact chunk.
    const Case cases[] = {
        { 32, 0, 1, 4801, "fmt : 18", true, true },
        { 32, 0, 2, 4800, "fmt : 18", true, true },
        { 32, 0, 6, 1000, "fmt : 40", true, false },
        { 32, 1, 2, 4800, "fmt : 16", false, true },
        { 24, 0, 2, 4800, "fmt : 16", false, true },
    };

    TempFolder folder;

    for (const auto& c : cases)
    {
        const auto name = juce::String (c.bits) + "-" + juce::String (c.quality) + "-" + juce::String (c.channels) + ".wav";
        SCOPED_TRACE (name);
        const auto file = folder[name];
        ASSERT_TRUE (writeNoise (file, c.channels, c.bits, c.quality, c.frames));

        // sox reads the whole file and sends it to the null output, with stat, so any warning
        // about the header shows in its output.
        const auto sox = runProgram ({ findProgram ("sox"), file.getFullPathName(), "-n", "stat" });
        EXPECT_EQ (sox.exitCode, 0) << sox.output;
        // Cases with soxJudges false skip the WARN check but still require exit code 0.
        EXPECT_TRUE (! c.soxJudges || ! sox.output.contains ("WARN")) << sox.output;

        const auto info = collapsed (run ({ findProgram ("sndfile-info"), file.getFullPathName() }));
        EXPECT_FALSE (info.contains ("****")) << info;
        EXPECT_TRUE (info.contains (c.formatChunk)) << info;
        // This compares presence with c.fact, so a fact chunk in an integer file fails as surely
        // as a missing one in a float file. The trailing space stops 4801 from matching a longer
        // number.
        EXPECT_EQ (info.contains ("fact : 4 frames : " + juce::String (c.frames) + " "), c.fact) << info;
        EXPECT_TRUE (info.contains ("Frames : " + juce::String (c.frames))) << info;
    }
}

TEST (WavWriterReference, FiveGigabyteRF64FileOnDisk)
{
    // Opt-in: writes a real 5 GiB file. Set WAVORIUM_BIG_FILE_TESTS=1 to run it.
    if (juce::SystemStats::getEnvironmentVariable ("WAVORIUM_BIG_FILE_TESTS", {}) != "1")
        GTEST_SKIP() << "set WAVORIUM_BIG_FILE_TESTS=1 to write a 5 GiB file";

    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    TempFolder folder;
    const auto file = folder["big.wav"];
    // (5 << 30) / 8 = 671,088,640 frames, which is more than 4 GiB of sample data. The checks
    // below expect the file to start with "RF64".
    const juce::int64 frames = (5ll << 30) / 8; // stereo 32-bit float: 8 bytes per frame
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "five gigabytes");
    {
        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (new juce::FileOutputStream (file), 48000.0,
                                                                                2u, 32, metadata, 0));
        ASSERT_NE (writer, nullptr);
        // The block holds 2^18 = 262,144 frames of 0.25. Since 671,088,640 is exactly 2560 such
        // blocks, every write is full. jmin only guards against a remainder.
        juce::AudioBuffer<float> block (2, 1 << 18);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            block.setSample (0, i, 0.25f);
            block.setSample (1, i, 0.25f);
        }

        for (juce::int64 done = 0; done < frames;)
        {
            // The cast to int cannot lose data, because n is at most the block size.
            const auto n = (int) juce::jmin ((juce::int64) block.getNumSamples(), frames - done);
            ASSERT_TRUE (writer->writeFromAudioSampleBuffer (block, 0, n));
            done += n;
        }
    }

    EXPECT_EQ (runForStdout ({ findProgram ("soxi"), "-s", file.getFullPathName() }).trim(), juce::String (frames));
    EXPECT_EQ (runForStdout ({ findProgram ("soxi"), "-t", file.getFullPathName() }).trim(), "wav");

    juce::FileInputStream in (file);
    // Five zeroed bytes leave a terminator after the four bytes read, so the id compares as a C
    // string.
    char id[5] = {};
    in.read (id, 4);
    EXPECT_STREQ (id, "RF64");

    juce::mod::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (file), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, frames);
    EXPECT_EQ (reader->metadataValues["bwav description"], "five gigabytes");
    juce::AudioBuffer<float> tail (2, 4);
    // Reads the last four frames, which start more than 5 GiB into the data, so the reader must
    // seek past 32-bit offsets. 0.25 is exact in float, so an exact comparison is valid.
    ASSERT_TRUE (reader->read (&tail, 0, 4, frames - 4, true, true));
    EXPECT_EQ (tail.getSample (1, 3), 0.25f);
}
