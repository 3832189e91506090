/*
 * Tests WaveSourceFile's creation, reading and file lifetime on WAV files written byte by byte,
 * with sox as an independent decoder. The conversion test writes integer or float codes with
 * writeWav, optionally converts them with sox to AIFF, and compares the source's floats both with
 * sox's output and with a direct s / 2^(bits - 1). Other tests check that failed reads clear their
 * destination and that reopen gives a separate reader that never deletes. They also check that a
 * source created to delete on release removes its files only after the last holder, including
 * copies inside WaveCutList, lets go, and that multi-mono sets read as one source.
 */
#include "editor/WaveCutList.h"
#include "editor/WaveSourceFileImpl.h"
#include "WaveCutListTestSupport.h"

#include <cstring>
#include <random>
#include <vector>

using namespace cut_list_test;

namespace
{
class WaveSourceFileTest : public ::testing::Test
{
protected:
    // Each test gets its own format manager with registerFormats applied.
    WaveSourceFileTest() { registerFormats (manager); }
    juce::AudioFormatManager& formats() { return manager; }

private:
    juce::AudioFormatManager manager;
};

/** A plain PCM or IEEE-float WAV file written byte by byte; samples are the integer codes (for
    8 bits 0..255 unsigned) or, for float files, the bits of the floats. */
void writeWav (const juce::File& file, int bits, bool isFloat, int channels, const std::vector<juce::int64>& interleaved)
{
    const int bytesPerSample = bits / 8;
    const auto dataBytes = (juce::uint32) (interleaved.size() * (size_t) bytesPerSample);
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size includes one pad byte when the data size is odd, for example 8-bit mono with
    // 101 samples, while the data chunk's own size stays unpadded.
    out.writeInt ((int) (36 + dataBytes + (dataBytes & 1)));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (isFloat ? 3 : 1);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * channels * bytesPerSample);
    out.writeShort ((short) (channels * bytesPerSample));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);

    // Each code is written little-endian from its low byte. Going through uint64 keeps the shift
    // defined for negative codes, whose two's-complement low bytes are what a signed sample
    // stores.
    for (auto v : interleaved)
        for (int b = 0; b < bytesPerSample; ++b)
            out.writeByte ((char) ((juce::uint64) v >> (8 * b)));

    if (dataBytes & 1)
        out.writeByte (0);

    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

/** sox's own decoding of a file, as interleaved 32-bit floats (no dither). */
std::vector<float> soxFloats (const juce::File& file)
{
    bool ok = false;
    auto block = testing_support::runProgramForStdout ({ testing_support::findProgram ("sox"), "-D",
                                                         file.getFullPathName(), "-t", "f32", "-" }, &ok);
    EXPECT_TRUE (ok) << "sox could not decode " << file.getFullPathName();
    std::vector<float> values (block.getSize() / sizeof (float));
    // Skips memcpy when sox produced no output.
    if (! values.empty())
        std::memcpy (values.data(), block.getData(), values.size() * sizeof (float));
    return values;
}

struct ConversionCase
{
    const char* name;
    int bits;
    bool isFloat;
    const char* extension;   // files other than WAV are made by sox from the WAV
    float soxTolerance;      // sox keeps 32-bit integers and floats only to 2^-24 on its float output
};
} // namespace

TEST_F (WaveSourceFileTest, CreateGivesNullWhenNoReaderCanBeMade)
{
    TempFolder folder;
    auto garbage = folder["garbage.wav"];
    garbage.replaceWithText ("not a wave file at all");

    // An empty file list, a missing file and unreadable content all give null, and the garbage
    // file survives even though deletion on release was requested.
    EXPECT_EQ (WaveSourceFile::create (formats(), {}, false), nullptr);
    EXPECT_EQ (WaveSourceFile::create (formats(), { folder["missing.wav"] }, false), nullptr);
    EXPECT_EQ (WaveSourceFile::create (formats(), { garbage }, true), nullptr);
    EXPECT_TRUE (garbage.existsAsFile()) << "a source that failed to open deletes no file";

    // Constructed directly on an unreadable file, the impl has no reader, no channels and no
    // files, and leaves deleteFilesOnRelease false despite the true passed in. Its read therefore
    // fails.
    WaveSourceFileImpl unusable (formats(), { garbage }, true);
    EXPECT_EQ (unusable.reader, nullptr);
    EXPECT_EQ (unusable.numChannels, 0);
    EXPECT_FALSE (unusable.deleteFilesOnRelease);
    EXPECT_TRUE (unusable.files.isEmpty());
    float sample = 0.5f;
    float* dest[] = { &sample };
    EXPECT_FALSE (unusable.read (dest, 1, 0, 1));
}

