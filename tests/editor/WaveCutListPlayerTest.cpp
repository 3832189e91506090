/*
 * Checks a player that plays a document's cut list through an audio device, using a test rig that
 * holds settings, a document and an optional test device. Each rig.device->process() call runs one
 * device block through the player synchronously, so output samples can be compared with the signal
 * written into the WAV files. Work the player finishes later, such as writing the gain setting,
 * stopping at the end or notifying a ChangeCounter, is awaited with pumpFor or pumpUntil. Most
 * tests load a document before makePlayer, but some make the player first and load later. The
 * cases cover stored settings, routing per output count, mono panning, resampling, end of play,
 * document edits, select modes and device changes.
 */
#include "editor/PlayerTestSupport.h"

#include <cmath>

using namespace player_test;
using testing_support::pumpFor;
using testing_support::pumpUntil;
using testing_support::TestAudioDevice;

namespace
{
/** Every sample of output channel c equals the expected signal (from frame `from`) within tolerance. */
::testing::AssertionResult outputMatches (const juce::AudioBuffer<float>& out, int outChannel, int numSamples,
                                          const juce::AudioBuffer<float>& signal, int signalChannel, int from,
                                          float tolerance)
{
    // The source frame wraps modulo the signal's length, so output from a looping play that passed
    // the end is compared with the signal's start again. For example, block 4 of 256 frames
    // against a 1000-frame signal starts at frame 1024 % 1000 = 24.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto expected = signal.getSample (signalChannel, (from + i) % signal.getNumSamples());
        const auto actual = out.getSample (outChannel, i);

        // The first sample outside the tolerance ends the check, so a failure message names one
        // frame, with both its output index and the source frame it should have matched.
        if (std::abs (expected - actual) > tolerance)
            return ::testing::AssertionFailure() << "output " << outChannel << " sample " << i << " is " << actual
                                                 << ", source channel " << signalChannel << " frame " << from + i
                                                 << " is " << expected;
    }

    return ::testing::AssertionSuccess();
}

// Compares exactly, with no tolerance, because it is used for silence, where any nonzero sample
// means something was written.
bool allEqual (const juce::AudioBuffer<float>& out, int channel, int numSamples, float value)
{
    for (int i = 0; i < numSamples; ++i)
        if (out.getSample (channel, i) != value)
            return false;
    return true;
}
} // namespace

//==============================================================================
TEST (WaveCutListPlayer, FirstStartWritesDefaultsAndRestoresTheVolume)
{
    // A fresh rig with nothing stored, so the player starts from its own defaults.
    PlayerRig rig;
    auto& player = rig.makePlayer();

    EXPECT_TRUE (player.isLooping());
    EXPECT_EQ (player.getSelectMode(), 0);
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getChannelMixer()->getMasterChannel()->getGain(), 1.0f);
    EXPECT_EQ (player.getLengthInSeconds(), 0.0);
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);
    // The loop and select-mode defaults are in the settings as soon as makePlayer returns, with no
    // pumping needed.
    EXPECT_TRUE (rig.context.settings.containsKey ("PlayerLoop"));
    EXPECT_TRUE (rig.context.settings.getBoolValue ("PlayerLoop", false));
    EXPECT_TRUE (rig.context.settings.containsKey ("PlayerSelectMode"));
    EXPECT_EQ (rig.context.settings.getIntValue ("PlayerSelectMode", -1), 0);

    // After pumping, the stored gain must read as 0 dB; the fallback is also 0.0, so an absent key
    // passes as well.
    pumpFor (20);
    EXPECT_EQ (rig.context.settings.getDoubleValue ("PlayerGain", 0.0), 0.0);
}

TEST (WaveCutListPlayer, StoredSettingsComeBack)
{
    // Each gain is stored as a dB string and must come back as linear gain 10^(dB/20). For
    // example, -6 gives 0.5011872, +6 gives 1.9952623 and -59.9 gives 0.0010116, while -60 and
    // anything below read back as 0.
    struct Case { const char* gain; float expected; };
    const Case cases[] = { { "-6", 0.5011872f }, { "0", 1.0f }, { "6", 1.9952623f }, { "-59.9", 0.0010116f },
                           { "-60", 0.0f }, { "-80", 0.0f } };

    for (const auto& c : cases)
    {
        // A new rig for each case, so each makePlayer reads only the three settings written just
        // before it.
        PlayerRig rig;
        rig.context.settings.setValue ("PlayerGain", c.gain);
        rig.context.settings.setValue ("PlayerLoop", false);
        rig.context.settings.setValue ("PlayerSelectMode", 2);
        auto& player = rig.makePlayer();

        EXPECT_NEAR (player.getChannelMixer()->getMasterChannel()->getGain(), c.expected, 1e-6f) << c.gain;
        EXPECT_FALSE (player.isLooping());
        EXPECT_EQ (player.getSelectMode(), 2);

        pumpFor (10);
        // The string is compared exactly, so restoring must not rewrite the setting, not even in
        // an equal numeric form.
        EXPECT_EQ (rig.context.settings.getValue ("PlayerGain"), c.gain) << "a restored value is left as it was";
    }
}

