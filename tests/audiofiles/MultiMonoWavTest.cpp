/*
 * Writes and reads multi-mono WAV sets, one mono file per channel, with the program's set reader
 * and set writer. Signals are integer arrays whose values depend on frame and channel and keep
 * only the bits that the file's depth can hold, so every round trip must be exact. The reader
 * takes its rate, length and metadata from the first member, zero-fills shorter members, and must
 * reject sets whose members differ in channel count, rate or sample type. The writer gives each
 * member the whole metadata, stops at a null channel pointer, and when a target cannot be opened
 * is invalid. Two tests exchange sets with the libsndfile deinterleave and interleave tools.
 */
#include "audiofiles/MultiMonoFileName.h"
#include "audiofiles/MultiMonoWavAudioFormatReader.h"
#include "audiofiles/MultiMonoWavAudioFormatWriter.h"
#include "audiofiles/WavAudioFormat.h"
#include "support/TestSupport.h"

#include <algorithm>

using testing_support::TempFolder;

namespace
{
/** A deterministic test signal: distinct per channel and frame, full 32-bit integers. */
int testSample (int channel, juce::int64 frame, int bits)
{
    // The frame × constant product is truncated to 32 bits and offset by channel, so neighbouring
    // samples and channels differ.
    const auto v = (juce::uint32) ((juce::uint64) frame * 2654435761u + (juce::uint64) channel * 40503u);
    // Keeps only the top bits: for 16 bits the mask is 0xffff0000, for 32 it keeps everything,
    // which matches a left-aligned sample of that depth.
    return (int) (v & (0xffffffffu << (32 - bits))); // exactly representable at that depth
}

/** Integer samples per channel, with a null-terminated pointer array for the writers. */
struct Signal
{
    // numChannels vectors of numFrames zeros.
    Signal (int numChannels, int numFrames) : data ((size_t) numChannels, std::vector<int> ((size_t) numFrames)) {}

    int getNumChannels() const { return (int) data.size(); }
    int getNumSamples() const { return data.empty() ? 0 : (int) data[0].size(); }
    int* channel (int c) { return data[(size_t) c].data(); }
    const int* channel (int c) const { return data[(size_t) c].data(); }

    // Pointers start offset frames in and end with a null entry, the form the writers take.
    std::vector<const int*> pointers (int offset = 0) const
    {
        std::vector<const int*> p;
        for (auto& ch : data)
            p.push_back (ch.data() + offset);
        p.push_back (nullptr);
        return p;
    }

    // No null entry: readSamples takes the channel count instead.
    std::vector<int*> writePointers()
    {
        std::vector<int*> p;
        for (auto& ch : data)
            p.push_back (ch.data());
        return p;
    }

    // Added channels are zero-filled at the current length; fewer channels drop the last ones.
    void setNumChannels (int n) { data.resize ((size_t) n, std::vector<int> ((size_t) getNumSamples())); }
    void setNumSamples (int n) { for (auto& ch : data) ch.resize ((size_t) n); }

    std::vector<std::vector<int>> data;
};

Signal makeSignal (int numChannels, int numFrames, int bits)
{
    Signal signal (numChannels, numFrames);

    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < numFrames; ++i)
            signal.channel (c)[i] = testSample (c, i, bits);

    return signal;
}

/** Writes a file through the program's format; returns false when anything fails. */
bool writeWav (const juce::File& file, const Signal& signal, double rate, int bits,
               const juce::StringPairArray& metadata = {}, int quality = 1)
{
    // FileOutputStream appends to an existing file, so any old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    juce::mod::WavAudioFormat format;
    // On failure the stream stays owned by the unique_ptr and is freed at return.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned) signal.getNumChannels(),
                                                                            bits, metadata, quality));
    if (writer == nullptr)
        return false;

    // The writer now owns the stream and closes it when the writer is destroyed.
    stream.release();
    auto pointers = signal.pointers();
    // The writer is destroyed on return, which finishes the file.
    return writer->write (pointers.data(), signal.getNumSamples());
}