TEST_F (WaveSourceFileTest, ReadConvertsSamplesAsSoxDoes)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");

    const ConversionCase cases[] = {
        { "8-bit unsigned", 8, false, "wav", 0.0f },
        { "16-bit", 16, false, "wav", 0.0f },
        { "24-bit", 24, false, "wav", 0.0f },
        { "32-bit integer", 32, false, "wav", 1.0f / 16777216.0f },
        { "32-bit float", 32, true, "wav", 1.0f / 16777216.0f },
        { "16-bit AIFF", 16, false, "aiff", 0.0f },
        { "24-bit AIFF", 24, false, "aiff", 0.0f },
    };

    TempFolder folder;
    std::mt19937 random (7);
    const int channels = 3, frames = 1500;

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // Full scale both ways, zero, one step either side, then noise.
        std::vector<juce::int64> codes;
        std::vector<float> expected;
        // full is 2^(bits - 1), for example 32768 for 16 bits. The edges are full scale both ways,
        // 0, ±1, one step above the lowest, and ±half scale.
        const auto full = (juce::int64) 1 << (c.bits - 1);
        const std::vector<juce::int64> edges { -full, full - 1, 0, 1, -1, -full + 1, full / 2, -full / 2 };

        for (int i = 0; i < frames * channels; ++i)
        {
            if (c.isFloat)
            {
                // The first six float samples are fixed; 0.99999994f is the largest float below 1.
                const float edgeValues[] = { -1.0f, 0.99999994f, 0.0f, 1.0e-6f, -0.5f, 0.25f };
                const float f = i < 6 ? edgeValues[i] : std::uniform_real_distribution<float> (-1.0f, 1.0f) (random);
                juce::uint32 bitsOfFloat;
                std::memcpy (&bitsOfFloat, &f, 4);
                codes.push_back (bitsOfFloat);
                expected.push_back (f);
                continue;
            }

            const auto s = i < (int) edges.size() ? edges[(size_t) i]
                                                  : std::uniform_int_distribution<juce::int64> (-full, full - 1) (random);
            // 8-bit WAV codes are unsigned, so each sample is stored 128 higher; for example, -128
            // is stored as 0.
            codes.push_back (c.bits == 8 ? s + 128 : s);
            // Independent of the reader: integer s of n bits is s / 2^(n-1), as a float.
            expected.push_back ((float) ((double) s / (double) full));
        }

        // The name joins the bit depth with i or f, for example conv16i.wav. The AIFF cases reuse
        // the 16- and 24-bit WAV names and rewrite those files with fresh codes.
        auto wav = folder[juce::String ("conv") + juce::String (c.bits) + (c.isFloat ? "f" : "i") + ".wav"];
        writeWav (wav, c.bits, c.isFloat, channels, codes);
        auto file = wav;

        // Files other than WAV are made by converting the WAV with sox and are then read through
        // their own format.
        if (juce::String (c.extension) != "wav")
        {
            file = wav.withFileExtension (c.extension);
            ASSERT_EQ (testing_support::runProgram ({ testing_support::findProgram ("sox"), "-D",
                                                      wav.getFullPathName(), file.getFullPathName() }).exitCode, 0);
        }

        auto source = WaveSourceFile::create (formats(), { file }, false);
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (source->numChannels, channels);
        ASSERT_EQ (source->getLengthInFrames(), frames);
        // isInt32 is expected only for 32-bit integer files.
        EXPECT_EQ (source->isInt32, c.bits == 32 && ! c.isFloat);
        EXPECT_EQ (source->sampleRate, 48000.0);

        juce::AudioBuffer<float> buffer (channels, frames);
        buffer.clear();
        ASSERT_TRUE (source->read (buffer.getArrayOfWritePointers(), channels, 0, frames));

        const auto sox = soxFloats (file);
        ASSERT_EQ (sox.size(), (size_t) (frames * channels));

        for (int i = 0; i < frames; ++i)
        {
            for (int ch = 0; ch < channels; ++ch)
            {
                const auto got = buffer.getSample (ch, i);
                const auto index = (size_t) (i * channels + ch);
                ASSERT_NEAR (got, sox[index], c.soxTolerance) << "frame " << i << " channel " << ch;
                // Up to 24 bits, s / 2^(bits - 1) is exact in a float, so the read must match it
                // exactly. 32-bit integers may round, so they get a 1e-9 allowance.
                if (c.bits == 32 && ! c.isFloat)
                    ASSERT_NEAR (got, expected[index], 1.0e-9f) << "frame " << i << " channel " << ch;
                else
                    ASSERT_EQ (got, expected[index]) << "frame " << i << " channel " << ch;
                // Every value read, extremes included, must stay within [-1, 1].
                ASSERT_GE (got, -1.0f);
                ASSERT_LE (got, 1.0f);
            }
        }

        // A read that reaches past either end gives silence there and the file's frames between.
        juce::AudioBuffer<float> edgeBuffer (channels, 20);
        edgeBuffer.clear();
        // Reading 10 frames from -5 and then 10 from frames - 5 both write into the same first 10
        // slots, so only the second read's contents are checked. The first read must only succeed.
        ASSERT_TRUE (source->read (edgeBuffer.getArrayOfWritePointers(), channels, -5, 10));
        ASSERT_TRUE (source->read (edgeBuffer.getArrayOfWritePointers(), channels, frames - 5, 10));
        for (int ch = 0; ch < channels; ++ch)
        {
            for (int i = 0; i < 5; ++i)
            {
                EXPECT_EQ (edgeBuffer.getSample (ch, i), buffer.getSample (ch, frames - 5 + i));
                EXPECT_EQ (edgeBuffer.getSample (ch, 5 + i), 0.0f);
            }
        }
    }
}