TEST (WaveCutListPlayer, VolumeAndOptionsAreWrittenWhenTheyChange)
{
    PlayerRig rig;
    auto& player = rig.makePlayer();
    auto master = player.getChannelMixer()->getMasterChannel();
    auto& settings = rig.context.settings;
    ChangeCounter changes (player);

    // Gain 0.5 is 20·log10(0.5) ≈ -6.0206 dB. The write happens later than setGain, which is why
    // the test waits for the key to appear.
    master->setGain (0.5f);
    ASSERT_TRUE (pumpUntil ([&] { return settings.containsKey ("PlayerGain"); }));
    EXPECT_NEAR (settings.getDoubleValue ("PlayerGain"), -6.0206, 1e-3);

    // Gain 0 has no finite dB value, so it is stored as the -60 dB floor.
    master->setGain (0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return settings.getDoubleValue ("PlayerGain") == -60.0; }));

    master->setGain (0.0001f);   // -80 dB is silence as far as the setting goes
    // 0.0001 is 20·log10(0.0001) = -80 dB. The condition also requires the live gain to stay above
    // zero, so only the stored value is clamped to -60.
    ASSERT_TRUE (pumpUntil ([&] { return settings.getDoubleValue ("PlayerGain") == -60.0 && master->getGain() > 0.0f; }));

    // Gain 10 is +20 dB. There is no upper clamp, so the stored value must be 20 within 1e-6.
    master->setGain (10.0f);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (settings.getDoubleValue ("PlayerGain") - 20.0) < 1e-6; }));

    // Unlike the gain, loop and select mode are checked without pumping: they are written before
    // the setter returns.
    player.setLooping (false);
    EXPECT_FALSE (player.isLooping());
    EXPECT_FALSE (settings.getBoolValue ("PlayerLoop", true));
    player.setSelectMode (1);
    EXPECT_EQ (settings.getIntValue ("PlayerSelectMode", -1), 1);
    // The option changes also notify listeners, but that notification only arrives after pumping.
    ASSERT_TRUE (pumpUntil ([&] { return changes.count >= 1; }));
}

//==============================================================================
TEST (WaveCutListPlayer, StereoFileAtTheDeviceRatePlaysChannelsOnTheirOwnSides)
{
    // A 48 kHz device with 512-frame blocks and two outputs, playing a 48 kHz file, so no
    // resampling is involved.
    PlayerRig rig (48000.0, 512, 2);
    ASSERT_NE (rig.device, nullptr);
    const auto signal = makeSignal (2, 48000);
    ASSERT_TRUE (rig.load (rig.wav ("stereo.wav", 48000.0, signal)));
    auto& player = rig.makePlayer();

    // EXPECT_EQ rather than a tolerance: equal rates must give a ratio of exactly 1.
    EXPECT_EQ (player.getResamplingRatio(), 1.0);
    EXPECT_DOUBLE_EQ (player.getLengthInSeconds(), 1.0);
    EXPECT_EQ (player.getChannelMixer()->getChannels().size(), 2);

    // Stopped: the device gets silence.
    const auto& silent = rig.device->process();
    EXPECT_TRUE (allEqual (silent, 0, 512, 0.0f));
    EXPECT_TRUE (allEqual (silent, 1, 512, 0.0f));

    player.setPlaying (true);
    ASSERT_TRUE (player.isPlaying());

    // Eight blocks cover frames 0 to 4095. Each output must equal its own source channel within
    // 1e-7, so at unity gain the stereo pair passes through untouched; the default pans of -1 and
    // +1 are checked in FollowsTheDocument.
    for (int block = 0; block < 8; ++block)
    {
        const auto& out = rig.device->process();
        ASSERT_TRUE (outputMatches (out, 0, 512, signal, 0, block * 512, 1e-7f)) << "block " << block;
        ASSERT_TRUE (outputMatches (out, 1, 512, signal, 1, block * 512, 1e-7f)) << "block " << block;
    }

    // The resampler reads a few frames ahead of what it has given the device.
    EXPECT_GE (player.getPositionInSeconds(), 8 * 512 / 48000.0);
    // 8 × 512 = 4096 frames have been handed to the device; the upper bound allows up to 40 frames
    // of read-ahead.
    EXPECT_LT (player.getPositionInSeconds(), (8 * 512 + 40) / 48000.0);
}

