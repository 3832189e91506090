/*
 * Drives the document through 400 random edits, undos and redos, and after each step checks that
 * it agrees with a small in-memory model of what the recording should be. The Model keeps a list
 * of full audio states and a cursor into it. Each edit the document should accept builds the next
 * state from the current one with slice, without, inserted, ramped or peakOf, and push drops any
 * redo branch before appending. After every step the document's length, cut list, samples, time
 * reference and undo/redo availability are compared with the model, and the cut list is checked
 * for coalescing. Per-operation counts at the end make sure a run that refused nearly everything
 * cannot pass.
 */
#include "DocumentTestSupport.h"

using namespace document_test;

namespace
{
/** What the recording should be: audio, time reference and the undo history, kept by simple rules. */
struct Model
{
    // One snapshot of the expected document; an accepted edit makes a new snapshot and never
    // changes an old one, so undo and redo only move the cursor.
    struct State
    {
        Audio audio;
        juce::String timeReference;   // empty: absent
    };

    // history[current] is what the document should show now; entries after current are what redo
    // can still reach.
    std::vector<State> history;
    size_t current = 0;
    Audio clipboard;

    const State& now() const { return history[current]; }

    // Cuts off every state after current before appending, as an edit after an undo does; e.g.
    // with 3 entries and current 1, resize leaves 2, the push makes 3 and current becomes 2.
    void push (State s)
    {
        history.resize (current + 1);
        history.push_back (std::move (s));
        ++current;
    }

    // Clips a range to the recording; e.g. [-20, 50) over 30 samples gives [0, 30), and a range
    // wholly outside gives an empty range.
    static juce::Range<juce::int64> limit (juce::Range<juce::int64> r, juce::int64 total)
    {
        return r.getIntersectionWith ({ 0, total });
    }

    // Copies r from every channel; r must already lie inside the audio, which callers ensure by
    // passing the limited range.
    static Audio slice (const Audio& a, juce::Range<juce::int64> r)
    {
        Audio out;
        for (auto& c : a)
            out.emplace_back (c.begin() + r.getStart(), c.begin() + r.getEnd());
        return out;
    }

    // Takes the audio by value, so erasing r here leaves the state it came from untouched in the
    // history.
    static Audio without (Audio a, juce::Range<juce::int64> r)
    {
        for (auto& c : a)
            c.erase (c.begin() + r.getStart(), c.begin() + r.getEnd());
        return a;
    }

    // Inserts piece before sample at in each channel; piece needs at least as many channels as a.
    static Audio inserted (Audio a, const Audio& piece, juce::int64 at)
    {
        for (size_t ch = 0; ch < a.size(); ++ch)
            a[ch].insert (a[ch].begin() + at, piece[ch].begin(), piece[ch].end());
        return a;
    }

    // Scales each sample in r by a gain moving linearly from g0 toward g1, so the last sample gets
    // g0 + (g1 - g0) * (length - 1) / length rather than g1 itself. E.g. r = [10, 14), g0 = 0, g1
    // = 1 gives gains 0, 0.25, 0.5, 0.75. Normalize passes the same factor twice for a constant
    // gain.
    static Audio ramped (Audio a, juce::Range<juce::int64> r, float g0, float g1)
    {
        for (auto& c : a)
            for (auto i = r.getStart(); i < r.getEnd(); ++i)
                c[(size_t) i] *= g0 + (g1 - g0) * (float) (i - r.getStart()) / (float) r.getLength();
        return a;
    }