TEST_F (WaveSourceFileTest, FailedReadLeavesSilenceNotStaleSamples)
{
    TempFolder folder;
    auto source = makeSignalSource (formats(), folder, 3, 1000, 2, { 500, 600 });
    ASSERT_NE (source, nullptr);

    juce::AudioBuffer<float> buffer (2, 64);
    // Both channels start at 0.75, so a zero magnitude afterwards shows the failed read cleared
    // them.
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.75f, 64);

    EXPECT_FALSE (source->read (buffer.getArrayOfWritePointers(), 2, 480, 64));
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.75f, 64);
    // A read that asks for one channel from a two-channel source also fails, and it still clears
    // the channel it was given.
    EXPECT_FALSE (source->read (buffer.getArrayOfWritePointers(), 1, 0, 64)) << "wrong channel count";
    EXPECT_EQ (buffer.getMagnitude (0, 0, 64), 0.0f);

    ASSERT_TRUE (source->read (buffer.getArrayOfWritePointers(), 2, 100, 64));
    EXPECT_EQ (decode (buffer.getSample (1, 3)), (Decoded { 3, 1, 103 }));
}

TEST_F (WaveSourceFileTest, ReopenGivesAnIndependentSourceThatNeverDeletes)
{
    TempFolder folder;
    auto file = folder["temp.wav"];
    std::vector<juce::int64> codes;
    // The codes are i * 100, so frame 153 holds 15300, which reads as 15300 / 32768.
    for (int i = 0; i < 200; ++i)
        codes.push_back (i * 100);
    writeWav (file, 16, false, 1, codes);

    auto temp = WaveSourceFile::create (formats(), { file }, true);
    ASSERT_NE (temp, nullptr);
    EXPECT_TRUE (temp->deleteFilesOnRelease);

    // reopen gives a new source with its own reader over the same files, never flagged for
    // deletion.
    auto own = temp->reopen (formats());
    ASSERT_NE (own, nullptr);
    EXPECT_NE (own, temp);
    EXPECT_NE (own->reader.get(), temp->reader.get());
    EXPECT_FALSE (own->deleteFilesOnRelease);
    EXPECT_EQ (own->files, temp->files);

    // Releasing the reopened source leaves the file in place.
    own = nullptr;
    EXPECT_TRUE (file.existsAsFile()) << "a reopened source leaves the files alone";

    // A second reopen is taken before the temporary source goes, and it must keep reading after
    // its file is deleted.
    own = temp->reopen (formats());
    temp = nullptr;
    EXPECT_FALSE (file.exists()) << "the temporary source deleted its file";

    // A job's source opened before still reads what it opened.
    float samples[10] = {};
    float* dest[] = { samples };
    ASSERT_TRUE (own->read (dest, 1, 150, 10));
    // Index 3 of a read at frame 150 is frame 153.
    EXPECT_EQ (samples[3], 15300.0f / 32768.0f);

    // It holds the files it read open, as the temporary source did: removed from their folder (a
    // cleaner of the temporary-files folder), they are read again through it.
    auto again = own->reopen (formats());
    ASSERT_NE (again, nullptr);
    EXPECT_FALSE (again->deleteFilesOnRelease);
    std::fill (std::begin (samples), std::end (samples), 0.0f);
    ASSERT_TRUE (again->read (dest, 1, 150, 10));
    EXPECT_EQ (samples[3], 15300.0f / 32768.0f);

    // A recording is opened again by its name: once the file has vanished, it cannot be.
    writeWav (file, 16, false, 1, codes);
    auto recording = WaveSourceFile::create (formats(), { file }, false);
    ASSERT_NE (recording, nullptr);
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (recording->reopen (formats()), nullptr) << "vanished files cannot be opened again";
}

