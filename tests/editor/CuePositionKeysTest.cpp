#include "editor/CuePositionKeys.h"

#include <gtest/gtest.h>

namespace
{
juce::StringPairArray metadataOf (std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    juce::StringPairArray m (true);

    for (auto& [key, value] : pairs)
        m.set (key, value);

    return m;
}

juce::StringPairArray removed (const juce::StringPairArray& metadata, juce::Range<juce::int64> range)
{
    CuePositionKeys positions (metadata);
    positions.removeRange (range);
    const auto change = positions.getChange();

    auto result = metadata;
    CuePositionKeys::apply (result, change.before, change.after);

    // And back again, as undo does.
    auto restored = result;
    CuePositionKeys::apply (restored, change.after, change.before);
    EXPECT_TRUE (restored == metadata);
    EXPECT_EQ (restored.size(), metadata.size());
    return result;
}
} // namespace

TEST (CuePositionKeys, AbsentOrdersKeepTheOrderTheWriterGaveThem)
{
    // Orders absent: the writer counts 0, 1, 2. Removing the first keeps 1 and 2 by writing them out;
    // the first kept cue point sits where its order does not follow it.
    const auto m = metadataOf ({ { "NumCuePoints", "3" },
                                 { "Cue0Identifier", "1" }, { "Cue0Offset", "10" },
                                 { "Cue1Identifier", "2" }, { "Cue1Offset", "20" },
                                 { "Cue2Identifier", "3" }, { "Cue2Offset", "2" } });
    const auto after = removed (m, { 5, 15 });

    EXPECT_EQ (after["NumCuePoints"], "2");
    EXPECT_EQ (after["Cue0Identifier"], "2");
    EXPECT_EQ (after["Cue0Offset"], "10");
    EXPECT_EQ (after["Cue0Order"], "1");
    EXPECT_EQ (after["Cue1Identifier"], "3");
    EXPECT_EQ (after["Cue1Offset"], "2");
    EXPECT_FALSE (after.containsKey ("Cue1Order")) << "the writer still counts 2 for it";
    EXPECT_FALSE (after.containsKey ("Cue2Identifier"));
    EXPECT_FALSE (after.containsKey ("Cue2Offset"));

    // A cue point at 0 whose absent order counted 0 moves with a paste at 0, and so does its order.
    CuePositionKeys positions (metadataOf ({ { "NumCuePoints", "1" }, { "Cue0Offset", "0" } }));
    positions.insertRange (0, 5);
    const auto change = positions.getChange();
    EXPECT_EQ (change.after, (CuePositionKeys::Pairs { { "Cue0Offset", "5" }, { "Cue0Order", "5" } }));
    EXPECT_EQ (change.before, (CuePositionKeys::Pairs { { "Cue0Offset", "0" } }));
}

TEST (CuePositionKeys, ItemsFollowTheirIdentifiers)
{
    const auto m = metadataOf ({ { "NumCuePoints", "3" },
                                 { "Cue0Identifier", "7" }, { "Cue0Offset", "10" },
                                 { "Cue1Identifier", "7" }, { "Cue1Offset", "50" },
                                 { "Cue2Identifier", "8" }, { "Cue2Offset", "12" },
                                 { "NumCueLabels", "3" },
                                 { "CueLabel0Identifier", "7" }, { "CueLabel0Text", "shared" },
                                 { "CueLabel1Identifier", "8" }, { "CueLabel1Text", "gone" },
                                 { "CueLabel2Identifier", "9" }, { "CueLabel2Text", "no cue" },
                                 { "NumCueRegions", "1" },
                                 { "CueRegion0Identifier", "9" }, { "CueRegion0SampleLength", "100" },
                                 { "ICMT", "untouched" }, { "cue9offset", "other case" } });
    const auto after = removed (m, { 5, 20 });

    // The label of identifier 7 stays with the other cue point of that identifier; one with no cue
    // point at all stays as it is, and so does the region.
    EXPECT_EQ (after["NumCuePoints"], "1");
    EXPECT_EQ (after["Cue0Offset"], "35");
    EXPECT_EQ (after["NumCueLabels"], "2");
    EXPECT_EQ (after["CueLabel0Text"], "shared");
    EXPECT_EQ (after["CueLabel1Text"], "no cue");
    EXPECT_EQ (after["CueLabel1Identifier"], "9");
    EXPECT_FALSE (after.containsKey ("CueLabel2Text"));
    EXPECT_EQ (after["CueRegion0SampleLength"], "100");
    EXPECT_EQ (after["ICMT"], "untouched");
    EXPECT_EQ (after["cue9offset"], "other case");
}

TEST (CuePositionKeys, OnlyWhatTheWriterReadsIsTouched)
{
    // A record beyond its count, a key with a leading zero and an unknown field are never written,
    // so they are left alone; an edit that moves nothing changes nothing.
    const auto m = metadataOf ({ { "NumCuePoints", "1" }, { "Cue0Offset", "100" }, { "Cue1Offset", "200" },
                                 { "Cue00Offset", "300" }, { "Cue0SampleOffset", "100" },
                                 { "NumSampleLoops", "1" }, { "Loop0Start", "150" }, { "Loop0End", "120" } });

    CuePositionKeys untouched (m);
    untouched.removeRange ({ 300, 400 });
    untouched.insertRange (500, 10);
    EXPECT_TRUE (untouched.getChange().isEmpty());

    const auto after = removed (m, { 0, 50 });
    EXPECT_EQ (after["Cue0Offset"], "50");
    EXPECT_EQ (after["Cue1Offset"], "200");
    EXPECT_EQ (after["Cue00Offset"], "300");
    EXPECT_EQ (after["Cue0SampleOffset"], "100");

    // A loop whose end lies before its start loses nothing, and its ends move one by one.
    EXPECT_EQ (after["Loop0Start"], "100");
    EXPECT_EQ (after["Loop0End"], "70");
    EXPECT_EQ (removed (m, { 110, 160 })["NumSampleLoops"], "1");
}
