#pragma once

#include "app/AppContext.h"
#include "app/AsyncProgressDialog.h"
#include "editor/WaveCutListDocumentImpl.h"
#include "editor/WaveCutListReader.h"
#include "support/TestSupport.h"

#include <deque>
#include <memory>
#include <random>
#include <vector>

namespace document_test
{
/** Audio as one vector of floats per channel. */
using Audio = std::vector<std::vector<float>>;

inline juce::int64 lengthOf (const Audio& audio)
{
    return audio.empty() ? 0 : (juce::int64) audio.front().size();
}

/** A 24-bit WAV file written by the framework's stock writer (with a "bext" chunk when a time
    reference is given); returns the samples as the program reads them back. */
inline juce::File writeWav (const juce::File& file, const Audio& audio, double rate = 48000.0,
                            juce::String timeReference = {})
{
    juce::StringPairArray metadata;

    if (timeReference.isNotEmpty())
    {
        metadata.set ("bwav description", "test");
        metadata.set ("bwav time reference", timeReference);
    }

    file.deleteFile();
    auto stream = file.createOutputStream();
    jassert (stream != nullptr);

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, (unsigned int) audio.size(),
                                                                             24, metadata, 0));
    jassert (writer != nullptr);
    stream.release();

    std::vector<const float*> channels;
    for (auto& c : audio)
        channels.push_back (c.data());

    writer->writeFromFloatArrays (channels.data(), (int) channels.size(), (int) lengthOf (audio));
    writer.reset();
    return file;
}

/** Random audio in [-0.5, 0.5], quantised to 24 bits so that a round trip through a file is exact. */
inline Audio randomAudio (int channels, juce::int64 length, std::mt19937& rng)
{
    std::uniform_int_distribution<int> dist (-(1 << 22), 1 << 22);
    Audio audio ((size_t) channels, std::vector<float> ((size_t) length));

    for (auto& c : audio)
        for (auto& s : c)
            s = (float) dist (rng) / 8388608.0f;

    return audio;
}

inline Audio silence (int channels, juce::int64 length)
{
    return Audio ((size_t) channels, std::vector<float> ((size_t) length, 0.0f));
}

/** Everything a cut list plays, read as the player would. */
inline Audio readCutList (const WaveCutList& list)
{
    const auto total = WaveCutList::getTotalLength (list);
    const int channels = list.empty() ? 0 : list.front().source->numChannels;
    Audio audio ((size_t) channels, std::vector<float> ((size_t) total));

    auto reader = WaveCutListReader::create();
    reader->setCutList (list);
    reader->setPosition (0);

    for (juce::int64 done = 0; done < total;)
    {
        const auto n = (int) juce::jmin ((juce::int64) 4096, total - done);
        std::vector<float*> dest;
        for (auto& c : audio)
            dest.push_back (c.data() + done);

        if (! reader->read (dest.data(), channels, n))
            break;

        done += n;
    }

    return audio;
}

/** The largest difference between two recordings, or infinity when their shapes differ. */
inline double maxDifference (const Audio& a, const Audio& b)
{
    if (lengthOf (a) == 0 && lengthOf (b) == 0)
        return 0.0;

    if (a.size() != b.size() || lengthOf (a) != lengthOf (b))
        return std::numeric_limits<double>::infinity();

    double worst = 0.0;

    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            worst = std::max (worst, (double) std::abs (a[c][i] - b[c][i]));

    return worst;
}

/** The program's runner with a count of the jobs it started, and outcomes a test can force. */
class CountingJobRunner : public WaveDocumentJobRunner
{
public:
    struct Counts
    {
        int tempCopies = 0, peaks = 0, ramps = 0, renders = 0;
    };

    /** When set, the next job of that kind does not run and ends with this outcome instead. */
    struct Forced
    {
        std::deque<TempCopyOutcome> tempCopy;
        std::deque<PeakOutcome> peak;
        std::deque<RampOutcome> ramp;
        std::deque<RenderOutcome> render;
        /** Changes the outcome of a ramp that did run. */
        std::function<void (RampOutcome&)> alterRamp;
    };

    CountingJobRunner (std::shared_ptr<Counts> c, std::shared_ptr<Forced> f)
        : counts (std::move (c)), forced (std::move (f))
    {
    }

    void createTempCopy (juce::AudioFormatManager& fm, WaveSourceFile::Ptr source, const juce::String& message,
                         Completion<TempCopyOutcome> onFinished) override
    {
        ++counts->tempCopies;
        lastMessages.add (message);

        if (! forced->tempCopy.empty())
            return deliver (pop (forced->tempCopy), std::move (onFinished));

        real->createTempCopy (fm, std::move (source), message, std::move (onFinished));
    }

    void detectPeak (juce::AudioFormatManager& fm, const WaveCutList& list, juce::Range<juce::int64> range,
                     const juce::String& message, Completion<PeakOutcome> onFinished) override
    {
        ++counts->peaks;
        lastMessages.add (message);

        if (! forced->peak.empty())
            return deliver (pop (forced->peak), std::move (onFinished));

        real->detectPeak (fm, list, range, message, std::move (onFinished));
    }

    void createRamped (juce::AudioFormatManager& fm, const WaveCutList& list, juce::Range<juce::int64> range,
                       float startGain, float endGain, const juce::String& message,
                       Completion<RampOutcome> onFinished) override
    {
        ++counts->ramps;
        lastMessages.add (message);

        if (! forced->ramp.empty())
            return deliver (pop (forced->ramp), std::move (onFinished));

        real->createRamped (fm, list, range, startGain, endGain, message,
                            [f = forced, onFinished = std::move (onFinished)] (const RampOutcome& outcome)
                            {
                                auto changed = outcome;
                                if (f->alterRamp)
                                    f->alterRamp (changed);
                                onFinished (changed);
                            });
    }

