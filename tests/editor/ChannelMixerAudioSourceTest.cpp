/*
 * Checks ChannelMixerAudioSourceImpl against a test source whose channels carry given constant
 * levels, or a ramp. Each test either pulls audio through mix and compares the output with the
 * expected pan and gain, or listens for change messages. Each ordinary channel holds its own gain,
 * pan, mute and solo. The master channel scales everything with its gain; setting its mute or solo
 * sets those flags on every channel, and it reports what the channels hold. setSource resets the
 * channels and keeps the channel objects when the count is unchanged. Flag changes reach listeners
 * only once the message loop runs, so those tests pump it before counting.
 */
#include "editor/ChannelMixerAudioSourceImpl.h"
#include "editor/ChannelMixerTestSource.h"
#include "support/TestSupport.h"

#include <cmath>
#include <limits>

namespace
{
// The per-side gain of a centred channel, 1/√2: a mono level of 1 gives 0.7071 on each side, which
// is -3 dB.
constexpr float centre = 0.70710677f;

/** Counts the change messages of one broadcaster and records the order across several. */
struct MessageLog : juce::ChangeListener
{
    // Records every broadcaster in the order heard, and also counts each one, so a test can check
    // both the order and the number of messages.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override
    {
        order.push_back (source);
        ++counts[source];
    }

    // operator[] inserts a zero for a broadcaster never heard, so it counts 0 rather than failing.
    int count (juce::ChangeBroadcaster* source) { return counts[source]; }

    std::vector<juce::ChangeBroadcaster*> order;
    std::map<juce::ChangeBroadcaster*, int> counts;
};

/** Mixes one request into a destination of numOutputs channels, filled beforehand with a marker. */
juce::AudioBuffer<float> mix (ChannelMixerAudioSourceImpl& mixer, int numOutputs, int numSamples, int startSample = 0)
{
    // The buffer is filled with 99 and extends four frames past the region, so any write before
    // startSample or after the region shows as a changed value.
    juce::AudioBuffer<float> out (numOutputs, startSample + numSamples + 4);

    for (int c = 0; c < numOutputs; ++c)
        juce::FloatVectorOperations::fill (out.getWritePointer (c), 99.0f, out.getNumSamples());

    mixer.getNextAudioBlock (juce::AudioSourceChannelInfo (&out, startSample, numSamples));
    return out;
}

struct Fixture
{
    // The channel count is the number of levels. The mixer is prepared at 48000 Hz, so mixing
    // works right after construction.
    explicit Fixture (std::vector<float> levels, int blockSize = 64, bool ramp = false)
        : source (levels, ramp)
    {
        mixer.setSource (&source, (int) levels.size());
        mixer.prepareToPlay (blockSize, 48000.0);
    }

    ChannelMixerAudioSource::Channel& channel (int i) { return *mixer.getChannels()[i]; }

    ChannelMixerTestSource source;
    ChannelMixerAudioSourceImpl mixer;
};
} // namespace

// One channel is centred, so it sounds at 0.7071 on both sides. With channel gain 0.5 and master
// gain 0.5 the level becomes 0.25 × 0.7071.
TEST (ChannelMixer, MonoSoundsAtMinusThreeDecibelsOnBothSides)
{
    Fixture f ({ 1.0f });
    ASSERT_EQ (f.mixer.getChannels().size(), 1);
    EXPECT_EQ (f.channel (0).getPan(), 0.0f);
    EXPECT_EQ (f.mixer.getMasterChannel()->getDefaultPan(), 0.0f);

    auto out = mix (f.mixer, 2, 32);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), centre);
    EXPECT_FLOAT_EQ (out.getSample (1, 31), centre);

    f.channel (0).setGain (0.5f);
    f.mixer.getMasterChannel()->setGain (0.5f);
    out = mix (f.mixer, 2, 32);
    EXPECT_FLOAT_EQ (out.getSample (0, 7), centre * 0.25f);
    EXPECT_FLOAT_EQ (out.getSample (1, 7), centre * 0.25f);
}

