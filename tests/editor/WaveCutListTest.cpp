/*
 * Tests the WaveCutList primitives: remove, insert, copy, coalesce, clone and total length. A
 * table lists cases written as {source letter, start, end}, with positions counted along the
 * list's timeline. Further tests check reference counts and that cloning reopens each distinct
 * source object once. A random run applies thousands of edits to both a list and a flat
 * frame-by-frame model and demands they stay equal, reading the list through WaveCutListReader now
 * and then.
 */
#include "editor/WaveCutList.h"
#include "editor/WaveCutListReader.h"
#include "WaveCutListTestSupport.h"

#include <map>
#include <random>
#include <vector>

using namespace cut_list_test;

namespace
{
/** A segment written as in the cases below: source name, start, end. */
struct Seg
{
    // The letter names a source in the fixture's map.
    char source;
    // The frame range within that source, end exclusive.
    juce::int64 start, end;
};

class WaveCutListPrimitives : public ::testing::Test
{
protected:
    WaveCutListPrimitives()
    {
        registerFormats (manager);
        sources['S'] = makeSignalSource (manager, folder, 1, 1000);
        sources['T'] = makeSignalSource (manager, folder, 2, 1000);
        // R is a second object over S's files, so the tests can tell source objects apart by
        // identity rather than by file.
        sources['R'] = sources['S']->reopen (manager);   // the same files, another source object
    }

    WaveCutList make (const std::vector<Seg>& segs)
    {
        WaveCutList list;
        for (auto& s : segs)
            list.push_back ({ sources.at (s.source), s.start, s.end });
        return list;
    }

    // Names each segment by the letter whose source object it points at. Comparison is by pointer,
    // so S and R print differently, and a source not in the map prints as '?'.
    std::string describe (const WaveCutList& list) const
    {
        std::string text;
        for (auto& seg : list)
        {
            char name = '?';
            for (auto& [n, s] : sources)
                if (s == seg.source)
                    name = n;
            text += "{" + std::string (1, name) + "," + std::to_string (seg.start) + "," + std::to_string (seg.end) + "}";
        }
        return text;
    }

    std::string describe (const std::vector<Seg>& segs) { return describe (make (segs)); }

    juce::AudioFormatManager manager;
    TempFolder folder;
    std::map<char, WaveSourceFile::Ptr> sources;
};

enum class Op { remove, insert, coalesce, copy, removeThenInsertCopy };

struct PrimitiveCase
{
    const char* name;
    Op op;
    std::vector<Seg> list;
    // A range that extends past either end of the list is clipped to it, as the "partly beyond"
    // and "partly before" cases show.
    juce::Range<juce::int64> range;   // remove, copy
    std::vector<Seg> other;           // the list to insert
    juce::int64 position;             // insert
    std::vector<Seg> expected;
    // Only insert sets the result. The other ops leave it true.
    bool expectedResult;              // insert
};
} // namespace