TEST (WaveCutListPlayer, DevicesWithOtherOutputCountsGetOnlyWhatTheyHave)
{
    // 4800 frames; each case plays a single 256-frame block, well inside the file.
    const auto signal = makeSignal (2, 4800);

    {
        // Four outputs: the pair on the first two, the others silent.
        PlayerRig rig (48000.0, 256, 4);
        ASSERT_NE (rig.device, nullptr);
        ASSERT_EQ (rig.device->getNumActiveOutputs(), 4);
        ASSERT_TRUE (rig.load (rig.wav ("stereo.wav", 48000.0, signal)));
        auto& player = rig.makePlayer();
        player.setPlaying (true);
        const auto& out = rig.device->process();
        EXPECT_TRUE (outputMatches (out, 0, 256, signal, 0, 0, 1e-7f));
        EXPECT_TRUE (outputMatches (out, 1, 256, signal, 1, 0, 1e-7f));
        // The outputs beyond the document's two channels must read as exact zeros.
        EXPECT_TRUE (allEqual (out, 2, 256, 0.0f));
        EXPECT_TRUE (allEqual (out, 3, 256, 0.0f));
    }

    {
        // One output: the left mix, nothing written beyond it.
        PlayerRig rig (48000.0, 256, 1);
        ASSERT_NE (rig.device, nullptr);
        ASSERT_EQ (rig.device->getNumActiveOutputs(), 1);
        ASSERT_TRUE (rig.load (rig.wav ("stereo.wav", 48000.0, signal)));
        auto& player = rig.makePlayer();
        player.setPlaying (true);
        const auto& out = rig.device->process();
        // Output 0 must equal source channel 0 alone within 1e-7, so the right channel is not
        // folded into it.
        EXPECT_TRUE (outputMatches (out, 0, 256, signal, 0, 0, 1e-7f));
    }

    {
        // No output at all (the callback called as a device without channels would): nothing is
        // written, and the play still moves on.
        PlayerRig rig (48000.0, 256, 2);
        ASSERT_TRUE (rig.load (rig.wav ("stereo.wav", 48000.0, signal)));
        auto& player = rig.makePlayer();
        player.setPlaying (true);
        // An array holding a single null pointer, passed with an output count of 0, so the
        // callback must not read it.
        float* none[1] = { nullptr };
        // The test calls the callback directly, so it takes the device manager's audio callback
        // lock itself, as JUCE holds it around a device callback.
        const juce::ScopedLock sl (rig.context.deviceManager.getAudioCallbackLock());
        player.audioDeviceIOCallbackWithContext (nullptr, 0, none, 0, 256, {});
        const auto position = player.getPositionInSeconds();
        EXPECT_GT (position, 0.0);
        // A null output array this time; the position must still advance past the value seen after
        // the first call.
        player.audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, 256, {});
        EXPECT_GT (player.getPositionInSeconds(), position);
        // Zero frames; nothing is asserted afterwards, so the check is only that the call returns.
        player.audioDeviceIOCallbackWithContext (nullptr, 0, nullptr, 0, 0, {});   // an empty block
    }
}

TEST (WaveCutListPlayer, MonoPlaysInTheCentreTimesTheVolume)
{
    PlayerRig rig (48000.0, 128, 2);
    const auto signal = makeSignal (1, 4800);
    ASSERT_TRUE (rig.load (rig.wav ("mono.wav", 48000.0, signal)));
    // -6 dB is stored before makePlayer, so the master gain starts at about 0.501.
    rig.context.settings.setValue ("PlayerGain", -6.0);
    auto& player = rig.makePlayer();

    const auto gain = player.getChannelMixer()->getMasterChannel()->getGain();
    EXPECT_NEAR (gain, 0.501f, 0.0005f);

    player.setPlaying (true);
    const auto& out = rig.device->process();

    for (int i = 0; i < 128; ++i)
    {
        // Both sides carry the mono sample times 0.70710677 times the master gain. The centred
        // channel is therefore attenuated equally on each side rather than sent at full level to
        // both.
        ASSERT_NEAR (out.getSample (0, i), signal.getSample (0, i) * 0.70710677f * gain, 1e-6f);
        ASSERT_NEAR (out.getSample (1, i), signal.getSample (0, i) * 0.70710677f * gain, 1e-6f);
    }
}