TEST_F (WaveSourceFileTest, TemporaryFilesGoOnlyWithTheLastReference)
{
    // Holders: the document's list, an undo action's removed range, the editor clipboard's copy.
    const int orders[][3] = { { 0, 1, 2 }, { 0, 2, 1 }, { 1, 0, 2 }, { 1, 2, 0 }, { 2, 0, 1 }, { 2, 1, 0 } };
    TempFolder folder;

    for (auto& order : orders)
    {
        SCOPED_TRACE (std::to_string (order[0]) + std::to_string (order[1]) + std::to_string (order[2]));
        const juce::Array<juce::File> files { folder["a.sig"], folder["b.sig"] };
        // Rewritten each round, since the previous round's last release deleted a.sig.
        writeSignalFile (files[0], 1, 1000, 1);
        writeSignalFile (files[1], 1, 1000, 2);

        WaveCutList holders[3];
        {
            auto temp = WaveSourceFile::create (formats(), { files[0] }, true);
            ASSERT_NE (temp, nullptr);
            auto kept = WaveSourceFile::create (formats(), { files[1] }, false);
            holders[0].push_back ({ temp, 0, 1000 });
            holders[0].push_back ({ kept, 0, 1000 });
        }

        const juce::Range<juce::int64> range (100, 300);
        // The range 100 to 300 lies inside the first entry, so the copy, the list left after
        // removal and the 0 to 50 clipboard copy each still refer to the temporary source.
        holders[1] = WaveCutList::copyRange (holders[0], range);   // what undo puts back
        WaveCutList::removeRange (holders[0], range);
        holders[2] = WaveCutList::copyRange (holders[0], { 0, 50 });   // the clipboard

        for (int i = 0; i < 3; ++i)
        {
            // The file must exist before every clear, the last one included, and be gone only
            // after it.
            EXPECT_TRUE (files[0].existsAsFile()) << "gone while holder " << order[i] << " still refers to it";
            holders[order[i]].clear();
        }

        EXPECT_FALSE (files[0].exists()) << "the last reference deleted the temporary file";
        EXPECT_TRUE (files[1].existsAsFile()) << "a source that does not own its file leaves it";
    }
}

TEST_F (WaveSourceFileTest, MultiMonoSetReadsAsOneSourceOfItsFilesInOrder)
{
    TempFolder folder;
    juce::Array<juce::File> files;

    for (int member = 0; member < 3; ++member)
    {
        std::vector<juce::int64> codes;
        for (int i = 0; i < 500; ++i)
            codes.push_back ((member + 1) * 1000 + i);
        files.add (folder["Take_0" + juce::String (member + 1) + ".wav"]);
        writeWav (files.getLast(), 16, false, 1, codes);
    }

    auto set = WaveSourceFile::create (formats(), files, true);
    ASSERT_NE (set, nullptr);
    // The set has one channel per mono file and the length of its members.
    EXPECT_EQ (set->numChannels, 3);
    EXPECT_EQ (set->files, files);
    EXPECT_EQ (set->getLengthInFrames(), 500);
    EXPECT_EQ (set->sampleRate, 48000.0);

    juce::AudioBuffer<float> buffer (3, 10);
    ASSERT_TRUE (set->read (buffer.getArrayOfWritePointers(), 3, 490, 10));
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ (buffer.getSample (ch, 5), (float) ((ch + 1) * 1000 + 495) / 32768.0f) << "channel " << ch;

    // A job's clone reopens the whole set; the temporary set goes with its last reference.
    WaveCutList list { { set, 0, 500 } };
    // The clone's source covers the same three files as one three-channel source.
    auto clone = WaveCutList::cloneWithOwnSources (list, formats());
    ASSERT_TRUE (clone.has_value());
    EXPECT_EQ (clone->front().source->numChannels, 3);
    EXPECT_EQ (clone->front().source->files, files);

    // The clone, the list and the set are all released before the files are checked, since the set
    // was created to delete its files.
    clone.reset();
    list.clear();
    set = nullptr;
    for (auto& file : files)
        EXPECT_FALSE (file.exists()) << file.getFileName();
}

TEST_F (WaveSourceFileTest, MultiMonoSetWithAStereoOrMissingMemberDoesNotOpen)
{
    TempFolder folder;
    const juce::Array<juce::File> files { folder["Take_01.wav"], folder["Take_02.wav"] };
    writeWav (files[0], 16, false, 1, std::vector<juce::int64> (100, 5));
    writeWav (files[1], 16, false, 2, std::vector<juce::int64> (200, 5));

    // A set whose second member has two channels does not open.
    EXPECT_EQ (WaveSourceFile::create (formats(), files, true), nullptr);
    EXPECT_TRUE (files[0].existsAsFile() && files[1].existsAsFile()) << "a set that failed to open deletes nothing";

    files[1].deleteFile();
    // A set with a missing member also fails to open.
    EXPECT_EQ (WaveSourceFile::create (formats(), files, false), nullptr);
}