    // Largest absolute sample in r over all channels; 0 for an empty range or for silence.
    static float peakOf (const Audio& a, juce::Range<juce::int64> r)
    {
        float peak = 0.0f;
        for (auto& c : a)
            for (auto i = r.getStart(); i < r.getEnd(); ++i)
                peak = std::max (peak, std::abs (c[(size_t) i]));
        return peak;
    }
};

class WaveCutListDocumentModelTest : public DocumentFixture {};

TEST_F (WaveCutListDocumentModelTest, RandomEditsUndoAndRedoMatchAReferenceModel)
{
    // A fixed seed makes every run take the same steps, so the step number in a failure trace is
    // enough to replay it.
    std::mt19937 rng (20240611);
    const auto original = randomAudio (2, 3000, rng);
    ASSERT_TRUE (document->loadFiles ({ writeFile ("model.wav", original, "1728000000") }).wasOk());

    Model model;
    // The first state must match what loadFiles opened, time reference included, for the checks
    // after step 0 to hold.
    model.history.push_back ({ original, "1728000000" });

    // numOps is the count of real operations and sizes acceptedPerOp; names must list them in this
    // same order.
    enum Op { cut, copy, paste, del, pick, mute, fadeIn, fadeOut, normalize, trim, undo, redo, numOps };
    const char* names[] = { "cut", "copy", "paste", "delete", "pick", "mute", "fadein", "fadeout", "normalize", "tctrim", "undo", "redo" };

    auto randomRange = [&rng] (juce::int64 total)
    {
        // Mostly inside, sometimes reaching over either end, sometimes empty or outside.
        std::uniform_int_distribution<juce::int64> pos (-50, total + 50);
        auto a = pos (rng), b = pos (rng);
        if (std::uniform_int_distribution<int> (0, 9) (rng) < 7)
        {
            a = juce::jlimit<juce::int64> (0, total, a);
            b = juce::jlimit<juce::int64> (0, total, b);
        }
        // Adding 1 puts max(a, b) inside the range, so a == b usually still gives one sample; one
        // draw in 21 adds nothing, which makes a == b an empty range that every range edit must
        // refuse.
        return juce::Range<juce::int64> (std::min (a, b), std::max (a, b) + (std::uniform_int_distribution<int> (0, 20) (rng) == 0 ? 0 : 1));
    };

    int accepted = 0;
    int acceptedPerOp[numOps] = {};

    for (int step = 0; step < 400; ++step)
    {
        // A reference into history; it is used only before model.push at the end of the step,
        // which may reallocate the vector.
        const auto& state = model.now();
        const auto total = lengthOf (state.audio);
        auto op = (Op) std::uniform_int_distribution<int> (0, numOps - 1) (rng);

        // Keep the recording long enough for the edits to have something to work on.
        if (total < 1000 && std::uniform_int_distribution<int> (0, 1) (rng) == 0)
            op = std::uniform_int_distribution<int> (0, 1) (rng) == 0 ? paste : undo;

        auto range = randomRange (total);
        // tcTrim is accepted only from sample 0, so three times in four its range is moved to
        // start there to get enough accepted trims.
        if (op == trim && std::uniform_int_distribution<int> (0, 3) (rng) != 0)
            range.setStart (0);
        // Drawn from -2 to total + 2 so that paste also meets positions just outside the
        // recording.
        const auto position = std::uniform_int_distribution<juce::int64> (-2, total + 2) (rng);
        const auto target = std::uniform_real_distribution<float> (0.1f, 1.0f) (rng);
        const auto limited = Model::limit (range, total);
        // Accepted only when the range is non-empty and still non-empty after clipping; e.g. [-50,
        // -10) is non-empty but clips to nothing, so it must be refused.
        const bool rangeOk = range.getStart() < range.getEnd() && ! limited.isEmpty();

        SCOPED_TRACE (juce::String (step) + ": " + names[op] + " [" + juce::String (range.getStart()) + ", "
                      + juce::String (range.getEnd()) + ") at " + juce::String (position) + " of " + juce::String (total));

        bool expectAccepted = false;
        bool result = false;
        // Stays empty for steps that leave the audio alone: copy, undo, redo, refused edits,
        // picking the whole recording and normalizing silence.
        std::optional<Model::State> next;
        juce::String expectedError;

        switch (op)
        {
            case cut:
                expectAccepted = rangeOk;
                result = document->cut (range);
                if (expectAccepted)
                {
                    model.clipboard = Model::slice (state.audio, limited);
                    next = Model::State { Model::without (state.audio, limited), state.timeReference };
                }
                break;
            case copy:
                expectAccepted = rangeOk;
                result = document->copy (range);
                if (expectAccepted)
                    model.clipboard = Model::slice (state.audio, limited);
                break;
            case paste:
                // Position may equal total, which appends; an empty clipboard makes every paste a
                // refusal.
                expectAccepted = position >= 0 && position <= total && lengthOf (model.clipboard) > 0;
                result = document->paste (position);
                if (expectAccepted)
                    next = Model::State { Model::inserted (state.audio, model.clipboard, position), state.timeReference };
                break;
            case del:
                expectAccepted = rangeOk;
                result = document->deleteRange (range);
                if (expectAccepted)
                    next = Model::State { Model::without (state.audio, limited), state.timeReference };
                break;
            case pick:
                expectAccepted = rangeOk;
                result = document->pick (range);
                // Picking the whole recording is accepted but changes nothing, so it adds no
                // history entry.
                if (expectAccepted && limited.getLength() < total)
                    next = Model::State { Model::slice (state.audio, limited), state.timeReference };
                break;
            case mute:
            case fadeIn:
            case fadeOut:
            {
                expectAccepted = rangeOk;
                // Mute ramps 0 to 0, fade-in 0 to 1 and fade-out 1 to 0.
                const float g0 = op == fadeOut ? 1.0f : 0.0f, g1 = op == fadeIn ? 1.0f : 0.0f;
                result = op == mute ? document->mute (range) : op == fadeIn ? document->fadeIn (range) : document->fadeOut (range);
                if (expectAccepted)
                    next = Model::State { Model::ramped (state.audio, limited, g0, g1), state.timeReference };
                break;
            }
            case normalize:
                expectAccepted = rangeOk;
                result = document->normalize (range, target);
                if (expectAccepted)
                {
                    const auto peak = Model::peakOf (state.audio, limited);
                    // A near-silent range is still accepted by the call, but the document reports
                    // an error and the model gains no state.
                    if (peak <= 0.000001f)
                        expectedError = "Source amplitude is too small.";
                    else
                        next = Model::State { Model::ramped (state.audio, limited, target / peak, target / peak), state.timeReference };
                }
                break;
            case trim:
                expectAccepted = rangeOk && range.getStart() == 0;
                result = document->tcTrim (range);
                if (expectAccepted)
                    next = Model::State { Model::without (state.audio, limited),
                                          juce::String (state.timeReference.getLargeIntValue() + limited.getLength()) };
                break;
            case undo:
                // Undo only moves the cursor back; the later states stay for redo until an edit
                // pushes over them.
                expectAccepted = model.current > 0;
                result = document->undo();
                if (expectAccepted)
                    --model.current;
                break;
            case redo:
                expectAccepted = model.current + 1 < model.history.size();
                result = document->redo();
                if (expectAccepted)
                    ++model.current;
                break;
            case numOps:
                break;
        }

        // The call's return value is checked first; its work is only finished after waitUntilIdle,
        // so the state checks come after that.
        ASSERT_EQ (result, expectAccepted);
        ASSERT_TRUE (waitUntilIdle());

        if (expectedError.isNotEmpty())
            ASSERT_EQ (errors, juce::StringArray (expectedError));
        else
            ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        // Cleared so that each step's error check sees only that step's messages.
        errors.clear();

        if (next)
            model.push (std::move (*next));

        accepted += result ? 1 : 0;
        acceptedPerOp[op] += result ? 1 : 0;

        ASSERT_EQ (document->getTotalLength(), lengthOf (model.now().audio));
        ASSERT_EQ (document->getTotalLength(), WaveCutList::getTotalLength (document->getCutList()));
        // The tolerance allows for float rounding in gains applied by the document and by the
        // model.
        ASSERT_LT (maxDifference (documentAudio(), model.now().audio), 1.0e-4);
        ASSERT_EQ (document->getMetadata().getValue ("bwav time reference"), model.now().timeReference);
        ASSERT_EQ (document->canUndo(), model.current > 0);
        ASSERT_EQ (document->canRedo(), model.current + 1 < model.history.size());

        // The list stays coalesced and free of empty segments.
        const WaveSourceFile* previous = nullptr;
        // Starts at -1 so the first segment can never look like a continuation.
        juce::int64 previousEnd = -1;
        for (auto& segment : document->getCutList())
        {
            ASSERT_GT (segment.getLength(), 0);
            // A segment that goes on in the same source from where the previous one ended should
            // have been merged into it.
            ASSERT_FALSE (segment.source.get() == previous && segment.start == previousEnd);
            // While the document works on its temporary copy, every segment must read from a
            // source that deletes its files on release.
            ASSERT_TRUE (segment.source->deleteFilesOnRelease || ! document->isWorkingOnTempCopy());
            previous = segment.source.get();
            previousEnd = segment.end;
        }
    }

    EXPECT_GT (accepted, 200);
    for (int op = 0; op < numOps; ++op)
        EXPECT_GT (acceptedPerOp[op], 3) << names[op];
    // The whole run, with all its edits, makes the temporary copy only once.
    EXPECT_EQ (counts->tempCopies, 1);
}
} // namespace
