#include "audiofiles/RegularFileInputStream.h"
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavTestFiles.h"
#include "support/TestSupport.h"

#include <unistd.h>

using namespace wav_test_files;

/*  A header that claims more sample data than the file holds (a recorder that streamed the file and
    never came back to its sizes, a copy cut short) reads as the whole frames the file holds, as sox,
    ffmpeg and libsndfile read it; a data chunk followed by other chunks keeps its size.
*/
namespace
{
const auto fmt16 = chunk ("fmt ", fmtBody (1, 2, 48000, 16));

/** Reproducible 16-bit stereo frames. */
juce::MemoryBlock frames16 (int numFrames)
{
    // Filled in place: a block grown sample by sample is copied again at each step.
    juce::MemoryBlock data ((size_t) numFrames * 4);
    auto* p = static_cast<juce::uint8*> (data.getData());
    juce::Random random (39);

    for (size_t i = 0; i < data.getSize(); ++i)
        p[i] = (juce::uint8) random.nextInt (256);

    return data;
}

juce::MemoryBlock cutTo (juce::MemoryBlock block, size_t size)
{
    block.setSize (size);
    return block;
}

/** The frames a peer decodes: its 32-bit float output over the channel count. */
juce::int64 framesDecodedBy (const juce::StringArray& command, int channels)
{
    bool ok = false;
    const auto out = testing_support::runProgramForStdout (command, &ok);
    return ok ? (juce::int64) out.getSize() / (4 * channels) : -1;
}

/** The number after key on the first line that starts with it (not indented) in a peer's output; -1 when none. */
juce::int64 numberAfter (const juce::String& output, const juce::String& key)
{
    for (auto line : juce::StringArray::fromLines (output))
        if (line.startsWith (key))
            return line.fromFirstOccurrenceOf (key, false, false).trimCharactersAtStart (" :=").getLargeIntValue();

    return -1;
}
} // namespace

TEST (WavOverstatedSize, LengthIsTheWholeFramesTheFileHoldsAsThePeersReadIt)
{
    const auto samples = frames16 (30 * 48000);
    const auto fiveThousand = cutTo (samples, 4 * 5000);
    const auto info = chunk ("LIST", [] { juce::MemoryBlock b; appendId (b, "INFO");
                                          const auto text = chunk ("ICMT", bytes ({ 'h', 'i', 0, 0 }));
                                          b.append (text.getData(), text.getSize()); return b; }());

    struct Case
    {
        const char* name;
        juce::MemoryBlock file;
        juce::int64 frames;
    };

    const Case cases[] = {
        // 30 s written through a pipe: the sizes left where the recorder put them at the start.
        { "streamed, data size 0x7ffff000", riff ({ fmt16, chunk ("data", samples, 0x7ffff000) }, 0x7ffff000 + 36), 30 * 48000 },
        { "data size larger, the file ends inside a frame",
          cutTo (riff ({ fmt16, chunk ("data", cutTo (samples, 4 * 1000 + 4), 8000) }), 44 + 4 * 1000 + 3), 1000 },
        { "RF64 ds64 data size larger than the file", rf64 (4 * 2000000, { fmt16, chunk ("data", fiveThousand, 0xffffffff) }), 5000 },
        { "RIFF size larger than the file, honest data size", riff ({ fmt16, chunk ("data", fiveThousand) }, 0x7ffffff0), 5000 },
        { "data followed by a LIST chunk", riff ({ fmt16, chunk ("data", fiveThousand), info }), 5000 },
        { "data size smaller than what follows it", riff ({ fmt16, chunk ("data", fiveThousand, 4 * 4000) }), 4000 },
    };

    const bool havePeers = testing_support::findProgram ("sox").isNotEmpty()
                           && testing_support::findProgram ("ffprobe").isNotEmpty()
                           && testing_support::findProgram ("sndfile-info").isNotEmpty();
    testing_support::TempFolder folder;
    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::mod::WavAudioFormat(), true);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder["take.wav"];
        ASSERT_TRUE (file.replaceWithData (c.file.getData(), c.file.getSize()));

        auto reader = RegularFileInputStream::createReaderFor (formats, file);
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->lengthInSamples, c.frames);

        // Every frame reads, from the file's own bytes, and nothing past them is asked for.
        juce::AudioBuffer<float> ours (2, (int) c.frames);
        ASSERT_TRUE (reader->read (ours.getArrayOfWritePointers(), 2, 0, (int) c.frames));

        if (havePeers)
        {
            const auto path = file.getFullPathName();
            EXPECT_EQ (framesDecodedBy ({ "sox", path, "-t", "f32", "-" }, 2), c.frames);

            const auto probe = testing_support::runProgram ({ "ffprobe", "-v", "error", "-show_entries",
                                                              "stream=duration_ts", "-of", "default=nw=1", path });
            // ffprobe's estimate from the byte count takes a last partial frame for one; ffmpeg decodes whole frames.
            EXPECT_NEAR ((double) numberAfter (probe.output, "duration_ts="), (double) c.frames, 1.0) << probe.output;
            EXPECT_EQ (framesDecodedBy ({ "ffmpeg", "-v", "error", "-i", path, "-f", "f32le", "-" }, 2), c.frames);
            EXPECT_EQ (numberAfter (testing_support::runProgram ({ "sndfile-info", path }).output, "Frames"), c.frames);

            // The same samples as sox decodes, to the last one.
            const auto sox = floatsFromProgram ({ "sox", path, "-t", "f32", "-" });
            ASSERT_EQ ((juce::int64) sox.size(), 2 * c.frames);

            for (int i = 0; i < (int) c.frames; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_EQ (ours.getSample (ch, i), sox[(size_t) (2 * i + ch)]) << "frame " << i;
        }

        // The same length through the framework's file stream and the memory-mapped reader.
        juce::mod::WavAudioFormat format;
        std::unique_ptr<juce::AudioFormatReader> viaFramework (format.createReaderFor (file.createInputStream().release(), true));
        ASSERT_NE (viaFramework, nullptr);
        EXPECT_EQ (viaFramework->lengthInSamples, c.frames);

        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format.createMemoryMappedReader (file));
        ASSERT_NE (mapped, nullptr);
        EXPECT_EQ (mapped->lengthInSamples, c.frames);
        EXPECT_TRUE (mapped->mapEntireFile());
    }
}