Signal readAll (juce::AudioFormatReader& reader, int numChannels)
{
    // lengthInSamples is cast to int; every file here is far shorter than the int range.
    Signal signal (numChannels, (int) reader.lengthInSamples);
    auto pointers = signal.writePointers();
    // EXPECT rather than ASSERT because this helper returns a value.
    EXPECT_TRUE (reader.readSamples (pointers.data(), numChannels, 0, 0, signal.getNumSamples()));
    return signal;
}

std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::mod::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::FileInputStream (file), true));
}

int countDifferences (const Signal& a, const Signal& b)
{
    // Gives only 0 or 1, not the number of differing samples.
    return a.data == b.data ? 0 : 1;
}

Signal channelOf (const Signal& signal, int channel)
{
    Signal mono (1, 0);
    mono.data[0] = signal.data[(size_t) channel];
    return mono;
}

juce::Array<juce::File> memberFiles (const TempFolder& folder, const juce::String& base, int count)
{
    juce::Array<juce::File> files;

    // 1-based two-digit numbers, e.g. base "Take_" gives Take_01.wav to Take_03.wav.
    for (int i = 1; i <= count; ++i)
        files.add (folder[base + juce::String (i).paddedLeft ('0', 2) + ".wav"]);

    return files;
}
} // namespace

TEST (MultiMonoWav, SetOfThreeReadsAsThreeChannelsAtTheFirstFilesRateAndLength)
{
    TempFolder folder;
    const auto signal = makeSignal (3, 5000, 24);
    const auto files = memberFiles (folder, "Take_", 3);
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "first member");

    // Only the first member carries metadata; the set reader must report it.
    for (int c = 0; c < 3; ++c)
        ASSERT_TRUE (writeWav (files[c], channelOf (signal, c), 96000.0, 24, c == 0 ? metadata : juce::StringPairArray()));

    auto reader = MultiMonoWavAudioFormatReader::create (files);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->getFormatName(), "MultiMonoWav");
    EXPECT_EQ (reader->numChannels, 3u);
    // Rate, depth, length and metadata come from the members, the first member's metadata here.
    EXPECT_EQ (reader->sampleRate, 96000.0);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->lengthInSamples, 5000);
    EXPECT_FALSE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->metadataValues["bwav description"], "first member");
    EXPECT_EQ (countDifferences (readAll (*reader, 3), signal), 0);

    // Through the framework's read: an offset range, and a fourth destination channel zeroed.
    Signal part (4, 100);
    // 77 in the fourth destination channel shows whether the read clears it.
    part.channel (3)[5] = 77;
    auto pointers = part.writePointers();
    // Reads 100 frames from frame 1234 into four channels; with false the fourth, which has no
    // member, must be filled with zeros rather than copies.
    ASSERT_TRUE (reader->read (pointers.data(), 4, 1234, 100, false));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ (part.channel (c)[0], testSample (c, 1234, 24));
    EXPECT_EQ (part.channel (3)[5], 0);
}

TEST (MultiMonoWav, ShorterMemberReadsAsSilencePastItsEnd)
{
    TempFolder folder;
    const auto signal = makeSignal (2, 1000, 16);
    const auto files = memberFiles (folder, "Take_TR", 2);
    ASSERT_TRUE (writeWav (files[0], channelOf (signal, 0), 48000.0, 16));
    auto shorter = channelOf (signal, 1);
    // The second member is written with 900 frames.
    shorter.setNumSamples (900);
    ASSERT_TRUE (writeWav (files[1], shorter, 48000.0, 16));

    auto reader = MultiMonoWavAudioFormatReader::create (files);
    ASSERT_NE (reader, nullptr);
    // The set's length is the first member's 1000, not the shorter member's 900.
    EXPECT_EQ (reader->lengthInSamples, 1000);
    const auto read = readAll (*reader, 2);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (read.channel (1)[i], i < 900 ? testSample (1, i, 16) : 0) << i;
}