    void render (juce::AudioFormatManager& fm, const WaveCutList& list, const juce::Array<juce::File>& targets,
                 const std::vector<WaveTargetFormat>& targetFormats, const juce::String& message,
                 Completion<RenderOutcome> onFinished, const juce::File& originalFile = {}) override
    {
        ++counts->renders;
        lastMessages.add (message);

        if (! forced->render.empty())
            return deliver (pop (forced->render), std::move (onFinished));

        real->render (fm, list, targets, targetFormats, message, std::move (onFinished), originalFile);
    }

    juce::StringArray lastMessages;

private:
    template <typename T>
    static T pop (std::deque<T>& queue)
    {
        auto value = queue.front();
        queue.pop_front();
        return value;
    }

    template <typename T>
    static void deliver (T outcome, Completion<T> onFinished)
    {
        juce::MessageManager::callAsync ([outcome, onFinished = std::move (onFinished)] { onFinished (outcome); });
    }

    std::shared_ptr<Counts> counts;
    std::shared_ptr<Forced> forced;
    std::unique_ptr<WaveDocumentJobRunner> real = WaveDocumentJobRunner::createDefault();
};

/** What the listeners of a document heard, in order. */
struct Event
{
    enum Kind { reset, sourceReplaced, cutListChanged } kind;
    WaveCutListChangeKind change = WaveCutListChangeKind::wholeListChanged;
    juce::Range<juce::int64> range;
    WaveSourceFile::Ptr oldSource, newSource;
};

class RecordingListener : public WaveCutListDocument::Listener
{
public:
    void documentReset (WaveCutListDocument*) override { events.push_back ({ Event::reset }); }

    void sourceReplaced (WaveCutListDocument*, WaveSourceFile::Ptr oldSource, WaveSourceFile::Ptr newSource) override
    {
        Event e { Event::sourceReplaced };
        e.oldSource = oldSource;
        e.newSource = newSource;
        events.push_back (e);
    }

    void cutListChanged (WaveCutListDocument*, WaveCutListChangeKind kind, const juce::Range<juce::int64>& range) override
    {
        events.push_back ({ Event::cutListChanged, kind, range });
    }

    std::vector<Event> events;
};

/** A context with the program's formats, one document with a counting job runner and a recorded
    error box, and a folder for test files. */
class DocumentFixture : public ::testing::Test
{
protected:
    DocumentFixture()
    {
        AppContext::registerAudioFormats (context->formatManager);
        makeDocument();
    }

    ~DocumentFixture() override
    {
        // As the program quits: a job still running (a test that stopped early) ends and hands its
        // result to the document, or its temporary copy outlives the process.
        AsyncProgressDialog::cancelAndWaitForAll();

        if (document != nullptr)
            document->removeListener (&listener);

        document.reset();
        context.reset();
    }

    void makeDocument()
    {
        document = std::make_unique<WaveCutListDocumentImpl> (context.get());
        document->setJobRunner (std::make_unique<CountingJobRunner> (counts, forced));
        document->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
        document->addListener (&listener);
    }

    /** The document's questions are noted and answered from the queue (none left: 0). */
    void answerQuestionsFrom (std::deque<int>& answers, juce::StringArray& questions)
    {
        document->setQuestionBox ([&answers, &questions] (const juce::String& title, const juce::String& message,
                                                          const juce::StringArray& buttons, std::function<void (int)> onAnswer)
        {
            questions.add (title + " | " + message + " | " + buttons.joinIntoString (","));
            const auto answer = answers.empty() ? 0 : answers.front();
            if (! answers.empty())
                answers.pop_front();
            juce::MessageManager::callAsync ([onAnswer, answer] { onAnswer (answer); });
        });
    }

    /** Runs the message loop until the document's jobs have ended. */
    bool waitUntilIdle (int timeoutMs = 30000)
    {
        return testing_support::pumpUntil ([this] { return ! document->isBusy(); }, timeoutMs);
    }

    /** Runs "Save" (answered by the question box) or "Save as" and waits until it has ended. */
    juce::FileBasedDocument::SaveResult saveAndWait (bool saveAs, int timeoutMs = 60000)
    {
        auto result = std::make_shared<int> (-1);
        const auto callback = [result] (juce::FileBasedDocument::SaveResult r) { *result = (int) r; };

        if (saveAs)
            document->saveAsAsync (callback);
        else
            document->saveAsync (callback);

        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, timeoutMs);
        return (juce::FileBasedDocument::SaveResult) *result;
    }

    juce::File writeFile (const juce::String& name, const Audio& audio, juce::String timeReference = {})
    {
        return writeWav (folder[name], audio, 48000.0, timeReference);
    }

    Audio documentAudio() const { return readCutList (document->getCutList()); }

    testing_support::TempFolder folder;
    std::unique_ptr<AppContext> context = std::make_unique<AppContext> (folder["settings.xml"],
                                                                        AppContext::makeSettingsOptions(), 16);
    std::shared_ptr<CountingJobRunner::Counts> counts = std::make_shared<CountingJobRunner::Counts>();
    std::shared_ptr<CountingJobRunner::Forced> forced = std::make_shared<CountingJobRunner::Forced>();
    RecordingListener listener;
    juce::StringArray errors;
    std::unique_ptr<WaveCutListDocumentImpl> document;
};
} // namespace document_test
