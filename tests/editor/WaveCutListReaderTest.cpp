/*
 * Tests reading a cut list, a list of segments that each name a source and a frame range, through
 * two layers. WaveCutListReader copies frames into caller buffers and keeps a position clamped to
 * the list's length. WaveCutListAudioSourceImpl wraps that reading as an audio source that loops
 * or stops at the end and can swap lists. The fixture's sources come from makeSignalSource, whose
 * samples decode() turns back into the number the source was made with, the channel and the frame,
 * so each output sample shows where it was read from. Buffers are prefilled with untouched so
 * unwritten frames can be told apart from written ones and from silence.
 */
#include "editor/WaveCutListAudioSourceImpl.h"
#include "editor/WaveCutListReader.h"
#include "WaveCutListTestSupport.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <thread>
#include <vector>

using testing_support::AllocationCounter;
using namespace cut_list_test;

namespace
{
constexpr float untouched = -0.125f;   // decodes as no frame of any source

// Builds four sources that every test shares, all written into one temporary folder.
class WaveCutListReading : public ::testing::Test
{
protected:
    WaveCutListReading()
    {
        // Formats are registered before any source is made, since each source is opened through
        // this manager.
        registerFormats (manager);
        // Each source decodes with the number passed first here: S as 1, T as 2, stereo as 3 with
        // two channels, and failing as 4. failing is given { 40, 60 }; below, a read over its
        // frames 0 to 39 succeeds and a read over all 100 fails.
        S = makeSignalSource (manager, folder, 1, 1000);
        T = makeSignalSource (manager, folder, 2, 1000);
        stereo = makeSignalSource (manager, folder, 3, 1000, 2);
        failing = makeSignalSource (manager, folder, 4, 1000, 1, { 40, 60 });
    }

    static WaveCutList list (std::initializer_list<WaveCutListSegment> segs) { return WaveCutList (segs); }

    // A buffer of n samples set to the untouched marker.
    static std::vector<float> filled (int n) { return std::vector<float> ((size_t) n, untouched); }

    juce::AudioFormatManager manager;
    TempFolder folder;
    WaveSourceFile::Ptr S, T, stereo, failing;
};
} // namespace

TEST_F (WaveCutListReading, ReadCrossesSegmentsAndStopsAtTheEnd)
{
    auto reader = WaveCutListReader::create();
    reader->setCutList (list ({ { S, 0, 10 }, { T, 100, 120 } }));
    // 10 frames of S plus 20 frames of T make 30.
    ASSERT_EQ (reader->getTotalLength(), 30);
    reader->setPosition (5);

    auto samples = filled (30);
    float* dest[] = { samples.data() };
    // From position 5 only 25 frames remain: S frames 5 to 9, then T frames 100 to 119.
    ASSERT_TRUE (reader->read (dest, 1, 30)) << "a short read at the end is a success";

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (decode (samples[(size_t) i]), (Decoded { 1, 0, 5 + i }));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (decode (samples[(size_t) (5 + i)]), (Decoded { 2, 0, 100 + i }));
    for (int i = 25; i < 30; ++i)
        EXPECT_EQ (samples[(size_t) i], untouched) << "frames past the end are left alone";
    // The position stops at the end, 30.
    EXPECT_EQ (reader->getPosition(), 30);

    samples = filled (30);
    // A read at the end fails and writes nothing.
    EXPECT_FALSE (reader->read (dest, 1, 30));
    EXPECT_EQ (samples[0], untouched);
}