TEST (MultiMonoWav, InvalidSets)
{
    TempFolder folder;
    const auto signal = makeSignal (2, 200, 16);

    struct Member
    {
        int channels;
        double rate;
        int bits;
        // At 32 bits quality 0 gives a float file and 1 an integer one, as the float cases below
        // rely on.
        int quality;
    };

    struct Case
    {
        const char* name;
        std::vector<Member> members;
        bool valid;
    };

    const Case cases[] = {
        { "three mono files", { { 1, 44100, 16, 1 }, { 1, 44100, 16, 1 }, { 1, 44100, 16, 1 } }, true },
        { "integer depths may differ", { { 1, 44100, 16, 1 }, { 1, 44100, 24, 1 }, { 1, 44100, 32, 1 } }, true },
        { "second member stereo", { { 1, 44100, 16, 1 }, { 2, 44100, 16, 1 } }, false },
        { "second member at another rate", { { 1, 44100, 16, 1 }, { 1, 48000, 16, 1 } }, false },
        { "float beside integer", { { 1, 44100, 32, 0 }, { 1, 44100, 32, 1 } }, false },
        { "integer beside float", { { 1, 44100, 24, 1 }, { 1, 44100, 32, 0 } }, false },
        { "a missing member", { { 1, 44100, 16, 1 }, { 0, 0, 0, 0 } }, false },
        { "no files", {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<juce::File> files;

        for (size_t i = 0; i < c.members.size(); ++i)
        {
            const auto& m = c.members[i];
            // Names come from the case, e.g. "a-missing-member_2.wav".
            const auto file = folder[juce::String (c.name).replaceCharacter (' ', '-') + "_" + juce::String ((int) i + 1) + ".wav"];
            files.add (file);

            // A zero channel count leaves the file unwritten, making a missing member.
            if (m.channels > 0)
            {
                // Starts from the stereo signal; one channel keeps only channel 0.
                auto member = signal;
                member.setNumChannels (m.channels);
                ASSERT_TRUE (writeWav (file, member, m.rate, m.bits, {}, m.quality));
            }
        }

        // Constructed directly, the reader exists even for a bad set, and isValid reports the
        // result.
        MultiMonoWavAudioFormatReader reader (files);
        EXPECT_EQ (reader.isValid(), c.valid);
        EXPECT_EQ (MultiMonoWavAudioFormatReader::create (files) != nullptr, c.valid);

        if (c.valid)
        {
            // The set's depth is its deepest member's.
            EXPECT_EQ (reader.bitsPerSample, (unsigned int) std::max_element (c.members.begin(), c.members.end(),
                                                                               [] (auto& x, auto& y) { return x.bits < y.bits; })->bits);

            // Integer members of any depth read as left-aligned 32-bit samples.
            const auto read = readAll (reader, (int) reader.numChannels);
            for (int ch = 0; ch < read.getNumChannels(); ++ch)
                EXPECT_EQ (read.channel (ch)[7], (testSample (0, 7, 16))) << ch;
        }
    }
}

TEST (MultiMonoWav, WriterLeavesOneMonoFilePerChannelEachWithTheWholeMetadata)
{
    TempFolder folder;
    const auto signal = makeSignal (4, 3000, 24);
    const auto files = memberFiles (folder, "Session_", 4);
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "four tracks");
    metadata.set ("bwav time reference", "480000");
    metadata.set ("INAM", "Title");
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Offset", "100");

    // An existing target's content is dropped.
    ASSERT_TRUE (files[2].replaceWithText (juce::String::repeatedString ("old content ", 100000)));

    {
        auto writer = MultiMonoWavAudioFormatWriter::create (files, 48000.0, 24, metadata);
        ASSERT_NE (writer, nullptr);
        EXPECT_EQ (writer->getFormatName(), "MultiMonoWav");
        EXPECT_EQ (writer->getNumChannels(), 4);
        EXPECT_FALSE (writer->isFloatingPoint());
        auto first = signal.pointers();
        // Written in two blocks with a flush between; the second block starts at frame 1000.
        ASSERT_TRUE (writer->write (first.data(), 1000));
        ASSERT_TRUE (writer->flush());
        auto rest = signal.pointers (1000);
        ASSERT_TRUE (writer->write (rest.data(), 2000));
    }

    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE (c);
        auto reader = openWav (files[c]);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->numChannels, 1u);
        EXPECT_EQ (reader->bitsPerSample, 24u);
        EXPECT_EQ (reader->lengthInSamples, 3000);
        // Every member, not only the first, carries the whole metadata.
        EXPECT_EQ (reader->metadataValues["bwav description"], "four tracks");
        EXPECT_EQ (reader->metadataValues["bwav time reference"], "480000");
        EXPECT_EQ (reader->metadataValues["INAM"], "Title");
        EXPECT_EQ (reader->metadataValues["Cue0Offset"], "100");
        // Each member holds exactly its own channel of the source.
        EXPECT_EQ (countDifferences (readAll (*reader, 1), channelOf (signal, c)), 0);
    }

    // And the whole set reads back as the source.
    auto setReader = MultiMonoWavAudioFormatReader::create (files);
    ASSERT_NE (setReader, nullptr);
    // The set reader must reproduce all four channels from the members.
    EXPECT_EQ (countDifferences (readAll (*setReader, 4), signal), 0);
}