// Only a two-channel source gets pans of -1 and +1. A hard-panned channel sounds at full level on
// one side only, so output 0 carries 0.25 and output 1 carries 0.5.
TEST (ChannelMixer, DefaultPansSpreadOnlyExactlyTwoChannels)
{
    Fixture stereo ({ 0.25f, 0.5f });
    EXPECT_EQ (stereo.channel (0).getPan(), -1.0f);
    EXPECT_EQ (stereo.channel (1).getPan(), 1.0f);
    EXPECT_EQ (stereo.mixer.getMasterChannel()->getDefaultPan(), -1.0f);
    EXPECT_EQ (stereo.mixer.getMasterChannel()->getPan(), 0.0f) << "the master's default pan is never applied";

    auto out = mix (stereo.mixer, 2, 16);
    EXPECT_NEAR (out.getSample (0, 3), 0.25f, 1e-7);
    EXPECT_NEAR (out.getSample (1, 3), 0.5f, 1e-7);

    Fixture three ({ 1.0f, 1.0f, 1.0f });
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (three.channel (i).getPan(), 0.0f);
    EXPECT_EQ (three.mixer.getMasterChannel()->getDefaultPan(), 0.0f);

    for (auto* channel : three.mixer.getChannels())
    {
        EXPECT_EQ (channel->getGain(), 1.0f);
        EXPECT_FALSE (channel->isMuted());
        EXPECT_FALSE (channel->isSoloed());
    }
}

namespace
{
/** With four centred channels at levels 1, 2, 4 and 8, the sum of the levels heard. */
int heardLevels (ChannelMixerAudioSourceImpl& mixer)
{
    // With levels 1, 2, 4 and 8, each bit of the result names one channel that sounds. For
    // example, 11 = 1 + 2 + 8 means that only the channel at index 2 is silent. The two outputs
    // must match because every channel is centred.
    auto out = mix (mixer, 2, 8);
    EXPECT_FLOAT_EQ (out.getSample (0, 5), out.getSample (1, 5));
    return juce::roundToInt (out.getSample (0, 5) / centre);
}
} // namespace

// Worked sequence: solo on index 2 gives 4, and muting it as well gives 0. Solo moved to index 1
// gives 2. With no solo, index 2 is still muted, so the sum is 11. Master mute mutes every
// channel; unmuting index 0 gives 1 while the master still reports muted. Master solo solos all
// four, giving 15, and master gain 0 silences everything.
TEST (ChannelMixer, MuteBeatsSoloAndTheMasterFlagsOnlyReportAndSet)
{
    Fixture f ({ 1.0f, 2.0f, 4.0f, 8.0f });
    auto master = f.mixer.getMasterChannel();
    EXPECT_EQ (heardLevels (f.mixer), 15);

    f.channel (2).setSoloed (true);
    EXPECT_EQ (heardLevels (f.mixer), 4) << "solo of channel index 2 leaves only it";
    EXPECT_TRUE (master->isSoloed());

    f.channel (2).setMuted (true);
    EXPECT_EQ (heardLevels (f.mixer), 0) << "a soloed and muted channel is silent";

    f.channel (1).setSoloed (true);
    EXPECT_EQ (heardLevels (f.mixer), 2);

    f.channel (1).setSoloed (false);
    f.channel (2).setSoloed (false);
    EXPECT_FALSE (master->isSoloed());
    EXPECT_EQ (heardLevels (f.mixer), 11) << "without solo every unmuted channel sounds";

    f.channel (2).setMuted (false);
    master->setMuted (true);
    EXPECT_EQ (heardLevels (f.mixer), 0);
    for (auto* channel : f.mixer.getChannels())
        EXPECT_TRUE (channel->isMuted());

    f.channel (0).setMuted (false);
    EXPECT_TRUE (master->isMuted()) << "the master reports muted while any channel is";
    EXPECT_EQ (heardLevels (f.mixer), 1) << "the master's flag itself silences nothing";

    master->setMuted (false);
    EXPECT_FALSE (master->isMuted());
    master->setSoloed (true);
    EXPECT_EQ (heardLevels (f.mixer), 15) << "every channel soloed: all sound";
    master->setSoloed (false);

    master->setGain (0.0f);
    EXPECT_EQ (heardLevels (f.mixer), 0) << "master gain 0 silences whatever the channels say";
}

