#include "audiofiles/WavAudioFormat.h"
#include "support/TestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

using testing_support::findProgram;
using testing_support::runProgramForStdout;
using testing_support::TempFolder;

namespace
{
std::unique_ptr<juce::AudioFormatReader> openWav (const juce::File& file)
{
    juce::mod::WavAudioFormat format;
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (new juce::FileInputStream (file), true));
}

/** Every sample of the file as ffmpeg decodes it: 32-bit left-aligned integers, interleaved. */
std::vector<int> samplesByFfmpeg (const juce::File& file)
{
    bool ok = false;
    const auto pcm = runProgramForStdout ({ findProgram ("ffmpeg"), "-v", "error", "-i", file.getFullPathName(),
                                            "-f", "s32le", "-" }, &ok);
    EXPECT_TRUE (ok);
    std::vector<int> samples (pcm.getSize() / 4);

    if (! samples.empty())
        std::memcpy (samples.data(), pcm.getData(), samples.size() * 4);

    return samples;
}

/** Every sample our reader gives, interleaved like ffmpeg's. */
std::vector<int> samplesByUs (juce::AudioFormatReader& reader)
{
    const auto channels = (int) reader.numChannels;
    const auto frames = (int) reader.lengthInSamples;
    std::vector<std::vector<int>> planes ((size_t) channels, std::vector<int> ((size_t) frames));
    std::vector<int*> dest;

    for (auto& p : planes)
        dest.push_back (p.data());

    EXPECT_TRUE (reader.read (dest.data(), channels, 0, frames, false));
    std::vector<int> samples;

    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back (planes[(size_t) c][(size_t) i]);

    return samples;
}
} // namespace

// A writer that streams to a pipe cannot go back to fill in the sizes and leaves them at all ones:
// the samples then run to the end of the file, as ffmpeg and libsndfile read them.
TEST (WavReaderPeer, StreamedFileOfUnknownSizeEndsWithTheFile)
{
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    TempFolder temp;

    struct Case { const char* name; const char* codec; const char* channels; int frames; };
    const Case cases[] = {
        { "16-bit mono", "pcm_s16le", "1", 4410 },
        { "24-bit stereo, odd frames", "pcm_s24le", "2", 4411 },
        { "24-bit mono, odd byte count", "pcm_s24le", "1", 4409 },
        { "8-bit mono, odd byte count", "pcm_u8", "1", 4409 },
        { "32-bit float stereo", "pcm_f32le", "2", 1000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        bool ok = false;
        const auto streamed = runProgramForStdout ({ findProgram ("ffmpeg"), "-v", "error", "-f", "lavfi",
                                                     "-i", "sine=f=440:r=44100", "-ac", c.channels,
                                                     "-af", juce::String ("atrim=end_sample=") + juce::String (c.frames),
                                                     "-c:a", c.codec, "-f", "wav", "-" }, &ok);
        ASSERT_TRUE (ok);
        const auto file = temp[juce::String (c.name).replaceCharacters (" ,", "__") + ".wav"];
        ASSERT_TRUE (file.replaceWithData (streamed.getData(), streamed.getSize()));

        // What ffmpeg writes to a pipe: the RIFF and data sizes left at all ones.
        const auto* bytes = static_cast<const juce::uint8*> (streamed.getData());
        ASSERT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), 0xffffffffu);

        auto reader = openWav (file);
        ASSERT_NE (reader, nullptr);
        const auto expected = samplesByFfmpeg (file);
        ASSERT_EQ (reader->lengthInSamples, c.frames);
        ASSERT_EQ (reader->lengthInSamples * reader->numChannels, (juce::int64) expected.size());

        if (! reader->usesFloatingPointData)
        {
            EXPECT_EQ (samplesByUs (*reader), expected);
        }
    }
}

// An empty chunk is legal RIFF: the walk steps over it and reads the file as the other programs do.
TEST (WavReaderPeer, AnEmptyChunkBeforeTheDataIsSkipped)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    WAVORIUM_REQUIRE_PROGRAM ("ffmpeg");
    TempFolder temp;
    const auto made = temp["made.wav"];
    ASSERT_EQ (testing_support::runProgram ({ "sox", "-n", "-b", "16", "-r", "48000", "-c", "2", made.getFullPathName(),
                                              "synth", "1", "sine", "440", "vol", "0.5" }).exitCode, 0);

    juce::MemoryBlock original;
    ASSERT_TRUE (made.loadFileAsData (original));
    const auto* bytes = static_cast<const juce::uint8*> (original.getData());

    // An empty "PAD " chunk in front of "data", the RIFF size grown by its 8 bytes.
    size_t dataAt = 12;
    while (dataAt + 8 <= original.getSize() && std::memcmp (bytes + dataAt, "data", 4) != 0)
        dataAt += 8 + ((juce::ByteOrder::littleEndianInt (bytes + dataAt + 4) + 1) & ~1u);
    ASSERT_LT (dataAt + 8, original.getSize());

    juce::MemoryBlock padded;
    padded.append (bytes, dataAt);
    padded.append ("PAD \0\0\0\0", 8);
    padded.append (bytes + dataAt, original.getSize() - dataAt);
    auto* riffSize = static_cast<juce::uint8*> (padded.getData()) + 4;
    const auto grown = juce::ByteOrder::swapIfBigEndian (juce::ByteOrder::littleEndianInt (riffSize) + 8);
    std::memcpy (riffSize, &grown, 4);

    const auto file = temp["padded.wav"];
    ASSERT_TRUE (file.replaceWithData (padded.getData(), padded.getSize()));

    bool ok = false;
    const auto soxiSeconds = runProgramForStdout ({ findProgram ("soxi"), "-D", file.getFullPathName() }, &ok).toString().trim();
    ASSERT_TRUE (ok);
    EXPECT_EQ (soxiSeconds.getDoubleValue(), 1.0);

    auto reader = openWav (file);
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ ((double) reader->lengthInSamples / reader->sampleRate, soxiSeconds.getDoubleValue());
    EXPECT_EQ (samplesByUs (*reader), samplesByFfmpeg (file));
}