TEST (MultiMonoWav, WriterWritesFloatByDefaultAndIntegersWithQualityOne)
{
    TempFolder folder;
    const auto files = memberFiles (folder, "F_", 2);

    for (int quality : { 0, 1 })
    {
        SCOPED_TRACE (quality);
        {
            MultiMonoWavAudioFormatWriter writer (files, 44100.0, 32, {}, quality);
            ASSERT_TRUE (writer.isValid());
            // Any quality other than 1 gives float samples at 32 bits.
            EXPECT_EQ (writer.isFloatingPoint(), quality != 1);
            const float left[] = { 0.5f, -0.25f };
            // Both channels take the same two values, and the list ends with a null entry.
            const float* chans[] = { left, left, nullptr };
            ASSERT_TRUE (writer.writeFromFloatArrays (chans, 2, 2));
        }
        // The second member is checked, showing the writer fills every member.
        auto reader = openWav (files[1]);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->usesFloatingPointData, quality != 1);
        juce::AudioBuffer<float> read (1, 2);
        ASSERT_TRUE (reader->read (&read, 0, 2, 0, true, false));
        EXPECT_NEAR (read.getSample (0, 0), 0.5f, 1e-6);
        EXPECT_NEAR (read.getSample (0, 1), -0.25f, 1e-6);
    }
}

TEST (MultiMonoWav, NullEndsTheChannelArrayAndLaterChannelsAreSilent)
{
    TempFolder folder;
    const auto files = memberFiles (folder, "N_", 3);
    const auto signal = makeSignal (1, 64, 16);
    {
        auto writer = MultiMonoWavAudioFormatWriter::create (files, 44100.0, 16, {});
        ASSERT_NE (writer, nullptr);
        // Exactly two entries: nothing may be read past the null (the address sanitizer watches).
        auto channels = std::make_unique<const int*[]> (2);
        channels[0] = signal.channel (0);
        channels[1] = nullptr;
        ASSERT_TRUE (writer->write (channels.get(), 64));
    }

    auto reader = MultiMonoWavAudioFormatReader::create (files);
    ASSERT_NE (reader, nullptr);
    const auto read = readAll (*reader, 3);
    EXPECT_EQ (countDifferences (channelOf (read, 0), signal), 0);

    // Members after the null pointer exist and hold 64 zero frames.
    for (int c = 1; c < 3; ++c)
        EXPECT_EQ (read.data[(size_t) c], std::vector<int> (64, 0)) << c;
}