TEST (WaveCutListPlayer, DocumentAtAnotherRateIsResampled)
{
    // 480-frame blocks, so 100 blocks are exactly 48000 device frames: one second.
    PlayerRig rig (48000.0, 480, 2);
    const auto signal = makeSignal (2, 44100);
    ASSERT_TRUE (rig.load (rig.wav ("cd.wav", 44100.0, signal)));
    auto& player = rig.makePlayer();

    // The ratio is document frames per output frame: 44100 / 48000 = 0.91875.
    EXPECT_DOUBLE_EQ (player.getResamplingRatio(), 44100.0 / 48000.0);
    EXPECT_DOUBLE_EQ (player.getResamplingRatio(), 0.91875);

    player.setPlaying (true);
    double energy = 0.0;

    for (int block = 0; block < 100; ++block)   // one second of the device
    {
        const auto& out = rig.device->process();
        for (int i = 0; i < 480; ++i)
            energy += (double) out.getSample (0, i) * out.getSample (0, i);
    }

    // One device second reads 44100 document frames (and a few ahead), a second of the document.
    EXPECT_NEAR (player.getPositionInSeconds(), 0.0, 50.0 / 44100.0) << "looped once, to the start";
    // 48000 × 0.91875 = 44100 frames, exactly the document's length, so the looping play sits back
    // near 0, within 50 frames of read-ahead. Only the energy is checked, because resampled
    // samples do not line up one to one with source frames.
    EXPECT_GT (energy, 1000.0);

    // A document at the device's rate goes back to 1; a higher rate reads more than one frame per
    // output frame without the resampler having to grow on the audio thread.
    ASSERT_TRUE (rig.load (rig.wav ("same.wav", 48000.0, makeSignal (1, 4800))));
    // Loading a new document at a new rate updates the ratio without remaking the player.
    EXPECT_EQ (player.getResamplingRatio(), 1.0);
    ASSERT_TRUE (rig.load (rig.wav ("high.wav", 192000.0, makeSignal (1, 192000))));
    EXPECT_EQ (player.getResamplingRatio(), 4.0);
    player.setPlaying (true);

    for (int block = 0; block < 10; ++block)
        rig.device->process();

    // 10 blocks × 480 = 4800 device frames, × 4 = 19200 document frames, which is 0.1 s at 192
    // kHz.
    EXPECT_NEAR (player.getPositionInSeconds(), 0.1, 50.0 / 192000.0);
}

//==============================================================================
TEST (WaveCutListPlayer, PlayWithoutLoopStopsAtTheEndAndGoesSilent)
{
    PlayerRig rig (48000.0, 256, 2);
    const auto signal = makeSignal (2, 1000);
    ASSERT_TRUE (rig.load (rig.wav ("short.wav", 48000.0, signal)));
    auto& player = rig.makePlayer();
    // Looping is turned off before the play starts, so the end is reached with no wrap.
    player.setLooping (false);
    player.setPlaying (true);
    // The pump runs before the ChangeCounter is made, so the counter starts after any notification
    // already pending from setLooping or setPlaying.
    pumpFor (10);
    ChangeCounter changes (player);

    // Three blocks take frames 0 to 767.
    for (int block = 0; block < 3; ++block)
        rig.device->process();

    // The last frames, then silence: never a block of what played before.
    const auto& tail = rig.device->process();
    // The fourth block holds the last 1000 - 768 = 232 frames. The loop below then requires its
    // remaining 24 frames to be zero.
    EXPECT_TRUE (outputMatches (tail, 0, 1000 - 3 * 256, signal, 0, 3 * 256, 1e-7f));
    EXPECT_TRUE (outputMatches (tail, 1, 1000 - 3 * 256, signal, 1, 3 * 256, 1e-7f));

    for (int i = 1000 - 3 * 256; i < 256; ++i)
        ASSERT_TRUE (tail.getSample (0, i) == 0.0f && tail.getSample (1, i) == 0.0f) << "frame " << i << " after the end";

    for (int block = 0; block < 3; ++block)
    {
        const auto& after = rig.device->process();
        EXPECT_TRUE (allEqual (after, 0, 256, 0.0f)) << "block " << block << " after the end";
        EXPECT_TRUE (allEqual (after, 1, 256, 0.0f)) << "block " << block << " after the end";
    }

    EXPECT_TRUE (player.isPlaying()) << "the audio thread never stops the play itself";
    ASSERT_TRUE (pumpUntil ([&] { return ! player.isPlaying(); }));
    ASSERT_TRUE (pumpUntil ([&] { return changes.count >= 1; }));

    // Playing at the end starts again from the beginning.
    EXPECT_DOUBLE_EQ (player.getPositionInSeconds(), 1000 / 48000.0);
    // Stopped at the end, the position reads exactly 1000 / 48000 s. Starting from there resets
    // the position to 0 before any block plays.
    player.setPlaying (true);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);
    EXPECT_TRUE (outputMatches (rig.device->process(), 0, 256, signal, 0, 0, 1e-7f));
}

