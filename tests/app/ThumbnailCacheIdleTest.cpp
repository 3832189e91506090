// A waveform cache's loading thread sleeps while it has nothing to load, and still wakes for work.

#include "support/TestSupport.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <set>

namespace
{
std::set<juce::String> threadIds()
{
    std::set<juce::String> ids;

    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        ids.insert (task.getFileName());

    return ids;
}

/** The thread this process started since `before` under the name, or an empty text. */
juce::String newThreadNamed (const std::set<juce::String>& before, const juce::String& name)
{
    for (const auto& id : threadIds())
        if (before.count (id) == 0 && juce::File ("/proc/self/task/" + id + "/comm").loadFileAsString().trim() == name)
            return id;

    return {};
}

/** Times the thread has gone to sleep and woken, or -1 once it is gone. */
double wakeupsOf (const juce::String& threadId)
{
    const juce::File status ("/proc/self/task/" + threadId + "/status");

    if (! status.exists())
        return -1;

    double count = 0;

    for (const auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
        if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
            count += line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

    return count;
}

/** Wake-ups of the thread over a second and a half of nothing to do. */
double wakeupsWhileIdle (const juce::String& threadId)
{
    juce::Thread::sleep (200);   // what the last wake-up began has ended
    const auto before = wakeupsOf (threadId);
    juce::Thread::sleep (1500);
    return wakeupsOf (threadId) - before;
}

bool writeNoise (const juce::File& file)
{
    juce::AudioBuffer<float> data (1, 48000);
    juce::Random random (1);

    for (int i = 0; i < data.getNumSamples(); ++i)
        data.setSample (0, i, random.nextFloat() - 0.5f);

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (data, 0, data.getNumSamples());
}
} // namespace

TEST (ThumbnailCacheIdle, ItsThreadSleepsWithNothingToLoadAndStillLoadsWhatComes)
{
    testing_support::TempFolder temp;
    const auto file = temp["take.wav"];
    ASSERT_TRUE (writeNoise (file));

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto before = threadIds();
    auto cache = std::make_unique<juce::AudioThumbnailCache> (8);
    juce::String thread;
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return (thread = newThreadNamed (before, "thumb cache")).isNotEmpty(); }));

    EXPECT_EQ (wakeupsWhileIdle (thread), 0) << "nothing to load yet";

    {
        juce::AudioThumbnail thumbnail (64, formats, *cache);
        thumbnail.setSource (new juce::FileInputSource (file));
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return thumbnail.isFullyLoaded(); }));
        EXPECT_EQ (thumbnail.getNumSamplesFinished(), 48000);

        // The thumbnail keeps its reader a little while for more reads, then lets it go.
        ASSERT_TRUE (testing_support::pumpUntil ([&] { return cache->getTimeSliceThread().getNumClients() == 0; }));
        EXPECT_EQ (wakeupsWhileIdle (thread), 0) << "loaded, its reader let go";
    }

    // Told to stop, the thread ends by itself rather than being killed when the wait runs out.
    EXPECT_TRUE (cache->getTimeSliceThread().stopThread (20000));
    cache.reset();
    EXPECT_EQ (wakeupsOf (thread), -1);
}