// The length is fixed when the file is read: a recording still being written keeps the length it had.
TEST (WavOverstatedSize, AFileThatGrowsKeepsTheLengthItHadWhenItWasRead)
{
    testing_support::TempFolder folder;
    const auto file = folder["growing.wav"];
    const auto streamed = riff ({ fmt16, chunk ("data", frames16 (1000), 0xffffffff) }, 0xffffffff);
    ASSERT_TRUE (file.replaceWithData (streamed.getData(), streamed.getSize()));

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::mod::WavAudioFormat(), true);
    auto reader = RegularFileInputStream::createReaderFor (formats, file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 1000);

    ASSERT_TRUE (file.appendData (frames16 (500).getData(), 4 * 500));
    EXPECT_EQ (reader->lengthInSamples, 1000);

    juce::AudioBuffer<float> buffer (2, 1100);
    EXPECT_TRUE (reader->read (buffer.getArrayOfWritePointers(), 2, 0, 1100));
    EXPECT_EQ (buffer.getMagnitude (1000, 100), 0.0f) << "past the length it had: silence";
    EXPECT_GT (buffer.getMagnitude (0, 1000), 0.0f);

    EXPECT_EQ (RegularFileInputStream::createReaderFor (formats, file)->lengthInSamples, 1500);
}

// A file cut short after it was read has fewer bytes than its length: that read fails, never silence.
TEST (WavOverstatedSize, AFileCutShortAfterItWasReadFailsToRead)
{
    testing_support::TempFolder folder;
    const auto file = folder["cut.wav"];
    const auto whole = riff ({ fmt16, chunk ("data", frames16 (1000)) });
    ASSERT_TRUE (file.replaceWithData (whole.getData(), whole.getSize()));

    juce::AudioFormatManager formats;
    formats.registerFormat (new juce::mod::WavAudioFormat(), true);
    auto reader = RegularFileInputStream::createReaderFor (formats, file);
    ASSERT_NE (reader, nullptr);
    ASSERT_EQ (reader->lengthInSamples, 1000);

    ASSERT_EQ (::truncate (file.getFullPathName().toRawUTF8(), 44 + 4 * 600), 0);

    juce::AudioBuffer<float> buffer (2, 1000);
    EXPECT_TRUE (reader->read (buffer.getArrayOfWritePointers(), 2, 0, 600));
    EXPECT_FALSE (reader->read (buffer.getArrayOfWritePointers(), 2, 0, 1000));
    EXPECT_FALSE (reader->read (buffer.getArrayOfWritePointers(), 2, 700, 100));
}
