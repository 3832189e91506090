/*
 * Makes a tenth of a second of stereo 16-bit sine with sox, opens it through the framework's FLAC
 * reader, and checks the frame count and that negative samples come back negative.
 */
#include "support/TestSupport.h"

// The framework's FLAC reader is used for ".flac" files; it must read under the sanitizers too.
TEST (FlacFiles, FrameworkFlacReaderReadsNegativeSamples)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    testing_support::TempFolder tmp;
    auto flac = tmp["tone.flac"];
    auto r = testing_support::runProgram ({ "sox", "-n", "-b", "16", "-r", "48000", "-c", "2", flac.getFullPathName(),
                                            "synth", "0.1", "sine", "440", "gain", "-3" });
    ASSERT_EQ (r.exitCode, 0) << r.output;

    juce::FlacAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (new juce::FileInputStream (flac), true));
    ASSERT_NE (reader, nullptr);
    // 0.1 s at 48000 Hz gives 4800 frames.
    EXPECT_EQ (reader->lengthInSamples, 4800);

    juce::AudioBuffer<float> buffer (2, 4800);
    ASSERT_TRUE (reader->read (&buffer, 0, 4800, 0, true, true));
    // The -3 dB gain puts the sine's peak near 0.71, so its lowest sample must fall below -0.5.
    EXPECT_LT (buffer.findMinMax (0, 0, 4800).getStart(), -0.5f);
}