TEST (WaveCutListPlayer, LoopingPlayWrapsAndNeverStops)
{
    PlayerRig rig (48000.0, 256, 2);
    const auto signal = makeSignal (2, 1000);
    ASSERT_TRUE (rig.load (rig.wav ("short.wav", 48000.0, signal)));
    auto& player = rig.makePlayer();
    player.setPlaying (true);

    // 12 × 256 = 3072 frames, which passes the 1000-frame end three times. outputMatches wraps its
    // index the same way, so every wrap must be seamless, with no gap or repeated frame.
    for (int block = 0; block < 12; ++block)
    {
        const auto& out = rig.device->process();
        ASSERT_TRUE (outputMatches (out, 0, 256, signal, 0, block * 256, 1e-7f)) << "block " << block;
        ASSERT_TRUE (outputMatches (out, 1, 256, signal, 1, block * 256, 1e-7f)) << "block " << block;
    }

    // Pumping gives any delayed stop the chance to arrive; a looping play must still be on
    // afterwards.
    pumpFor (30);
    EXPECT_TRUE (player.isPlaying());
}

TEST (WaveCutListPlayer, EndOfPlaySeenLateDoesNotStopANewPlay)
{
    PlayerRig rig (48000.0, 256, 2);
    // A 300-frame mono file, so the second 256-frame block passes the end at frame 300.
    ASSERT_TRUE (rig.load (rig.wav ("short.wav", 48000.0, makeSignal (1, 300))));
    auto& player = rig.makePlayer();
    player.setLooping (false);
    player.setPlaying (true);
    rig.device->process();
    rig.device->process();   // the end: the update is on its way

    // The play is rewound and restarted before pumping. The end reported by the audio thread is
    // therefore handled after the new play began, and it must not stop that play.
    player.setPositionInSeconds (0.0);
    player.setPlaying (true);
    pumpFor (30);
    EXPECT_TRUE (player.isPlaying());
}

TEST (WaveCutListPlayer, TransportNeedsALoadedDocument)
{
    PlayerRig rig;
    auto& player = rig.makePlayer();
    ChangeCounter changes (player);

    // No document is loaded, so the start is refused on the spot.
    player.setPlaying (true);
    EXPECT_FALSE (player.isPlaying());
    ASSERT_TRUE (pumpUntil ([&] { return changes.count >= 1; })) << "a refused start still tells its listeners";
    const auto& out = rig.device->process();
    EXPECT_TRUE (allEqual (out, 0, 512, 0.0f));

    // 48000 frames at 48 kHz: a one-second document.
    ASSERT_TRUE (rig.load (rig.wav ("a.wav", 48000.0, makeSignal (2, 48000))));
    player.setPositionInSeconds (0.5);
    EXPECT_DOUBLE_EQ (player.getPositionInSeconds(), 0.5);
    player.setPositionInSeconds (0.123456789);
    // 0.123456789 × 48000 = 5925.93, truncated to frame 5925.
    EXPECT_DOUBLE_EQ (player.getPositionInSeconds(), 5925.0 / 48000.0) << "truncated to a frame";
    player.setPositionInSeconds (7.0);
    EXPECT_DOUBLE_EQ (player.getPositionInSeconds(), 1.0) << "clamped to the end";
    player.setPositionInSeconds (-1.0);
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);
    // NaN lands on 0, like a negative time.
    player.setPositionInSeconds (std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);
}