TEST_F (WaveCutListPrimitives, TableOfCases)
{
    // Positions run along the concatenated list. In "remove over three", S0..10 occupies 0..10,
    // T0..10 occupies 10..20 and S50..60 occupies 20..30. Removing 8..22 therefore keeps S0..8,
    // drops T entirely, and keeps S52..60. Coalesce joins only neighbours on the same source
    // object where the next start equals the previous end.
    const PrimitiveCase cases[] = {
        { "remove inside", Op::remove, { { 'S', 0, 100 } }, { 10, 20 }, {}, 0, { { 'S', 0, 10 }, { 'S', 20, 100 } }, true },
        { "remove head", Op::remove, { { 'S', 0, 100 } }, { 0, 10 }, {}, 0, { { 'S', 10, 100 } }, true },
        { "remove tail", Op::remove, { { 'S', 0, 100 } }, { 90, 100 }, {}, 0, { { 'S', 0, 90 } }, true },
        { "remove all", Op::remove, { { 'S', 0, 100 } }, { 0, 100 }, {}, 0, {}, true },
        { "remove across two", Op::remove, { { 'S', 0, 10 }, { 'T', 0, 10 } }, { 5, 15 }, {}, 0, { { 'S', 0, 5 }, { 'T', 5, 10 } }, true },
        { "remove over three", Op::remove, { { 'S', 0, 10 }, { 'T', 0, 10 }, { 'S', 50, 60 } }, { 8, 22 }, {}, 0, { { 'S', 0, 8 }, { 'S', 52, 60 } }, true },
        { "remove partly beyond", Op::remove, { { 'S', 0, 100 } }, { 90, 150 }, {}, 0, { { 'S', 0, 90 } }, true },
        { "remove partly before", Op::remove, { { 'S', 0, 100 } }, { -20, 10 }, {}, 0, { { 'S', 10, 100 } }, true },
        { "remove beyond", Op::remove, { { 'S', 0, 100 } }, { 100, 150 }, {}, 0, { { 'S', 0, 100 } }, true },
        { "remove empty range", Op::remove, { { 'S', 0, 100 } }, { 50, 50 }, {}, 0, { { 'S', 0, 100 } }, true },
        { "insert inside", Op::insert, { { 'S', 0, 100 } }, {}, { { 'T', 0, 5 } }, 10, { { 'S', 0, 10 }, { 'T', 0, 5 }, { 'S', 10, 100 } }, true },
        { "insert at 0", Op::insert, { { 'S', 0, 100 } }, {}, { { 'T', 0, 5 } }, 0, { { 'T', 0, 5 }, { 'S', 0, 100 } }, true },
        { "insert at end", Op::insert, { { 'S', 0, 100 } }, {}, { { 'T', 0, 5 } }, 100, { { 'S', 0, 100 }, { 'T', 0, 5 } }, true },
        { "insert past end", Op::insert, { { 'S', 0, 100 } }, {}, { { 'T', 0, 5 } }, 101, { { 'S', 0, 100 } }, false },
        { "insert negative", Op::insert, { { 'S', 0, 100 } }, {}, { { 'T', 0, 5 } }, -1, { { 'S', 0, 100 } }, false },
        { "insert into empty", Op::insert, {}, {}, { { 'T', 0, 5 }, { 'S', 3, 4 } }, 0, { { 'T', 0, 5 }, { 'S', 3, 4 } }, true },
        { "insert at boundary", Op::insert, { { 'S', 0, 10 }, { 'S', 20, 30 } }, {}, { { 'T', 0, 5 } }, 10, { { 'S', 0, 10 }, { 'T', 0, 5 }, { 'S', 20, 30 } }, true },
        { "insert two, split", Op::insert, { { 'S', 100, 200 } }, {}, { { 'T', 0, 5 }, { 'T', 9, 12 } }, 1, { { 'S', 100, 101 }, { 'T', 0, 5 }, { 'T', 9, 12 }, { 'S', 101, 200 } }, true },
        { "coalesce three", Op::coalesce, { { 'S', 0, 10 }, { 'S', 10, 20 }, { 'S', 20, 30 } }, {}, {}, 0, { { 'S', 0, 30 } }, true },
        { "coalesce gap", Op::coalesce, { { 'S', 0, 10 }, { 'S', 11, 20 } }, {}, {}, 0, { { 'S', 0, 10 }, { 'S', 11, 20 } }, true },
        { "coalesce other object", Op::coalesce, { { 'S', 0, 10 }, { 'R', 10, 20 } }, {}, {}, 0, { { 'S', 0, 10 }, { 'R', 10, 20 } }, true },
        { "coalesce backwards", Op::coalesce, { { 'S', 10, 20 }, { 'S', 0, 10 } }, {}, {}, 0, { { 'S', 10, 20 }, { 'S', 0, 10 } }, true },
        { "coalesce mixed", Op::coalesce, { { 'T', 0, 5 }, { 'S', 0, 10 }, { 'S', 10, 20 }, { 'T', 5, 8 }, { 'T', 8, 9 } }, {}, {}, 0, { { 'T', 0, 5 }, { 'S', 0, 20 }, { 'T', 5, 9 } }, true },
        { "coalesce empty", Op::coalesce, {}, {}, {}, 0, {}, true },
        { "copy across two", Op::copy, { { 'S', 0, 10 }, { 'T', 0, 10 } }, { 5, 15 }, {}, 0, { { 'S', 5, 10 }, { 'T', 0, 5 } }, true },
        { "copy inside", Op::copy, { { 'S', 100, 200 } }, { 10, 20 }, {}, 0, { { 'S', 110, 120 } }, true },
        { "copy partly beyond", Op::copy, { { 'S', 0, 10 }, { 'T', 0, 10 } }, { 15, 40 }, {}, 0, { { 'T', 5, 10 } }, true },
        { "copy beyond", Op::copy, { { 'S', 0, 10 } }, { 10, 40 }, {}, 0, {}, true },
        { "copy all", Op::copy, { { 'S', 0, 10 }, { 'T', 3, 7 } }, { -5, 100 }, {}, 0, { { 'S', 0, 10 }, { 'T', 3, 7 } }, true },
        { "remove and insert back", Op::removeThenInsertCopy, { { 'S', 0, 10 }, { 'T', 0, 10 }, { 'S', 40, 50 } }, { 5, 25 }, {}, 0, { { 'S', 0, 10 }, { 'T', 0, 10 }, { 'S', 40, 50 } }, true },
        { "remove and insert back, one segment", Op::removeThenInsertCopy, { { 'S', 0, 100 } }, { 30, 60 }, {}, 0, { { 'S', 0, 100 } }, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto list = make (c.list);
        bool result = true;

        switch (c.op)
        {
            case Op::remove: WaveCutList::removeRange (list, c.range); break;
            case Op::insert: result = WaveCutList::insertList (list, make (c.other), c.position); break;
            case Op::coalesce: WaveCutList::coalesce (list); break;
            case Op::copy: list = WaveCutList::copyRange (list, c.range); break;
            // Copy, remove, reinsert at the range's start, then coalesce. This must restore the
            // list: in the one-segment case, S0..30, S30..60 and S60..100 merge back into S0..100.
            case Op::removeThenInsertCopy:
            {
                const auto copied = WaveCutList::copyRange (list, c.range);
                WaveCutList::removeRange (list, c.range);
                result = WaveCutList::insertList (list, copied, c.range.getStart());
                WaveCutList::coalesce (list);
                break;
            }
        }

        EXPECT_EQ (describe (list), describe (c.expected));
        EXPECT_EQ (result, c.expectedResult);
        // The total length must agree with the expected list's as well as its segments.
        EXPECT_EQ (WaveCutList::getTotalLength (list), WaveCutList::getTotalLength (make (c.expected)));
    }
}

// The result holds the list as it was before the insert. S0..10 is split at 5, and S0..10 and
// T0..10 go in between, giving 40 frames.
TEST_F (WaveCutListPrimitives, InsertingAListIntoItselfInsertsWhatItHeld)
{
    auto list = make ({ { 'S', 0, 10 }, { 'T', 0, 10 } });
    ASSERT_TRUE (WaveCutList::insertList (list, list, 5));
    EXPECT_EQ (describe (list), describe ({ { 'S', 0, 5 }, { 'S', 0, 10 }, { 'T', 0, 10 }, { 'S', 5, 10 }, { 'T', 0, 10 } }));
}

// Each segment holds one reference to its source. The list and the copy each hold one T segment,
// giving +2, and removing both brings the count back.
TEST_F (WaveCutListPrimitives, CopiesHoldReferencesAndRemovalReleasesThem)
{
    const auto before = sources['T']->getReferenceCount();
    auto list = make ({ { 'S', 0, 10 }, { 'T', 0, 10 } });
    auto copy = WaveCutList::copyRange (list, { 0, 20 });
    EXPECT_EQ (sources['T']->getReferenceCount(), before + 2);

    WaveCutList::removeRange (list, { 10, 20 });
    WaveCutList::removeRange (copy, { 0, 20 });
    EXPECT_EQ (sources['T']->getReferenceCount(), before);
}

// S appears twice and shares one reopened source, which its two clone segments alone hold. R is
// reopened separately although it covers the same files.
TEST_F (WaveCutListPrimitives, CloneReopensEachDistinctSourceOnce)
{
    auto list = make ({ { 'S', 0, 10 }, { 'T', 0, 10 }, { 'S', 20, 30 }, { 'R', 5, 6 } });
    const auto clone = WaveCutList::cloneWithOwnSources (list, manager);
    ASSERT_TRUE (clone.has_value());
    ASSERT_EQ (clone->size(), 4u);
    EXPECT_EQ (clone->front().source->getReferenceCount(), 2) << "held by its two segments alone";

    std::vector<WaveCutListSegment> segs (clone->begin(), clone->end());
    auto it = list.begin();
    for (auto& seg : segs)
    {
        EXPECT_EQ (seg.start, it->start);
        EXPECT_EQ (seg.end, it->end);
        ASSERT_NE (seg.source, nullptr);
        EXPECT_NE (seg.source, it->source) << "the clone reads through readers of its own";
        EXPECT_EQ (seg.source->files, it->source->files);
        EXPECT_FALSE (seg.source->deleteFilesOnRelease);
        ++it;
    }

    EXPECT_EQ (segs[0].source, segs[2].source) << "one reopened source per source object";
    EXPECT_NE (segs[0].source, segs[1].source);
    EXPECT_NE (segs[0].source, segs[3].source) << "another object over the same files is reopened on its own";
}

// One source that fails to reopen fails the whole clone. That happens when a file is deleted or
// rewritten with a different shape. Restoring the original shape makes the clone succeed, and an
// empty list always clones.
TEST_F (WaveCutListPrimitives, CloneFailsAsAWholeWhenASourceCannotBeReopened)
{
    auto list = make ({ { 'S', 0, 10 }, { 'T', 0, 10 } });

    ASSERT_TRUE (sources['T']->files[0].deleteFile());
    EXPECT_FALSE (WaveCutList::cloneWithOwnSources (list, manager).has_value());

    // Rewritten with another shape since it was opened: not the same source any more.
    writeSignalFile (sources['T']->files[0], 2, 1000, 2);
    EXPECT_FALSE (WaveCutList::cloneWithOwnSources (list, manager).has_value());
    writeSignalFile (sources['T']->files[0], 1, 999, 2);
    EXPECT_FALSE (WaveCutList::cloneWithOwnSources (list, manager).has_value());

    writeSignalFile (sources['T']->files[0], 1, 1000, 2);
    EXPECT_TRUE (WaveCutList::cloneWithOwnSources (list, manager).has_value());
    EXPECT_TRUE (WaveCutList::cloneWithOwnSources (WaveCutList(), manager).has_value());
}

namespace
{
using FlatFrame = std::pair<const WaveSourceFile*, juce::int64>;

// One entry per frame of the list's timeline, so two lists compare equal only if every frame comes
// from the same source object and the same source frame.
std::vector<FlatFrame> flatten (const WaveCutList& list)
{
    std::vector<FlatFrame> frames;
    for (auto& seg : list)
        for (auto f = seg.start; f < seg.end; ++f)
            frames.emplace_back (seg.source.get(), f);
    return frames;
}
} // namespace

TEST_F (WaveCutListPrimitives, RandomEditsMatchAFlatModel)
{
    std::mt19937 random (20240521);
    // The distribution includes both bounds.
    auto pick = [&random] (juce::int64 lo, juce::int64 hi) { return std::uniform_int_distribution<juce::int64> (lo, hi) (random); };

    const WaveSourceFile::Ptr pool[] = { sources['S'], sources['T'], sources['R'] };
    // Decoded samples carry the id stored in the file. R reads S's files, so both map to 1.
    const std::map<const WaveSourceFile*, int> ids { { pool[0].get(), 1 }, { pool[1].get(), 2 }, { pool[2].get(), 1 } };

    auto list = make ({ { 'S', 0, 1000 } });
    auto model = flatten (list);
    WaveCutList clip = make ({ { 'T', 100, 140 } });
    auto clipModel = flatten (clip);
    auto reader = WaveCutListReader::create();

    for (int step = 0; step < 3000; ++step)
    {
        SCOPED_TRACE ("step " + std::to_string (step));
        const auto total = (juce::int64) model.size();
        // The range may start up to 20 before 0 and end past the list's length. The model edits
        // use the clamped lo and hi, so the primitives must clip the same way.
        const auto a = pick (-20, total + 20), b = a + pick (0, 120);
        const juce::Range<juce::int64> range (a, b);
        const auto lo = (size_t) juce::jlimit ((juce::int64) 0, total, a);
        const auto hi = (size_t) juce::jlimit ((juce::int64) 0, total, b);

        switch (pick (0, 4))
        {
            case 0:   // delete / cut
                WaveCutList::removeRange (list, range);
                model.erase (model.begin() + (long) lo, model.begin() + (long) hi);
                break;

            case 1:   // copy to the clipboard
                clip = WaveCutList::copyRange (list, range);
                clipModel.assign (model.begin() + (long) lo, model.begin() + (long) hi);
                break;

            case 2:   // paste, sometimes at a position that is refused
            {
                const auto position = pick (-3, total + 3);
                const bool inserted = WaveCutList::insertList (list, clip, position);
                // A paste is accepted exactly when 0 <= position <= total, and a refused one must
                // leave the list unchanged.
                ASSERT_EQ (inserted, position >= 0 && position <= total);
                if (inserted)
                    model.insert (model.begin() + (long) position, clipModel.begin(), clipModel.end());
                break;
            }

            case 3:   // a new stretch of another source
            {
                const auto& source = pool[pick (0, 2)];
                const auto start = pick (0, 900);
                WaveCutList piece;
                piece.push_back ({ source, start, start + pick (1, 100) });
                const auto position = pick (0, total);
                ASSERT_TRUE (WaveCutList::insertList (list, piece, position));
                const auto frames = flatten (piece);
                model.insert (model.begin() + (long) position, frames.begin(), frames.end());
                break;
            }

            default:
                WaveCutList::coalesce (list);
                // After coalesce, no adjacent pair may still continue each other on the same
                // source object.
                for (auto it = list.begin(); it != list.end() && std::next (it) != list.end(); ++it)
                    ASSERT_FALSE (std::next (it)->source == it->source && std::next (it)->start == it->end)
                        << "coalesce left neighbours that continue each other";
                break;
        }

        // Every primitive must drop empty segments rather than keep zero-length pieces.
        for (auto& seg : list)
            ASSERT_GT (seg.getLength(), 0) << "a primitive left an empty segment";

        ASSERT_EQ (WaveCutList::getTotalLength (list), (juce::int64) model.size());
        ASSERT_TRUE (flatten (list) == model);
        ASSERT_TRUE (flatten (clip) == clipModel);

        // Every 100 steps the whole list is read through the reader in one pass. Each decoded
        // sample must match the model's source id and frame.
        if (step % 100 == 0 && ! model.empty())
        {
            // What the reader produces is what the model says, frame by frame.
            reader->setCutList (list);
            reader->setPosition (0);
            std::vector<float> samples (model.size());
            float* dest[] = { samples.data() };
            ASSERT_TRUE (reader->read (dest, 1, (int) samples.size()));
            for (size_t i = 0; i < model.size(); ++i)
                ASSERT_EQ (decode (samples[i]), (Decoded { ids.at (model[i].first), 0, model[i].second })) << "frame " << i;
        }
    }
}
