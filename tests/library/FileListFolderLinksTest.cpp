#include "library/FileListTestSupport.h"
#include "library/FileListFolderScan.h"

#include <atomic>
#include <unistd.h>

using namespace filelist_test;

namespace
{
void link (const juce::String& target, const juce::File& at)
{
    ASSERT_EQ (::symlink (target.toRawUTF8(), at.getFullPathName().toRawUTF8()), 0) << at.getFullPathName();
}

/** Top/Mid/Listed with recordings on every level, links from inside Listed to its parent (Mid) and
    grandparent (Top) (absolute and relative, from Listed and below), to a folder of its own and to
    one outside, twice. Returns Listed. */
juce::File makeWebOfLinks (const juce::File& root, bool withRecordings)
{
    const auto listed = root.getChildFile ("Top/Mid/Listed");
    EXPECT_TRUE (listed.getChildFile ("Sub/Deeper").createDirectory());
    EXPECT_TRUE (root.getChildFile ("Outside").createDirectory());

    if (withRecordings)
    {
        for (auto path : { "Top/t.wav", "Top/Mid/m.wav", "Top/Mid/Listed/a.wav", "Top/Mid/Listed/Sub/b.wav",
                           "Top/Mid/Listed/Sub/Deeper/c.wav", "Outside/o.wav" })
            writeWav (root.getChildFile (path));
    }

    link (root.getChildFile ("Top/Mid").getFullPathName(), listed.getChildFile ("up"));
    link (root.getChildFile ("Top").getFullPathName(), listed.getChildFile ("upup"));
    link ("../../..", listed.getChildFile ("Sub/upup"));
    link ("../../../..", listed.getChildFile ("Sub/Deeper/upupup"));
    link ("Sub", listed.getChildFile ("alias"));
    link (root.getChildFile ("Outside").getFullPathName(), listed.getChildFile ("out"));
    link ("../out", listed.getChildFile ("Sub/again"));
    return listed;
}

FileListFolderScan::Request recursiveRequest (const juce::File& folder, const juce::AudioFormatManager& formats)
{
    return { folder, true, false, FileListFolderScan::knownExtensions (formats) };
}
} // namespace

// Run in a child process with a time limit: a walk that never ends must fail the test, not hang the suite.
TEST (FileListFolderLinks, DISABLED_ChildListsAWebOfLinksOnceAndStopsAtOnce)
{
    ModelFixture fx;
    const auto listed = makeWebOfLinks (fx.files.getFolder(), true);
    const auto request = recursiveRequest (listed, fx.context->formatManager);

    // Each recording once, under its own place; nothing above the listed folder.
    juce::StringArray paths;

    for (const auto& file : FileListFolderScan::listFiles (request, [] { return false; }))
        paths.add (file.getRelativePathFrom (listed));

    ASSERT_EQ (paths.size(), 4);
    EXPECT_TEXTS (paths, juce::StringArray ({ "a.wav", "out/o.wav", "Sub/b.wav", "Sub/Deeper/c.wav" }));

    // The model lists the same, with subfolders, and a quit during the listing returns.
    fx.makeModel().setRecurseSubfolders (true);
    fx.listAndWait (listed);
    ASSERT_EQ (fx.model->getNumItems(), 4);
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "a.wav", "b.wav", "c.wav", "o.wav" }));

    for (int round = 0; round < 4; ++round)
    {
        fx.makeModel().setFolder (listed);
        testing_support::pumpFor (round);
        fx.destroyModel();
    }
}

// No recordings at all: nothing is found, so only the walk itself can see the stop request.
TEST (FileListFolderLinks, DISABLED_ChildStopsAWalkThatFindsNothing)
{
    ModelFixture fx;
    const auto listed = makeWebOfLinks (fx.files.getFolder(), false);
    const auto other = fx.files["Other"];
    writeWav (other.getChildFile ("x.wav"));

    std::atomic<bool> stop { false }, done { false };
    const auto request = recursiveRequest (listed, fx.context->formatManager);

    juce::Thread::launch ([&]
    {
        FileListFolderScan::listFiles (request, [&] { return stop.load(); });
        done = true;
    });

    stop = true;
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return done.load(); }, 30000));

    // The folder chosen next is listed.
    auto& model = fx.makeModel();
    model.setRecurseSubfolders (true);
    model.setFolder (listed);
    testing_support::pumpFor (5);
    fx.listAndWait (other);
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "x.wav" }));

    model.setFolder (listed);
    fx.destroyModel();
}

TEST (FileListFolderLinks, AFolderWithLinksToItsParentAndGrandparentListsEachRecordingOnce)
{
    testing_support::runChildTest ("FileListFolderLinks.DISABLED_ChildListsAWebOfLinksOnceAndStopsAtOnce", {}, 60000);
}

TEST (FileListFolderLinks, AListingThatFindsNothingStopsWhenAsked)
{
    testing_support::runChildTest ("FileListFolderLinks.DISABLED_ChildStopsAWalkThatFindsNothing", {}, 60000);
}