//==============================================================================
TEST (WaveCutListPlayer, FollowsTheDocument)
{
    PlayerRig rig (48000.0, 256, 2);
    const auto signal = makeSignal (2, 4800);
    ASSERT_TRUE (rig.load (rig.wav ("a.wav", 48000.0, signal)));
    auto& player = rig.makePlayer();
    // The player registers itself as the document's only listener.
    EXPECT_EQ (rig.document.getNumListeners(), 1);
    auto source = rig.document.getCutList().front().source;

    player.setPlaying (true);
    rig.device->process();
    // After two blocks the position is past frame 512, beyond the end of the 300-frame list set
    // next.
    rig.device->process();

    // An edit keeps the position (clamped to the new length) and keeps playing.
    rig.document.setCutList (WaveCutList ({ { source, 1000, 1300 } }), WaveCutListChangeKind::rangeRemoved);
    EXPECT_TRUE (player.isPlaying());
    // The new list is source frames 1000 to 1300. The position is clamped to exactly its end, 300
    // / 48000 s, and compared without tolerance.
    EXPECT_EQ (player.getPositionInSeconds(), 300 / 48000.0);
    EXPECT_DOUBLE_EQ (player.getLengthInSeconds(), 300 / 48000.0);
    player.setPositionInSeconds (0.0);
    // Position 0 of the edited list is source frame 1000.
    EXPECT_TRUE (outputMatches (rig.device->process(), 0, 256, signal, 0, 1000, 1e-7f));

    // The temporary copy replacing the source keeps the position.
    auto copy = WaveSourceFile::create (rig.context.formatManager, { rig.wav ("copy.wav", 48000.0, signal) }, false);
    ASSERT_NE (copy, nullptr);
    const auto position = player.getPositionInSeconds();
    // The copy has the same signal and rate, and the position is compared exactly after the swap.
    rig.document.replaceSource (copy);
    EXPECT_EQ (player.getPositionInSeconds(), position);
    EXPECT_TRUE (player.isPlaying());

    // An edit that leaves nothing stops the play.
    rig.document.setCutList ({});
    // An empty cut list stops the play at once, with no pumping.
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getLengthInSeconds(), 0.0);

    // Loading another document: the mixer gets its channels back at their defaults, the volume stays.
    auto* mixer = player.getChannelMixer();
    // The master gain, a mute and a channel gain are changed before a four-channel file is loaded.
    mixer->getMasterChannel()->setGain (0.25f);
    mixer->getChannels()[0]->setMuted (true);
    mixer->getChannels()[1]->setGain (3.0f);
    ASSERT_TRUE (rig.load (rig.wav ("four.wav", 48000.0, makeSignal (4, 4800))));
    ASSERT_EQ (mixer->getChannels().size(), 4);
    // Every channel of the new layout is back to unmuted, gain 1 and pan 0; with four channels,
    // all of them default to the centre.
    for (auto* channel : mixer->getChannels())
    {
        EXPECT_FALSE (channel->isMuted());
        EXPECT_EQ (channel->getGain(), 1.0f);
        EXPECT_EQ (channel->getPan(), 0.0f);
    }
    EXPECT_EQ (mixer->getMasterChannel()->getGain(), 0.25f);
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);

    ASSERT_TRUE (rig.load (rig.wav ("a.wav", 48000.0, signal)));
    ASSERT_EQ (mixer->getChannels().size(), 2);
    // With two channels, the defaults are hard left and hard right.
    EXPECT_EQ (mixer->getChannels()[0]->getPan(), -1.0f);
    EXPECT_EQ (mixer->getChannels()[1]->getPan(), 1.0f);

    // Closing the document (its file was deleted) while playing stops the play.
    player.setPlaying (true);
    rig.device->process();
    // Closing stops the play, resets the position, and the next block comes out silent.
    rig.document.close();
    EXPECT_FALSE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);
    EXPECT_TRUE (allEqual (rig.device->process(), 0, 256, 0.0f));
}

TEST (WaveCutListPlayer, TemporaryFilesGoWhenThePlayerLetsGoOfThem)
{
    PlayerRig rig (48000.0, 256, 2);
    auto tempFile = rig.wav ("temp.wav", 48000.0, makeSignal (1, 4800));
    auto& player = rig.makePlayer();

    {
        // true marks the file as temporary; it is deleted once nothing holds it. The local temp
        // goes out of scope at the closing brace, leaving the document and the player as the
        // holders.
        auto temp = WaveSourceFile::create (rig.context.formatManager, { tempFile }, true);
        ASSERT_NE (temp, nullptr);
        ASSERT_TRUE (rig.load (rig.wav ("a.wav", 48000.0, makeSignal (1, 4800))));
        rig.document.replaceSource (temp);
    }

    player.setPlaying (true);
    rig.device->process();
    ASSERT_TRUE (tempFile.existsAsFile()) << "the player's copy still plays it";

    rig.document.close();
    // Closing releases the last holders; the file is gone right after, checked without pumping.
    EXPECT_FALSE (tempFile.existsAsFile());
}