TEST_F (WaveCutListReading, PositionIsClampedAndFollowsANewList)
{
    auto reader = WaveCutListReader::create();
    // An empty list has length 0, so any position clamps to 0.
    EXPECT_EQ (reader->getTotalLength(), 0);
    reader->setPosition (10);
    EXPECT_EQ (reader->getPosition(), 0);

    auto samples = filled (4);
    float* dest[] = { samples.data() };
    EXPECT_FALSE (reader->read (dest, 1, 4)) << "an empty list reads nothing";

    reader->setCutList (list ({ { S, 0, 100 }, { T, 0, 100 } }));
    reader->setPosition (-5);
    EXPECT_EQ (reader->getPosition(), 0);
    reader->setPosition (210);
    // 210 clamps to the total of 200, which is the end, so the read fails.
    EXPECT_EQ (reader->getPosition(), 200);
    EXPECT_FALSE (reader->read (dest, 1, 4));
    EXPECT_EQ (samples[0], untouched);

    reader->setPosition (150);
    reader->setCutList (reader->getCutList());   // its own list: kept as it is
    EXPECT_EQ (reader->getPosition(), 150);
    EXPECT_EQ (reader->getCutList().size(), 2u);

    reader->setCutList (list ({ { T, 500, 620 } }));
    EXPECT_EQ (reader->getPosition(), 120) << "a shorter list clamps the position";
    reader->setPosition (119);
    // Position 119 leaves one frame. The read returns true, fills samples[0] with T frame 500 +
    // 119 = 619 and leaves samples[1] untouched.
    ASSERT_TRUE (reader->read (dest, 1, 4));
    EXPECT_EQ (decode (samples[0]), (Decoded { 2, 0, 619 }));
    EXPECT_EQ (samples[1], untouched);

    // With two 50-frame segments, a two-frame read from 49 takes S's last frame and then T's
    // first.
    reader->setCutList (list ({ { S, 0, 50 }, { T, 0, 50 } }));
    reader->setPosition (49);
    ASSERT_TRUE (reader->read (dest, 1, 2));
    EXPECT_EQ (decode (samples[0]), (Decoded { 1, 0, 49 }));
    EXPECT_EQ (decode (samples[1]), (Decoded { 2, 0, 0 }));
}

TEST_F (WaveCutListReading, WrongChannelCountReadsNothing)
{
    auto reader = WaveCutListReader::create();
    reader->setCutList (list ({ { stereo, 0, 100 } }));

    auto left = filled (10), right = filled (10);
    float* one[] = { left.data() };
    // One buffer for a two-channel list: the read fails, writes nothing and leaves the position at
    // 0.
    EXPECT_FALSE (reader->read (one, 1, 10));
    EXPECT_EQ (left[0], untouched);
    EXPECT_EQ (reader->getPosition(), 0);

    float* two[] = { left.data(), right.data() };
    // With two buffers, right[9] decodes as channel 1, frame 9.
    ASSERT_TRUE (reader->read (two, 2, 10));
    EXPECT_EQ (decode (right[9]), (Decoded { 3, 1, 9 }));
}

TEST_F (WaveCutListReading, FailedSourceReadIsReportedAsSilenceAndThePositionMovesOn)
{
    auto reader = WaveCutListReader::create();
    // 30 + 100 + 30 = 160 frames in total.
    reader->setCutList (list ({ { S, 0, 30 }, { failing, 0, 100 }, { T, 0, 30 } }));

    auto samples = filled (160);
    float* dest[] = { samples.data() };
    EXPECT_FALSE (reader->read (dest, 1, 160)) << "a failed source read is not a success";
    // The position moves on over the failed segment, all the way to 160.
    EXPECT_EQ (reader->getPosition(), 160);

    EXPECT_EQ (decode (samples[29]), (Decoded { 1, 0, 29 }));
    // Output frames 30 to 129 are the whole failing segment, and every one of them is zero,
    // including frames that a read clear of the failure returns below.
    for (int i = 30; i < 130; ++i)
        ASSERT_EQ (samples[(size_t) i], 0.0f) << "frame " << i << " is silence, not what the buffer held";
    // T resumes at output frame 130.
    EXPECT_EQ (decode (samples[130]), (Decoded { 2, 0, 0 }));
    EXPECT_EQ (decode (samples[159]), (Decoded { 2, 0, 29 }));

    // Reads that stay clear of the failing frames succeed.
    reader->setPosition (30);
    // Position 30 is frame 0 of the failing segment, and 40 frames reach its frame 39.
    ASSERT_TRUE (reader->read (dest, 1, 40));
    EXPECT_EQ (decode (samples[39]), (Decoded { 4, 0, 39 }));
}

TEST_F (WaveCutListReading, FailedReadAfterAWiderListTouchesOnlyTodaysChannels)
{
    // A six-channel list read into buffers that are then freed, as a device restart frees its own.
    auto reader = WaveCutListReader::create();
    // A six-channel source, decoded as number 5.
    reader->setCutList (list ({ { makeSignalSource (manager, folder, 5, 100, 6), 0, 100 } }));

    {
        std::vector<std::vector<float>> wide (6, filled (10));
        float* six[] = { wide[0].data(), wide[1].data(), wide[2].data(), wide[3].data(), wide[4].data(), wide[5].data() };
        // The six buffers are destroyed at the closing brace.
        ASSERT_TRUE (reader->read (six, 6, 10));
    }

    // Source 6 has two channels and { 0, 100 } over all of its frames, so the read below fails.
    reader->setCutList (list ({ { makeSignalSource (manager, folder, 6, 100, 2, { 0, 100 }), 0, 100 } }));
    auto left = filled (10), right = filled (10);
    float* two[] = { left.data(), right.data() };
    // The failed read must zero only the two buffers passed now; the six from before no longer
    // exist.
    EXPECT_FALSE (reader->read (two, 2, 10));
    EXPECT_EQ (left[9], 0.0f);
    EXPECT_EQ (right[9], 0.0f);
}