TEST (ChannelMixer, ValuesAreClampedUpperBoundFirst)
{
    struct Case { bool isPan; float value; float stored; };
    // Gain is expected to clamp to [0, 10] and pan to [-1, 1]. NaN and the infinity in the
    // direction of each range's top store the upper bound (10 for gain, 1 for pan).
    const Case cases[] = {
        { false, 12.0f, 10.0f }, { false, -1.0f, 0.0f }, { false, std::nanf (""), 10.0f },
        { false, std::numeric_limits<float>::infinity(), 10.0f }, { false, 3.5f, 3.5f },
        { true, 2.0f, 1.0f }, { true, -3.0f, -1.0f }, { true, std::nanf (""), 1.0f },
        { true, -std::numeric_limits<float>::infinity(), -1.0f }, { true, 0.25f, 0.25f },
    };

    Fixture f ({ 1.0f, 1.0f, 1.0f });
    auto master = f.mixer.getMasterChannel();

    for (const auto& c : cases)
    {
        // Each case runs on an ordinary channel and on the master. Pan and gain are reset to 0.5
        // first, so no case can pass on a value left by the one before.
        for (auto* channel : { &f.channel (1), master.get() })
        {
            channel->setPan (0.5f);
            channel->setGain (0.5f);

            if (c.isPan)
            {
                channel->setPan (c.value);
                EXPECT_EQ (channel->getPan(), c.stored) << "pan " << c.value << " on index " << channel->getIndex();
            }
            else
            {
                channel->setGain (c.value);
                EXPECT_EQ (channel->getGain(), c.stored) << "gain " << c.value << " on index " << channel->getIndex();
            }
        }
    }
}

// 0.99999994 lies about 6e-8 below 1, and a pan of 5e-8 is smaller still. Both are under 1.19e-7,
// the float step just above 1, so both are ignored. 1.0000001 differs from 1 by exactly that step,
// so it counts.
TEST (ChannelMixer, ChangesSmallerThanOneFloatStepAroundOneAreIgnored)
{
    Fixture f ({ 1.0f, 1.0f, 1.0f });
    auto& channel = f.channel (0);
    // Pumping first lets the pending messages from setSource pass before the log listens, so they
    // are not counted.
    testing_support::pumpFor (30);   // the messages of setSource
    MessageLog log;
    channel.addChangeListener (&log);

    channel.setGain (0.99999994f);
    channel.setPan (5.0e-8f);
    // Gain and pan changes are delivered by dispatching the channel's own pending messages. A flag
    // change below needs the message loop pumped before it arrives.
    channel.dispatchPendingMessages();
    EXPECT_EQ (channel.getGain(), 1.0f);
    EXPECT_EQ (channel.getPan(), 0.0f);
    EXPECT_EQ (log.count (&channel), 0);

    channel.setGain (1.0000001f);
    channel.dispatchPendingMessages();
    EXPECT_EQ (channel.getGain(), 1.0000001f) << "exactly one step away is a change";
    EXPECT_EQ (log.count (&channel), 1);

    channel.setMuted (false);   // unchanged flag: no message from the controller either
    testing_support::pumpFor (30);
    EXPECT_EQ (log.count (&channel), 1);

    channel.setMuted (true);
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return log.count (&channel) == 2; }))
        << "a flag change reaches the channel's listeners through the controller";

    channel.removeChangeListener (&log);
}