//==============================================================================
TEST (WaveCutListPlayer, SelectModesDecideWhatOpeningDoes)
{
    PlayerRig rig (48000.0, 256, 2);
    const auto a = rig.wav ("a.wav", 48000.0, makeSignal (2, 4800));
    const auto b = rig.wav ("b.wav", 48000.0, makeSignal (2, 4800));
    // Never written, so loading it fails.
    const auto missing = rig.folder["missing.wav"];
    auto& player = rig.makePlayer();
    auto& doc = rig.document;

    // Inactive: selecting does nothing; an explicit play loads and plays.
    player.setSelectMode (WaveCutListPlayer::selectModeInactive);
    player.loadFiles ({ a }, false);
    // loadRequests records each load asked of the document; it stays empty, so the selection in
    // inactive mode never reached the document.
    EXPECT_TRUE (doc.loadRequests.empty());
    EXPECT_FALSE (doc.isLoaded());
    player.loadFiles ({ a }, true);
    EXPECT_TRUE (doc.isLoaded());
    EXPECT_TRUE (player.isPlaying());

    // Click to load: while playing, the new file loads and plays from its start.
    player.setSelectMode (WaveCutListPlayer::selectModeClickToLoad);
    rig.device->process();
    player.loadFiles ({ b }, false);
    // getFiles()[0] shows which file the document now holds.
    EXPECT_EQ (doc.getFiles()[0], b);
    EXPECT_TRUE (player.isPlaying());
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);

    // ... while stopped, it only loads.
    player.setPlaying (false);
    player.loadFiles ({ a }, false);
    EXPECT_EQ (doc.getFiles()[0], a);
    EXPECT_FALSE (player.isPlaying());
    // An explicit play in click-to-load mode loads and starts the play.
    player.loadFiles ({ b }, true);
    EXPECT_TRUE (player.isPlaying());

    // Click to play: selecting loads and plays.
    player.setPlaying (false);
    player.setSelectMode (WaveCutListPlayer::selectModeClickToPlay);
    player.loadFiles ({ a }, false);
    EXPECT_EQ (doc.getFiles()[0], a);
    EXPECT_TRUE (player.isPlaying());

    // A failed load ends empty and stopped, whatever the mode.
    player.loadFiles ({ missing }, true);
    // The missing file leaves the document with nothing loaded, even though the play was asked
    // for.
    EXPECT_FALSE (doc.isLoaded());
    EXPECT_FALSE (player.isPlaying());

    // Any other stored mode behaves as inactive.
    const auto requests = doc.loadRequests.size();
    // An unknown mode value does not even send a load request, which the unchanged count shows.
    player.setSelectMode (7);
    player.loadFiles ({ a }, false);
    EXPECT_EQ (doc.loadRequests.size(), requests);
}

TEST (WaveCutListPlayer, LoadAnsweredLaterStartsOnlyWhenTheUserAgreed)
{
    PlayerRig rig (48000.0, 256, 2);
    const auto a = rig.wav ("a.wav", 48000.0, makeSignal (2, 4800));
    auto& player = rig.makePlayer();
    // With askBeforeLoading set, the document holds each load until answerPendingLoad is called.
    rig.document.askBeforeLoading = true;

    player.loadFiles ({ a }, true);
    // Nothing plays while the question is pending.
    EXPECT_FALSE (player.isPlaying());
    // A declined load leaves the document empty and the player stopped.
    rig.document.answerPendingLoad (false);
    EXPECT_FALSE (rig.document.isLoaded());
    EXPECT_FALSE (player.isPlaying());

    player.loadFiles ({ a }, true);
    rig.document.answerPendingLoad (true);
    // An accepted load starts the play, because the pending request asked to play.
    EXPECT_TRUE (player.isPlaying());

    // The answer may come after the player is gone (the program quits while the box is open).
    player.loadFiles ({ a }, true);
    rig.player.reset();
    // Destroying the player removed it as a listener, so answering afterwards must load the
    // document without calling back into the player.
    EXPECT_EQ (rig.document.getNumListeners(), 0);
    rig.document.answerPendingLoad (true);
    EXPECT_TRUE (rig.document.isLoaded());
}

//==============================================================================
TEST (WaveCutListPlayer, DeviceStartAndStopRebuildTheChain)
{
    PlayerRig rig (0.0);   // no device yet
    // Without a device, the player has no ratio, which reads as 0.
    const auto signal = makeSignal (2, 4800);
    ASSERT_TRUE (rig.load (rig.wav ("a.wav", 44100.0, signal)));
    auto& player = rig.makePlayer();
    EXPECT_EQ (player.getResamplingRatio(), 0.0);

    // Without a device a play is refused (and reported), and nothing moves.
    player.setErrorBox ([] (const juce::String&) {});
    // An error box that ignores its message is set, so the refused play has somewhere to report.
    player.setPlaying (true);
    EXPECT_FALSE (player.isPlaying());
    pumpFor (10);
    EXPECT_EQ (player.getPositionInSeconds(), 0.0);

    // A device opened later starts the chain at once.
    auto* device = testing_support::openTestAudioDevice (rig.context.deviceManager, 48000.0, 64, 2);
    ASSERT_NE (device, nullptr);
    // Opening the device on the manager sets the ratio to 44100 / 48000 with no call on the
    // player.
    EXPECT_DOUBLE_EQ (player.getResamplingRatio(), 0.91875);
    player.setPlaying (true);
    EXPECT_TRUE (player.isPlaying());
    device->process();
    EXPECT_GT (player.getPositionInSeconds(), 0.0);

    rig.context.deviceManager.closeAudioDevice();
    // Closing the device resets the ratio to 0.
    EXPECT_EQ (player.getResamplingRatio(), 0.0);

    // Destroying the player takes its callback off the running device first.
    device = testing_support::openTestAudioDevice (rig.context.deviceManager, 48000.0, 64, 2);
    ASSERT_NE (device, nullptr);
    // The player is destroyed while the device is open; the next block must come out silent rather
    // than reach the destroyed player.
    rig.player.reset();
    const auto& out = device->process();
    EXPECT_TRUE (allEqual (out, 0, 64, 0.0f));
}