TEST_F (WaveCutListReading, LoopingSourceWrapsAround)
{
    // With blocks of 64 and 7, the 250-frame request below is larger than the prepared block size.
    for (const int blockSize : { 512, 64, 7 })
    {
        SCOPED_TRACE ("block size " + std::to_string (blockSize));
        WaveCutListAudioSourceImpl source;
        EXPECT_TRUE (source.isLooping());
        source.prepareToPlay (blockSize, 48000.0);
        // 60 frames of S plus 40 of T make a 100-frame list.
        source.setCutList (list ({ { S, 0, 60 }, { T, 200, 240 } }));

        juce::AudioBuffer<float> out (1, 300);
        out.clear();
        juce::FloatVectorOperations::fill (out.getWritePointer (0), untouched, 300);
        // 250 frames are written from sample 10 of a 300-sample buffer, leaving samples 9 and 260
        // as markers.
        source.getNextAudioBlock ({ &out, 10, 250 });

        for (int i = 0; i < 250; ++i)
        {
            const auto frame = i % 100;
            // Play frame i maps to list frame i % 100: below 60 it is S, from 60 on it is T
            // starting at 200.
            const auto expected = frame < 60 ? Decoded { 1, 0, frame } : Decoded { 2, 0, 200 + frame - 60 };
            ASSERT_EQ (decode (out.getSample (0, 10 + i)), expected) << "frame " << i;
        }
        EXPECT_EQ (out.getSample (0, 9), untouched);
        EXPECT_EQ (out.getSample (0, 260), untouched);
        // 250 % 100 = 50.
        EXPECT_EQ (source.getPosition(), 50);
    }
}

TEST_F (WaveCutListReading, NonLoopingSourceStopsAtTheEnd)
{
    WaveCutListAudioSourceImpl source;
    source.setLooping (false);
    source.prepareToPlay (512, 48000.0);
    source.setCutList (list ({ { S, 0, 100 } }));
    // From position 90, only 10 frames remain.
    source.setPosition (90);

    juce::AudioBuffer<float> out (1, 50);
    juce::FloatVectorOperations::fill (out.getWritePointer (0), untouched, 50);
    source.getNextAudioBlock ({ &out, 0, 50 });

    EXPECT_EQ (decode (out.getSample (0, 0)), (Decoded { 1, 0, 90 }));
    EXPECT_EQ (decode (out.getSample (0, 9)), (Decoded { 1, 0, 99 }));
    for (int i = 10; i < 50; ++i)
        EXPECT_EQ (out.getSample (0, i), untouched);
    // The position stays at the end, 100.
    EXPECT_EQ (source.getPosition(), 100);

    juce::FloatVectorOperations::fill (out.getWritePointer (0), untouched, 50);
    source.getNextAudioBlock ({ &out, 0, 50 });
    // A second block at the end writes nothing.
    EXPECT_EQ (out.getSample (0, 0), untouched);
    EXPECT_EQ (source.getPosition(), 100);
}

TEST_F (WaveCutListReading, StereoListFillsOnlyTheFirstTwoOfSixChannels)
{
    auto source = WaveCutListAudioSource::create();
    source->prepareToPlay (128, 48000.0);
    source->setCutList (list ({ { stereo, 0, 100 } }));

    juce::AudioBuffer<float> out (6, 64);
    for (int ch = 0; ch < 6; ++ch)
        juce::FloatVectorOperations::fill (out.getWritePointer (ch), untouched, 64);
    source->getNextAudioBlock ({ &out, 0, 64 });

    // Channels 0 and 1 carry the stereo source's two channels; channels 2 to 5 stay as they were.
    EXPECT_EQ (decode (out.getSample (0, 63)), (Decoded { 3, 0, 63 }));
    EXPECT_EQ (decode (out.getSample (1, 63)), (Decoded { 3, 1, 63 }));
    for (int ch = 2; ch < 6; ++ch)
        EXPECT_EQ (out.getSample (ch, 0), untouched) << "channel " << ch;
}

