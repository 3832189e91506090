/*
 * Tests the program's own WAV format class without touching files. It covers the format's name,
 * extensions and capability lists, and which channel layouts it accepts for writing. It also
 * covers the canonical channel set assumed for each plain channel count, and how a WAVE channel
 * mask together with a channel count becomes a channel set. Finally, registerAudioFormats must put
 * this format first, make it the default and map "bwf" to it, while registering no instance of the
 * framework's own WavAudioFormat.
 */
#include "app/AppContext.h"
#include "audiofiles/WavAudioFormat.h"
#include "audiofiles/WavChannelLayout.h"
#include "support/TestSupport.h"

using CS = juce::AudioChannelSet;

TEST (WavAudioFormat, NameExtensionsAndCapabilities)
{
    juce::mod::WavAudioFormat format;
    EXPECT_EQ (format.getFormatName(), "WAV file");
    EXPECT_EQ (format.getFileExtensions(), juce::StringArray ({ ".wav", ".bwf" }));
    // Extension matching ignores case, so .WAV is accepted.
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/take.WAV")));
    EXPECT_TRUE (format.canHandleFile (juce::File ("/x/take.bwf")));
    EXPECT_FALSE (format.canHandleFile (juce::File ("/x/take.aif")));
    EXPECT_FALSE (format.isCompressed());
    EXPECT_TRUE (format.getQualityOptions().isEmpty());
    EXPECT_TRUE (format.canDoMono());
    EXPECT_TRUE (format.canDoStereo());
    EXPECT_EQ (format.getPossibleBitDepths(), juce::Array<int> ({ 8, 16, 24, 32 }));
    EXPECT_EQ (format.getPossibleSampleRates(),
               juce::Array<int> ({ 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000,
                                   176400, 192000, 352800, 384000 }));
}

TEST (WavAudioFormat, ChannelLayoutsItCanWrite)
{
    juce::mod::WavAudioFormat format;
    // Any number of discrete channels is accepted; forty here.
    EXPECT_TRUE (format.isChannelLayoutSupported (CS::discreteChannels (40)));
    EXPECT_TRUE (format.isChannelLayoutSupported (CS::create7point1SDDS()));
    EXPECT_TRUE (format.isChannelLayoutSupported (CS::channelSetWithChannels ({ CS::left, CS::topRearRight })));
    EXPECT_FALSE (format.isChannelLayoutSupported (CS::create7point1point6()));
    EXPECT_FALSE (format.isChannelLayoutSupported (CS::create7point1())) << "its rear surrounds have no WAVE speaker";
    EXPECT_FALSE (format.isChannelLayoutSupported (CS::ambisonic (1)));
}

TEST (WavAudioFormat, CanonicalChannelSets)
{
    // Counts 1 to 8 map to fixed speaker sets, 9 falls back to discrete channels, and 0 gives a
    // disabled set.
    const std::pair<int, CS> cases[] = {
        { 1, CS::mono() },
        { 2, CS::stereo() },
        { 3, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre }) },
        { 4, CS::channelSetWithChannels ({ CS::left, CS::right, CS::leftSurround, CS::rightSurround }) },
        { 5, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::leftSurround, CS::rightSurround }) },
        { 6, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::LFE, CS::leftSurround, CS::rightSurround }) },
        { 7, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::leftSurround, CS::rightSurround,
                                           CS::leftCentre, CS::rightCentre }) },
        { 8, CS::channelSetWithChannels ({ CS::left, CS::right, CS::centre, CS::LFE, CS::leftSurround,
                                           CS::rightSurround, CS::leftCentre, CS::rightCentre }) },
        { 9, CS::discreteChannels (9) },
        { 0, CS::disabled() },
    };

    for (const auto& [channels, expected] : cases)
        EXPECT_EQ (juce::mod::canonicalWavChannelSet (channels), expected) << channels;
}

TEST (WavAudioFormat, LayoutFromChannelMask)
{
    using juce::mod::wavChannelSetFromMask;
    EXPECT_EQ (wavChannelSetFromMask (0x3, 2), CS::stereo());
    // A zero mask falls back on the channel count: mono for 1, stereo for 2, and discrete channels
    // otherwise.
    EXPECT_EQ (wavChannelSetFromMask (0x0, 1), CS::mono());
    EXPECT_EQ (wavChannelSetFromMask (0x0, 2), CS::stereo());
    EXPECT_EQ (wavChannelSetFromMask (0x0, 6), CS::discreteChannels (6));
    EXPECT_EQ (wavChannelSetFromMask (0x3f, 6), CS::create5point1());
    EXPECT_EQ (wavChannelSetFromMask (0x4, 1), CS::mono());
    EXPECT_EQ (wavChannelSetFromMask (0x20000, 1), CS::channelSetWithChannels ({ CS::topRearRight }));

    // A short mask is filled up with discrete channels; a long one stays as it is.
    EXPECT_EQ (wavChannelSetFromMask (0x3, 4), CS::channelSetWithChannels ({ CS::left, CS::right,
                                                                             CS::discreteChannel0,
                                                                             (CS::ChannelType) (CS::discreteChannel0 + 1) }));
    // 0x7 names three speakers while only two channels are given, and the set keeps all three; a
    // zero mask with 65535 channels gives that many discrete channels.
    EXPECT_EQ (wavChannelSetFromMask (0x7, 2).size(), 3);
    EXPECT_EQ (wavChannelSetFromMask (0x0, 65535).size(), 65535);
}

TEST (WavAudioFormat, RegisteredFirstAndNeverTheFrameworksOwn)
{
    juce::AudioFormatManager manager;
    AppContext::registerAudioFormats (manager);
    ASSERT_GT (manager.getNumKnownFormats(), 0);
    EXPECT_NE (dynamic_cast<juce::mod::WavAudioFormat*> (manager.getKnownFormat (0)), nullptr);
    EXPECT_NE (dynamic_cast<juce::mod::WavAudioFormat*> (manager.getDefaultFormat()), nullptr);
    EXPECT_NE (dynamic_cast<juce::mod::WavAudioFormat*> (manager.findFormatForFileExtension ("bwf")), nullptr);

    // Each registered format is checked by dynamic_cast against the framework's WavAudioFormat.
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        EXPECT_EQ (dynamic_cast<juce::WavAudioFormat*> (manager.getKnownFormat (i)), nullptr);
}