TEST (ChannelMixer, MasterFlagChangesAlwaysNotifyEveryChannel)
{
    Fixture f ({ 1.0f, 1.0f });
    auto master = f.mixer.getMasterChannel();
    MessageLog log;
    master->addChangeListener (&log);
    f.channel (1).addChangeListener (&log);

    // The log listens to the master and to the channel at index 1. Both must hear exactly one
    // message even though no flag changed.
    master->setSoloed (false);   // nothing to change, but a master call always broadcasts
    EXPECT_TRUE (testing_support::pumpUntil ([&] { return log.count (master.get()) == 1 && log.count (&f.channel (1)) == 1; }));

    master->removeChangeListener (&log);
    f.channel (1).removeChangeListener (&log);
}

TEST (ChannelMixer, NewSourceResetsChannelsButKeepsTheMasterGain)
{
    // Every setting on the four channels and the master is changed, so setSource can be checked
    // for what it resets and what it keeps.
    Fixture f ({ 1.0f, 2.0f, 4.0f, 8.0f });
    auto master = f.mixer.getMasterChannel();
    juce::Array<ChannelMixerAudioSource::Channel*> before;
    for (auto* channel : f.mixer.getChannels())
        before.add (channel);

    master->setGain (0.5f);
    f.channel (3).setSoloed (true);
    f.channel (1).setMuted (true);
    f.channel (2).setPan (0.75f);
    f.channel (2).setGain (2.0f);

    // With the same count, every channel object is kept but gets its defaults back. Four channels
    // means pan 0. The master keeps its gain of 0.5 and reports no solo.
    f.mixer.setSource (&f.source, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (f.mixer.getChannels()[i].get(), before[i]) << "same count keeps the channel objects";
        EXPECT_EQ (f.channel (i).getIndex(), i);
        EXPECT_EQ (f.channel (i).getPan(), 0.0f);
        EXPECT_EQ (f.channel (i).getGain(), 1.0f);
        EXPECT_FALSE (f.channel (i).isMuted());
        EXPECT_FALSE (f.channel (i).isSoloed());
    }
    EXPECT_EQ (master->getGain(), 0.5f);
    EXPECT_FALSE (master->isSoloed());

    // Fewer channels: the surplus go, with their flags.
    f.channel (3).setSoloed (true);
    // Holds the channel at index 3 so it can be checked after setSource removes it.
    ChannelMixerAudioSource::Channel::Ptr heldByAStrip = f.mixer.getChannels()[3];
    f.mixer.setSource (&f.source, 2);
    ASSERT_EQ (f.mixer.getChannels().size(), 2);
    EXPECT_FALSE (master->isSoloed()) << "the removed channel's solo went with it";
    EXPECT_EQ (f.channel (0).getPan(), -1.0f);
    EXPECT_EQ (f.channel (1).getPan(), 1.0f);

    // A removed channel that someone still holds is inert, not a way into freed or foreign flags.
    EXPECT_FALSE (heldByAStrip->isSoloed());
    heldByAStrip->setMuted (true);
    EXPECT_FALSE (heldByAStrip->isMuted());
    EXPECT_FALSE (master->isMuted());

    auto out = mix (f.mixer, 2, 8);
    // With two channels, levels 1 and 2 are panned hard left and right under master gain 0.5,
    // giving 0.5 and 1.0.
    EXPECT_NEAR (out.getSample (0, 0), 0.5f, 1e-7);
    EXPECT_NEAR (out.getSample (1, 0), 1.0f, 1e-7);

    // More channels: appended with their index, centred because there are three.
    f.mixer.setSource (&f.source, 3);
    ASSERT_EQ (f.mixer.getChannels().size(), 3);
    EXPECT_EQ (f.channel (2).getIndex(), 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (f.channel (i).getPan(), 0.0f);
    out = mix (f.mixer, 2, 8);
    // Three centred channels at levels 1, 2 and 4 sum to 7 per side, scaled by 0.7071 and the
    // master's 0.5.
    EXPECT_FLOAT_EQ (out.getSample (0, 0), 7.0f * centre * 0.5f);

    // resetChannels (true) also returns the master gain to 1.
    f.mixer.resetChannels (true);
    EXPECT_EQ (master->getGain(), 1.0f);

    f.mixer.setSource (&f.source, 0);
    EXPECT_EQ (f.mixer.getChannels().size(), 0);
    out = mix (f.mixer, 2, 8);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
}

TEST (ChannelMixer, SetSourceAnnouncesChannelsBeforeTheMixer)
{
    ChannelMixerTestSource source ({ 1.0f, 1.0f });
    ChannelMixerAudioSourceImpl mixer;
    mixer.setSource (&source, 2);
    auto master = mixer.getMasterChannel();
    auto* left = mixer.getChannels()[0].get();
    auto* right = mixer.getChannels()[1].get();
    // Centring both pans first makes the return to -1 and +1 inside the next setSource a real
    // change, so each channel sends a message.
    left->setPan (0.0f);
    right->setPan (0.0f);
    testing_support::pumpFor (30);

    MessageLog log;
    for (auto* b : std::initializer_list<juce::ChangeBroadcaster*> { &mixer, master.get(), left, right })
        b->addChangeListener (&log);

    // Another document with the same channel count: the pans return to -1 and +1 inside setSource.
    mixer.setSource (&source, 2);
    // The mixer and the master are heard first. The extra pumping lets any late channel message
    // arrive, so the size check catches extra messages.
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return log.count (&mixer) == 1 && log.count (master.get()) == 1; }));
    testing_support::pumpFor (30);
    ASSERT_EQ (log.order.size(), 4u);
    EXPECT_EQ (log.order[0], left);
    EXPECT_EQ (log.order[1], right);
    EXPECT_EQ (log.order[2], &mixer) << "listeners of the mixer see channels whose values are final";
    EXPECT_EQ (log.order[3], master.get()) << "the master re-broadcasts the controller's message";

    for (auto* b : std::initializer_list<juce::ChangeBroadcaster*> { &mixer, master.get(), left, right })
        b->removeChangeListener (&log);
}