TEST_F (WaveCutListReading, EmptyOrUnpreparedSourceWritesNothing)
{
    juce::AudioBuffer<float> out (1, 64);
    juce::FloatVectorOperations::fill (out.getWritePointer (0), untouched, 64);

    WaveCutListAudioSourceImpl empty;
    // A prepared source with no list writes nothing.
    empty.prepareToPlay (64, 48000.0);
    empty.getNextAudioBlock ({ &out, 0, 64 });
    EXPECT_EQ (out.getSample (0, 0), untouched);

    WaveCutListAudioSourceImpl unprepared;
    unprepared.setCutList (list ({ { S, 0, 100 } }));
    // A list but no prepareToPlay: nothing is written.
    unprepared.getNextAudioBlock ({ &out, 0, 64 });
    EXPECT_EQ (out.getSample (0, 0), untouched);

    unprepared.prepareToPlay (32, 48000.0);
    // Released after preparing, it behaves like an unprepared source, and the position does not
    // move.
    unprepared.releaseResources();
    unprepared.getNextAudioBlock ({ &out, 0, 64 });
    EXPECT_EQ (out.getSample (0, 0), untouched);
    EXPECT_EQ (unprepared.getPosition(), 0);
}

TEST_F (WaveCutListReading, FailedFramesPlayAsSilenceNotAsTheBlockBefore)
{
    WaveCutListAudioSourceImpl source;
    source.prepareToPlay (32, 48000.0);
    // 32 frames of S plus 32 of failing make 64. Prepared for 32 frames, the source is asked for
    // 64.
    source.setCutList (list ({ { S, 0, 32 }, { failing, 32, 64 } }));

    juce::AudioBuffer<float> out (1, 64);
    juce::FloatVectorOperations::fill (out.getWritePointer (0), untouched, 64);
    source.getNextAudioBlock ({ &out, 0, 64 });

    EXPECT_EQ (decode (out.getSample (0, 31)), (Decoded { 1, 0, 31 }));
    for (int i = 32; i < 64; ++i)
        ASSERT_EQ (out.getSample (0, i), 0.0f) << "frame " << i;
    // 64 frames of a 64-frame list bring the loop back to 0.
    EXPECT_EQ (source.getPosition(), 0) << "the loop went on";
}

TEST_F (WaveCutListReading, GetNextAudioBlockDoesNotAllocate)
{
    if (! AllocationCounter::install())
        GTEST_SKIP() << "allocation hooks need a sanitizer build (scripts/test)";

    // A vector of 100 ints must register, or a zero count below would prove nothing.
    ASSERT_GT (AllocationCounter::allocationsDuring ([] { std::vector<int> v (100); v[1] = 1; }), 0)
        << "the counter must see allocations at all";

    // A real WAV source through the registered WAV format, beside signal sources.
    auto wavFile = folder["real.wav"];
    {
        juce::AudioBuffer<float> noise (1, 5000);
        juce::Random random (3);
        for (int i = 0; i < 5000; ++i)
            noise.setSample (0, i, random.nextFloat() - 0.5f);
        // A mono, 48 kHz, 24-bit WAV writer. On success, JUCE's createWriterFor takes the released
        // output stream, and the unique_ptr then owns the writer.
        std::unique_ptr<juce::AudioFormatWriter> writer (manager.findFormatForFileExtension ("wav")->createWriterFor (
            wavFile.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, 5000));
    }
    auto wav = WaveSourceFile::create (manager, { wavFile }, false);
    ASSERT_NE (wav, nullptr);

    WaveCutListAudioSourceImpl source;
    source.prepareToPlay (256, 48000.0);
    // Mixes the WAV source, a signal source and the failing source, so the failure path is also
    // timed for allocations.
    source.setCutList (list ({ { wav, 0, 1000 }, { S, 10, 500 }, { wav, 4000, 5000 }, { failing, 0, 100 } }));
    juce::AudioBuffer<float> out (2, 1024);

    const auto allocations = AllocationCounter::allocationsDuring ([&] {
        for (int block = 0; block < 50; ++block)
        {
            // Blocks alternate between 1024 and 100 frames, both larger than the prepared 256. The
            // loop is turned off at block 20 and back on at block 30, so the non-looping end is
            // also played.
            source.getNextAudioBlock ({ &out, 0, block % 2 == 0 ? 1024 : 100 });
            if (block == 20)
                source.setLooping (false);
            if (block == 30)
                source.setLooping (true);
        }
    });
    EXPECT_EQ (allocations, 0);

    // A multi-mono set of two of those files plays as one stereo source.
    const auto memberFile = folder["real_02.wav"];
    ASSERT_TRUE (wavFile.copyFileTo (memberFile));
    // Two mono files opened as one two-channel source.
    auto set = WaveSourceFile::create (manager, { wavFile, memberFile }, false);
    ASSERT_NE (set, nullptr);
    ASSERT_EQ (set->numChannels, 2);

    WaveCutListAudioSourceImpl setSource;
    setSource.prepareToPlay (256, 48000.0);
    setSource.setCutList (list ({ { set, 0, 3000 }, { set, 100, 200 } }));
    EXPECT_EQ (AllocationCounter::allocationsDuring ([&] {
        for (int block = 0; block < 50; ++block)
            setSource.getNextAudioBlock ({ &out, 0, 1024 });
    }), 0);
}

