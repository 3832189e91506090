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