TEST (ChannelMixer, LongRequestsAreMixedInPreparedBlocks)
{
    // A ramp source with 512-frame blocks, used to check that output stays continuous across
    // pulls.
    Fixture f ({ 1.0f }, 512, true);
    EXPECT_EQ (f.source.preparedBlockSize, 512);

    auto out = mix (f.mixer, 2, 1024, 3);
    EXPECT_EQ (f.source.pulls, 2) << "1024 frames with 512-frame blocks pull the input twice";
    EXPECT_EQ (f.source.largestRequest, 512);

    // Stepping by 97 checks frames on both sides of the 512 boundary, such as 485 and 582. Frame i
    // of the region should be (i + 1) × 0.7071, counted from startSample 3.
    for (int i = 0; i < 1024; i += 97)
        ASSERT_FLOAT_EQ (out.getSample (1, 3 + i), centre * (float) (i + 1)) << "frame " << i;

    EXPECT_EQ (out.getSample (0, 2), 99.0f) << "frames before the region are left alone";
    EXPECT_EQ (out.getSample (0, 3 + 1024), 99.0f) << "frames after the region are left alone";

    f.source.pulls = 0;
    mix (f.mixer, 2, 700);
    // 700 frames are pulled as 512 + 188, so the second request is 188 frames.
    EXPECT_EQ (f.source.pulls, 2);
    EXPECT_EQ (f.source.lastNumSamples, 188);
}

TEST (ChannelMixer, WritesOnlyTheOutputChannelsTheDestinationHas)
{
    Fixture f ({ 0.25f, 0.5f });

    // A single output gets the left mix: level 0.25 from the channel panned hard left.
    auto mono = mix (f.mixer, 1, 64);
    EXPECT_NEAR (mono.getSample (0, 10), 0.25f, 1e-7) << "one output hears the left mix";

    auto none = mix (f.mixer, 0, 64);
    EXPECT_EQ (none.getNumChannels(), 0);

    // Outputs beyond the first two are expected to be cleared to 0, overwriting the 99 marker.
    auto six = mix (f.mixer, 6, 64);
    EXPECT_NEAR (six.getSample (0, 10), 0.25f, 1e-7);
    EXPECT_NEAR (six.getSample (1, 10), 0.5f, 1e-7);
    for (int c = 2; c < 6; ++c)
        EXPECT_EQ (six.getSample (c, 10), 0.0f) << "channel " << c << " is cleared and stays silent";
}