TEST (MultiMonoWav, WriterWhoseThirdTargetCannotBeOpenedIsInvalid)
{
    TempFolder folder;
    auto files = memberFiles (folder, "T_", 2);
    // This target's folder does not exist, so it cannot be opened.
    files.add (folder["no such folder"].getChildFile ("T_03.wav"));

    for (const auto& f : { files[0], files[1] })
        ASSERT_TRUE (f.replaceWithText ("previous recording"));

    juce::StringPairArray metadata;
    metadata.set ("bwav description", "x");
    {
        MultiMonoWavAudioFormatWriter writer (files, 44100.0, 16, metadata, 0);
        EXPECT_FALSE (writer.isValid());
        const int* none[] = { nullptr };
        // An invalid writer refuses to write.
        EXPECT_FALSE (writer.write (none, 10));
    }
    EXPECT_EQ (MultiMonoWavAudioFormatWriter::create (files, 44100.0, 16, metadata), nullptr);

    for (const auto& f : { files[0], files[1] })
    {
        // Truncated to a bare header without samples.
        auto reader = openWav (f);
        ASSERT_NE (reader, nullptr) << f.getFullPathName();
        // The writer opened the first two targets before failing on the third, leaving each a
        // header with zero frames and the metadata.
        EXPECT_EQ (reader->lengthInSamples, 0);
        EXPECT_EQ (reader->metadataValues["bwav description"], "x");
    }
}

TEST (MultiMonoWav, DeinterleavedBySndfileReadsBackAsTheSource)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-deinterleave");
    TempFolder folder;
    const auto signal = makeSignal (3, 4000, 24);
    const auto source = folder["Take.wav"];
    ASSERT_TRUE (writeWav (source, signal, 48000.0, 24));

    // The tool writes one mono file per channel next to its source.
    const auto result = testing_support::runProgram ({ testing_support::findProgram ("sndfile-deinterleave"), source.getFullPathName() });
    ASSERT_TRUE (result.started);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    juce::Array<juce::File> files;
    for (int i = 0; i < 3; ++i)
    {
        // The tool numbers members from 00, which the parser accepts.
        const auto file = folder["Take_0" + juce::String (i) + ".wav"];
        ASSERT_TRUE (file.existsAsFile()) << result.output;
        juce::String base, channel;
        ASSERT_TRUE (parseMultiMonoFileName (file.getFileName(), &base, &channel));
        EXPECT_EQ (base, "Take_");
        files.add (file);
    }

    auto reader = MultiMonoWavAudioFormatReader::create (files);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 4000);
    // The set of the tool's files must read back exactly as the source.
    EXPECT_EQ (countDifferences (readAll (*reader, 3), signal), 0);
}

TEST (MultiMonoWav, OurSetJoinedBySndfileEqualsTheSource)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-interleave");
    TempFolder folder;
    const auto signal = makeSignal (3, 4000, 16);
    const auto files = memberFiles (folder, "Mix_", 3);
    {
        auto writer = MultiMonoWavAudioFormatWriter::create (files, 44100.0, 16, {});
        ASSERT_NE (writer, nullptr);
        auto pointers = signal.pointers();
        ASSERT_TRUE (writer->write (pointers.data(), 4000));
    }

    const auto joined = folder["joined.wav"];
    // Joins the three members in order into one three-channel file.
    const auto result = testing_support::runProgram ({ testing_support::findProgram ("sndfile-interleave"),
                                                       files[0].getFullPathName(), files[1].getFullPathName(),
                                                       files[2].getFullPathName(), "-o", joined.getFullPathName() });
    ASSERT_TRUE (result.started);
    ASSERT_EQ (result.exitCode, 0) << result.output;

    auto reader = openWav (joined);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 3u);
    EXPECT_EQ (reader->sampleRate, 44100.0);
    // The joined file must equal the source, showing the members held each channel exactly.
    EXPECT_EQ (countDifferences (readAll (*reader, 3), signal), 0);
}