TEST_F (WaveCutListReading, PositionCanBeReadWhileTheAudioThreadPlays)
{
    WaveCutListAudioSourceImpl source;
    source.prepareToPlay (64, 48000.0);
    source.setCutList (list ({ { S, 0, 1000 } }));

    std::atomic<bool> stop { false };
    // Plays in a loop on a second thread until the stop flag is set.
    std::thread audio ([&] {
        juce::AudioBuffer<float> out (1, 64);
        while (! stop)
            source.getNextAudioBlock ({ &out, 0, 64 });
    });

    juce::int64 lastSeen = 0;
    // Each of 2000 reads taken while the other thread plays must lie in 0 to 1000.
    for (int i = 0; i < 2000; ++i)
    {
        const auto position = source.getPosition();
        ASSERT_GE (position, 0);
        ASSERT_LE (position, 1000);
        lastSeen = position;
    }
    stop = true;
    audio.join();
    EXPECT_GE (lastSeen, 0);
}

TEST_F (WaveCutListReading, SwappingInAPreparedListAllocatesNothingAndHandsBackTheOldOne)
{
    const auto tempFile = writeSignalFile (folder["temp.sig"], 1, 1000, 5);
    // true marks the file as temporary; it is deleted once its last holder lets go.
    auto temp = WaveSourceFile::create (manager, { tempFile }, true);
    ASSERT_NE (temp, nullptr);

    WaveCutListAudioSourceImpl source;
    source.prepareToPlay (64, 48000.0);
    source.setCutList (list ({ { temp, 0, 300 } }));
    source.setPosition (250);
    // After this, the source's list is the only holder of temp.
    temp = nullptr;

    // Built outside the callback lock; swapped in under it; the old list released outside it.
    auto next = list ({ { S, 0, 100 }, { T, 0, 100 } });
    auto other = list ({ { T, 0, 10 } });
    // Each swap exchanges lists. The first gives the source S and T (200 frames) and hands temp
    // back in next. The second gives it T 0..10 and leaves S and T in other. The third takes S and
    // T back.
    const auto allocations = AllocationCounter::allocationsDuring ([&] {
        source.swapCutList (next);
        source.swapCutList (other);
        source.swapCutList (other);
    });
    // The count is only asserted when the hooks are installed.
    if (AllocationCounter::install())
    {
        EXPECT_EQ (allocations, 0);
    }

    EXPECT_EQ (source.getTotalLength(), 200);
    // 250 clamps to 200, then to 10, then stays 10 under the 200-frame list.
    EXPECT_EQ (source.getPosition(), 10) << "clamped to each new length in turn";
    ASSERT_EQ (next.size(), 1u);
    // next now holds the segment with temp, so its file still exists.
    EXPECT_EQ (next.front().source->files[0], tempFile) << "the old segments come back";
    EXPECT_TRUE (tempFile.existsAsFile());
    // Clearing next drops the last reference to temp, on the test thread, outside any callback.
    next.clear();
    EXPECT_FALSE (tempFile.exists()) << "released outside, where deleting files is allowed";

    source.setPosition (99);
    juce::AudioBuffer<float> out (1, 2);
    // Two frames from 99: S's last frame, then T's first.
    source.getNextAudioBlock ({ &out, 0, 2 });
    EXPECT_EQ (decode (out.getSample (0, 0)), (Decoded { 1, 0, 99 }));
    EXPECT_EQ (decode (out.getSample (0, 1)), (Decoded { 2, 0, 0 }));
}