TEST (ChannelMixer, UnpreparedOrWithoutInputGivesSilenceAndReturns)
{
    ChannelMixerTestSource source ({ 1.0f });
    ChannelMixerAudioSourceImpl mixer;

    // With no source and a block size of 0, the mixer writes silence and returns.
    auto out = mix (mixer, 2, 256);   // no input, block size 0
    EXPECT_EQ (out.getSample (0, 100), 0.0f);

    mixer.setSource (&source, 1);
    out = mix (mixer, 2, 256);        // input, but never prepared
    EXPECT_EQ (out.getSample (1, 255), 0.0f);
    // A source set but never prepared is never pulled.
    EXPECT_EQ (source.pulls, 0);

    mixer.prepareToPlay (128, 44100.0);
    EXPECT_EQ (source.preparedBlockSize, 128);
    // 256 frames in 128-frame blocks take two pulls.
    out = mix (mixer, 2, 256);
    EXPECT_FLOAT_EQ (out.getSample (1, 255), centre);

    mixer.releaseResources();
    EXPECT_EQ (source.releases, 1);
    out = mix (mixer, 2, 256);        // released: block size 0 again
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
    // The count stays at the two pulls from the prepared mix, so a released mixer does not pull
    // its source.
    EXPECT_EQ (source.pulls, 2);

    // Preparing with a block size of 0 is expected to give silence, as if unprepared.
    mixer.prepareToPlay (0, 44100.0);
    out = mix (mixer, 2, 16);
    EXPECT_EQ (out.getSample (0, 0), 0.0f);
}

TEST (ChannelMixer, ChannelsOutlivingTheMixerAreHarmless)
{
    ChannelMixerAudioSource::Channel::Ptr channel, master;
    {
        ChannelMixerTestSource source ({ 1.0f, 1.0f, 1.0f });
        ChannelMixerAudioSourceImpl mixer;
        mixer.setSource (&source, 3);
        channel = mixer.getChannels()[1];
        master = mixer.getMasterChannel();
    }

    // After the mixer is gone, mute and solo on held channels are expected to do nothing and read
    // as false. Gain still stores on the channel itself, as the last check shows.
    channel->setMuted (true);
    master->setSoloed (true);
    EXPECT_FALSE (channel->isMuted());
    EXPECT_FALSE (master->isSoloed());
    EXPECT_EQ (channel->getDefaultPan(), 0.0f);
    channel->setGain (0.5f);
    EXPECT_EQ (channel->getGain(), 0.5f);
}

TEST (ChannelMixer, FramesTheInputLeavesUnwrittenAreSilence)
{
    // An input that has run out (the end of a play that does not loop) writes nothing: the mixer must
    // not mix its previous block again.
    Fixture f ({ 1.0f, 1.0f }, 64);
    auto out = mix (f.mixer, 2, 64);
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 1.0f);

    f.source.levels.clear();
    struct Silent : juce::AudioSource
    {
        void prepareToPlay (int, double) override {}
        void releaseResources() override {}
        void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override {}
    } exhausted;
    f.mixer.setSource (&exhausted, 2);
    f.mixer.prepareToPlay (64, 48000.0);
    // The source writes nothing into the block, yet every frame must come out as 0 rather than as
    // the previous block's 1.0 or the 99 marker.
    out = mix (f.mixer, 2, 64);

    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (out.getSample (0, i) == 0.0f && out.getSample (1, i) == 0.0f) << "frame " << i;
}