//==============================================================================
TEST (WaveCutListPlayer, PlayWithoutAnOutputDeviceStaysOffAndSaysWhy)
{
    struct Case { const char* what; double deviceRate; int outputs; };
    const Case cases[] = { { "no device at all", 0.0, 0 }, { "a device with no outputs", 48000.0, 0 } };

    for (const auto& c : cases)
    {
        PlayerRig rig (c.deviceRate, 256, c.outputs);
        ASSERT_TRUE (rig.load (rig.wav ("a.wav", 48000.0, makeSignal (2, 4800)))) << c.what;
        auto& player = rig.makePlayer();
        juce::StringArray messages;
        // Collects every message the player reports, so the test can count them.
        player.setErrorBox ([&messages] (const juce::String& m) { messages.add (m); });
        ChangeCounter changes (player);

        player.setPlaying (true);
        EXPECT_FALSE (player.isPlaying()) << c.what;
        ASSERT_EQ (messages.size(), 1) << c.what;
        EXPECT_TRUE (messages[0].contains ("No audio output device")) << messages[0];
        // A refused play still notifies listeners, so a play button can show it is off.
        EXPECT_TRUE (pumpUntil ([&] { return changes.count > 0; })) << "the play button is told it is off";

        // Only the case with a device can run a block; the position must not move either way.
        if (rig.device != nullptr)
            rig.device->process();

        pumpFor (20);
        EXPECT_EQ (player.getPositionInSeconds(), 0.0) << c.what;
        EXPECT_FALSE (player.isPlaying()) << c.what;

        // Each explicit request says it again; plays started by loading (arrowing through rows in
        // "click to play") say it once until a device starts.
        player.setPlaying (true);
        // The second explicit request reports again, so the count is 2.
        EXPECT_EQ (messages.size(), 2) << c.what;
        player.setSelectMode (WaveCutListPlayer::selectModeClickToPlay);
        // Two loads in click-to-play try to start the play twice. Neither adds a message, because
        // the count stays 2 after pumping.
        player.loadFiles ({ rig.folder["a.wav"] }, false);
        player.loadFiles ({ rig.folder["a.wav"] }, false);
        pumpFor (20);
        EXPECT_EQ (messages.size(), 2) << c.what;
        EXPECT_FALSE (player.isPlaying()) << c.what;
    }
}

TEST (WaveCutListPlayer, GoToEndLandsOnTheEndAtEveryLength)
{
    // Lengths where end / rate × rate falls short of the end in doubles: 15, 23 ... at 44.1 kHz,
    // 27, 49 ... at 48 and 96 kHz, among every length up to 3000 and some long ones.
    PlayerRig rig;
    // The default rig; the loop is turned off so that play at the end restarts from 0.
    auto& player = rig.makePlayer();
    player.setLooping (false);

    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        // A different file name for each rate, so each load reads its own file.
        const auto name = "r" + juce::String ((int) rate) + ".wav";
        // 200000 frames, enough for every tested length.
        ASSERT_TRUE (rig.load (rig.wav (name, rate, makeSignal (1, 200000))));
        const auto source = rig.document.getCutList().front().source;

        std::vector<juce::int64> lengths;
        for (juce::int64 n = 1; n <= 3000; ++n)
            lengths.push_back (n);
        // Long lengths up to the whole file, beside every length from 1 to 3000.
        for (juce::int64 n : { 199968, 199970, 199972, 199985, 199990, 199999, 200000 })
            lengths.push_back (n);

        for (const auto length : lengths)
        {
            // Each list is a single segment from frame 0 that is length frames long.
            rig.document.setCutList (WaveCutList ({ { source, 0, length } }));
            // Seeking to the length in seconds is converted back to frames. It must land on frame
            // length, not one short, and must report exactly length / rate.
            player.setPositionInSeconds (player.getLengthInSeconds());
            ASSERT_EQ (player.getPositionInSeconds(), (double) length / rate) << rate << " Hz, " << length << " frames";

            // Play after "Go to end" with Loop off starts from the beginning.
            player.setPlaying (true);
            // The loop is off and the position is at the end, so play restarts at 0.
            ASSERT_EQ (player.getPositionInSeconds(), 0.0) << rate << " Hz, " << length << " frames";
            player.setPlaying (false);
        }
    }
}
