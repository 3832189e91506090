/*
 * Checks how the file list turns runs of matching mono files into multi-mono sets, how it sorts
 * rows by each column both ways, how it reads a stored sort order, how its row list keeps order
 * under many insertions, and how the name filter and its history behave. The grouping cases drive
 * MultiMonoGrouper directly through group(), which steps items one at a time and flushes at the
 * end. The other tests use ModelFixture: they write WAV files into a temporary folder, list the
 * folder, and wait until the model is idle before reading rows. Sort order and filter text go into
 * the fixture's settings, and a model rebuilt by makeModel reads them back from there.
 */
#include "library/FileListTestSupport.h"
#include "library/MultiMonoGrouper.h"

#include <random>

using namespace filelist_test;

namespace
{
using Item = FileListModel::FileItem;

// Defaults describe a readable one-second mono file at 48 kHz, so each case changes only the field
// it is about.
Item makeItem (const juce::String& path, int channels = 1, double rate = 48000.0, double length = 1.0)
{
    Item item;
    item.path = juce::File (path);
    item.numChannels = channels;
    item.sampleRate = rate;
    item.lengthSeconds = length;
    return item;
}

/** Groups the items in the given order; each group as "name:member,member". */
juce::StringArray group (const std::vector<Item>& items, bool handleMultiMono = true)
{
    juce::StringArray groups;
    // The callback receives each finished group's members and its name, and records it as
    // "name:member,member" so that a whole grouping compares as one list of texts.
    MultiMonoGrouper grouper (handleMultiMono, [&] (const MultiMonoGrouper::Items& members, const juce::String& name)
    {
        juce::StringArray memberNames;

        for (auto* m : members)
            memberNames.add (m->path.getFileName());

        groups.add (name + ":" + memberNames.joinIntoString (","));
    });

    for (const auto& item : items)
        grouper.groupMultiMonoStep (item);

    // Called once after every item has been stepped, so that the group still being gathered at the
    // end also reaches the callback.
    grouper.flushMultiMonoGroup();
    return groups;
}
} // namespace

TEST (FileListGrouping, RunsOfMatchingMonoFilesBecomeSets)
{
    struct Case
    {
        const char* what;
        std::vector<Item> items;
        juce::StringArray expected;
    };

    // A set's name is the file name without its trailing channel digits: Take_1.wav and Take_2.wav
    // give Take_.wav, and Take_TR01.wav gives Take_TR.wav. Matching needs the same folder with the
    // same case, the same base with the same case, a lower-case extension, one channel each, and
    // equal rate and length. A length difference of 0.0000001 s already splits a run. Files with
    // zero channels, rate and length never join a set.
    const std::vector<Case> cases {
        { "two mono files of one take", { makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_2.wav") }, { "Take_.wav:Take_1.wav,Take_2.wav" } },
        { "TR channel names", { makeItem ("/d/Take_TR01.wav"), makeItem ("/d/Take_TR02.wav") }, { "Take_TR.wav:Take_TR01.wav,Take_TR02.wav" } },
        { "another sample rate splits", { makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_2.wav", 1, 44100.0) }, { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
        { "another length splits", { makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_2.wav", 1, 48000.0, 1.0000001) }, { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
        { "a stereo file is never a member", { makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_2.wav", 2) }, { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
        { "bases differ in case", { makeItem ("/d/Take_1.wav"), makeItem ("/d/take_2.wav") }, { "Take_1.wav:Take_1.wav", "take_2.wav:take_2.wav" } },
        { "upper-case extension", { makeItem ("/d/Take_1.WAV"), makeItem ("/d/Take_2.WAV") }, { "Take_1.WAV:Take_1.WAV", "Take_2.WAV:Take_2.WAV" } },
        { "another folder splits", { makeItem ("/d/Take_1.wav"), makeItem ("/e/Take_2.wav") }, { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
        { "folders differing in case are two folders", { makeItem ("/d/Take_1.wav"), makeItem ("/D/Take_2.wav") }, { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
        { "a file between splits the run",
          { makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_1x.wav"), makeItem ("/d/Take_2.wav"), makeItem ("/d/Take_3.wav") },
          { "Take_1.wav:Take_1.wav", "Take_1x.wav:Take_1x.wav", "Take_.wav:Take_2.wav,Take_3.wav" } },
        { "digits play no part beyond the pattern",
          { makeItem ("/d/Take_2.wav"), makeItem ("/d/Take_10.wav"), makeItem ("/d/Take_7.wav") },
          { "Take_.wav:Take_2.wav,Take_10.wav,Take_7.wav" } },
        { "two sets in a row", { makeItem ("/d/A_1.wav"), makeItem ("/d/A_2.wav"), makeItem ("/d/B_1.wav"), makeItem ("/d/B_2.wav") },
          { "A_.wav:A_1.wav,A_2.wav", "B_.wav:B_1.wav,B_2.wav" } },
        { "a lone member is an ordinary row", { makeItem ("/d/Take_1.wav"), makeItem ("/d/x.wav") }, { "Take_1.wav:Take_1.wav", "x.wav:x.wav" } },
        { "unreadable files are no members", { makeItem ("/d/Take_1.wav", 0, 0, 0), makeItem ("/d/Take_2.wav", 0, 0, 0) },
          { "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" } },
    };

    for (const auto& c : cases)
        EXPECT_TEXTS (group (c.items), c.expected) << c.what;

    // With handleMultiMono off, the same matching pair stays as two single rows.
    EXPECT_TEXTS (group ({ makeItem ("/d/Take_1.wav"), makeItem ("/d/Take_2.wav") }, false),
               juce::StringArray ({ "Take_1.wav:Take_1.wav", "Take_2.wav:Take_2.wav" }));
}

TEST (FileListGrouping, TheModelGroupsFilesOnDiskAndFollowsTheOption)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    WavShape mono;
    WavShape other = mono;
    other.sampleRate = 44100.0;
    // 441 frames at 44100 Hz and 480 frames at 48000 Hz both last 0.01 s, so Odd_1 and Odd_2
    // differ only in sample rate.
    other.frames = 441;

    writeWav (dir.getChildFile ("Take_1.wav"), mono);
    writeWav (dir.getChildFile ("Take_2.wav"), mono);
    writeWav (dir.getChildFile ("Take_10.wav"), mono);
    writeWav (dir.getChildFile ("Odd_1.wav"), mono);
    writeWav (dir.getChildFile ("Odd_2.wav"), other);

    fx.listAndWait (dir);
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "Odd_1.wav", "Odd_2.wav", "Take_.wav" }));

    const auto* set = fx.row ("Take_.wav");
    ASSERT_NE (set, nullptr);
    // Members keep the listing order 1, 2, 10 rather than the text order 1, 10, 2.
    ASSERT_EQ (set->files.size(), 3);
    EXPECT_EQ (set->files[0]->path.getFileName(), "Take_1.wav");
    EXPECT_EQ (set->files[1]->path.getFileName(), "Take_2.wav");
    EXPECT_EQ (set->files[2]->path.getFileName(), "Take_10.wav");

    // The option change regroups the rows, so the test waits for idle before counting: five rows,
    // one for each file.
    fx.model->setHandleMultiMono (false);
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_EQ (fx.model->getNumItems(), 5);
}

//==============================================================================
namespace
{
// One file to write: its name, its format fields, and a comment that goes into the ICMT entry of
// its INFO list.
struct SortFiles
{
    juce::String name;
    int channels;
    double rate;
    int frames;
    int bits;
    bool isFloat;
    const char* comment;
};
} // namespace

TEST (FileListSorting, EveryColumnBothWays)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    // Each column orders these files differently.
    const std::vector<SortFiles> files {
        { "b.wav", 2, 44100.0, 44100 * 3, 16, false, "zeta" },
        { "a10.wav", 1, 96000.0, 9600, 24, false, "Alpha" },
        { "a9.wav", 4, 48000.0, 48000 * 2, 32, true, "beta 10" },
        { "C.wav", 3, 22050.0, 22050 * 4, 32, false, "beta 9" },
    };

    // A fixed starting time, moved forward an hour per file below, gives distinct modification
    // times in a known order.
    auto time = juce::Time (2020, 0, 1, 12, 0);

    for (const auto& f : files)
    {
        WavShape shape;
        shape.channels = f.channels;
        shape.sampleRate = f.rate;
        shape.frames = f.frames;
        shape.bits = f.bits;
        shape.isFloat = f.isFloat;
        shape.info.set ("ICMT", f.comment);
        writeWav (dir.getChildFile (f.name), shape);
    }

    // Modification times in the order C, a9, b, a10.
    for (auto name : { "C.wav", "a9.wav", "b.wav", "a10.wav" })
    {
        dir.getChildFile (name).setLastModificationTime (time);
        time += juce::RelativeTime::hours (1);
    }

    fx.listAndWait (dir);
    auto& model = *fx.model;

    struct Case
    {
        int column;
        juce::StringArray ascending;
    };

    // Column 1 orders names naturally and without regard to case, so a9 comes before a10 and C
    // comes after b. Column 3 orders by length: a10 has 9600 frames at 96000 Hz, which is 0.1 s.
    // Columns 6 and 10 happen to order these files the same way.
    const std::vector<Case> cases {
        { 1, { "a9.wav", "a10.wav", "b.wav", "C.wav" } },
        { 3, { "a10.wav", "a9.wav", "b.wav", "C.wav" } },     // 0.1 s, 2 s, 3 s, 4 s
        { 4, { "C.wav", "b.wav", "a9.wav", "a10.wav" } },     // 22050, 44100, 48000, 96000
        { 5, { "b.wav", "a10.wav", "a9.wav", "C.wav" } },     // int 16, int 24, float 32, int 32
        { 6, { "a10.wav", "b.wav", "C.wav", "a9.wav" } },
        { 7, { "a10.wav", "C.wav", "a9.wav", "b.wav" } },     // Alpha, beta 9, beta 10, zeta
        { 9, { "C.wav", "a9.wav", "b.wav", "a10.wav" } },
        { 10, { "a10.wav", "b.wav", "C.wav", "a9.wav" } },
    };

    for (const auto& c : cases)
    {
        const auto& ascending = c.ascending;
        model.setSortOrder ({ c.column, true });
        EXPECT_TEXTS (fx.rowNames(), ascending) << "column " << c.column;

        model.setSortOrder ({ c.column, false });
        juce::StringArray descending;

        // Descending is expected to be the exact reverse of ascending, which holds only because no
        // two files tie in any of the listed columns.
        for (int i = ascending.size(); --i >= 0;)
            descending.add (ascending[i]);

        EXPECT_TEXTS (fx.rowNames(), descending) << "column " << c.column << " descending";
        // Each setSortOrder stores the order as "column,flag" text. After a descending order the
        // flag is 0.
        EXPECT_EQ (fx.context->settings.getValue ("FileListSortOrder"), juce::String (c.column) + ",0");
    }

    // Waveform, creation time and unknown columns: whatever the order, it is a permutation.
    for (auto column : { 2, 8, 0, 42 })
    {
        // Only the row count is checked for these columns: the rows must all remain, in whatever
        // order.
        model.setSortOrder ({ column, true });
        EXPECT_EQ (model.getNumItems(), 4);
    }

    // Under the Waveform column every row compares equal.
    const auto* r0 = model.getItem (0);
    const auto* r1 = model.getItem (1);
    // compareItems is static, so it is called on two rows directly. Column 2 and the unknown
    // column 42 give 0 in either direction.
    EXPECT_EQ (FileListModelImpl::compareItems ({ 2, true }, *r0, *r1), 0);
    EXPECT_EQ (FileListModelImpl::compareItems ({ 42, false }, *r0, *r1), 0);

    // The order is read back at start.
    model.setSortOrder ({ 4, false });
    // makeModel replaces the model with a new one on the same context, so its sort order can only
    // come from the stored settings.
    auto& again = fx.makeModel();
    EXPECT_EQ (again.getSortOrder(), (FileListSortOrder { 4, false }));
}

// Names and comments sort as a stable sort by compareItems does, ties (names equal but for case,
// equal comments) in their earlier order, over enough rows that the sort is split between threads.
TEST (FileListSorting, NamesAndCommentsSortAsTheComparisonDoes)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    // Several stems differ only in case or in a trailing space or underscore, so many names are
    // equal but for case and must keep their earlier order.
    const juce::StringArray stems { "Take", "take", "TAKE", "Take ", "take_", juce::String (juce::CharPointer_UTF8 ("\xc3\xa9t\xc3\xa9")),
                                    juce::String (juce::CharPointer_UTF8 ("\xc3\x89T\xc3\x89")), "a", "A", "b" };
    const juce::StringArray comments { "", "", "Alpha", "alpha", "beta 9", "beta 10", "Beta 010", " x" };
    WavShape stereo;   // no multi-mono sets: one row a file
    stereo.channels = 2;
    // Built once. Most files get these same bytes, which keeps writing thousands of files cheap.
    const auto plain = makeWav (stereo);
    // A fixed seed gives the same names and comments on every run.
    std::mt19937 random (1213);
    juce::StringArray names;

    while (names.size() < 4400)
    {
        // A name is a stem, a number from 0 to 399, sometimes " 0" plus a digit, and ".wav". For
        // example, "take_" with 17 and " 05" gives "take_17 05.wav".
        const auto name = stems[(int) (random() % (unsigned) stems.size())]
                        + juce::String ((int) (random() % 400)) + (random() % 3 == 0 ? " 0" + juce::String ((int) (random() % 9)) : juce::String())
                        + ".wav";

        // Repeated names are drawn again, so every name in the list stands for one file.
        if (names.contains (name))
            continue;

        names.add (name);

        // Only every 50th file gets a comment, chosen from a list that includes two empty
        // comments. This leaves column 7 with long runs of equal values.
        if (names.size() % 50 == 0)
        {
            auto shape = stereo;
            shape.info.set ("ICMT", comments[(int) (random() % (unsigned) comments.size())]);
            writeWav (dir.getChildFile (name), shape);
        }
        else
        {
            ASSERT_TRUE (dir.getChildFile (name).replaceWithData (plain.getData(), plain.getSize()));
        }
    }

    fx.listAndWait (dir);
    auto& model = *fx.model;
    ASSERT_EQ (model.getNumItems(), names.size());

    for (auto column : { 1, 7 })
    {
        for (auto forwards : { true, false })
        {
            // From the order the rows stand in now, as the model sorts them.
            std::vector<const FileListRow*> expected;

            // The expected order is built from the rows as they stand now, because ties keep their
            // earlier order. Each pass therefore starts from the previous pass's result.
            for (int i = 0; i < model.getNumItems(); ++i)
                expected.push_back (model.getItem (i));

            std::vector<juce::String> expectedPaths;
            const FileListSortOrder order { column, forwards };
            std::stable_sort (expected.begin(), expected.end(), [&order] (const FileListRow* a, const FileListRow* b)
            {
                return FileListModelImpl::compareItems (order, *a, *b) < 0;
            });

            for (auto* row : expected)
                expectedPaths.push_back (row->first().path.getFullPathName());

            // The model's own sort must place every path exactly where std::stable_sort with
            // compareItems placed it.
            model.setSortOrder (order);
            ASSERT_EQ (model.getNumItems(), (int) expectedPaths.size());

            for (int i = 0; i < model.getNumItems(); ++i)
                ASSERT_EQ (model.getItem (i)->first().path.getFullPathName(), expectedPaths[(size_t) i])
                    << "column " << column << (forwards ? " ascending" : " descending") << ", row " << i;
        }
    }
}

TEST (FileListSorting, StoredOrderTexts)
{
    struct Case
    {
        const char* text;
        int column;
        bool forwards;
    };

    // An empty text reads as column 1 forwards. A missing flag, or the flag 2, reads as forwards,
    // while 0 and "y" do not. Leading digits give the column, so "3abc" gives 3 and "x" gives 0.
    // Spaces around the numbers are ignored.
    for (const auto& c : std::vector<Case> { { "", 1, true }, { "4,0", 4, false }, { "4,1", 4, true }, { "7", 7, true },
                                             { "10,2", 10, true }, { "x,y", 0, false }, { "3abc,0", 3, false }, { " 5 , 0", 5, false } })
    {
        const auto order = FileListSortOrder::fromString (c.text);
        EXPECT_EQ (order.columnId, c.column) << c.text;
        EXPECT_EQ (order.forwards, c.forwards) << c.text;
    }

    EXPECT_EQ ((FileListSortOrder { 4, false }).toString(), "4,0");
    EXPECT_EQ ((FileListSortOrder { 1, true }).toString(), "1,1");
}

TEST (FileListSorting, NewRowsArriveInSortOrder)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    std::mt19937 random (7);

    // Lengths of 10 to 5009 frames at the default 48000 Hz give 300 mostly different lengths.
    for (int i = 0; i < 300; ++i)
    {
        WavShape shape;
        shape.frames = 10 + (int) (random() % 5000);
        writeWav (dir.getChildFile ("n" + juce::String (i) + ".wav"), shape);
    }

    auto& model = fx.makeModel();
    // The order is set before the folder, so rows are placed by descending length as they arrive.
    model.setSortOrder ({ 3, false });

    // Check the order at every change while rows arrive one by one.
    bool ordered = true;

    struct Checker : juce::ChangeListener
    {
        std::function<void()> onChange;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { onChange(); }
    } checker;

    // Checks each neighbouring pair at every change message. A single pair out of order clears the
    // flag for good.
    checker.onChange = [&]
    {
        for (int i = 1; i < model.getNumItems(); ++i)
            if (model.getItem (i - 1)->first().lengthSeconds < model.getItem (i)->first().lengthSeconds)
                ordered = false;
    };

    model.addChangeListener (&checker);
    model.setFolder (dir);
    ASSERT_TRUE (fx.waitIdle());
    model.removeChangeListener (&checker);
    // One more check after the listener is removed covers the final rows, even if no change
    // message followed the last one.
    checker.onChange();

    EXPECT_TRUE (ordered);
    EXPECT_EQ (model.getNumItems(), 300);
}

TEST (FileListSorting, RowListKeepsOrderUnderManyInsertions)
{
    FileListRowList list;
    std::vector<int> reference;
    std::mt19937 random (3);

    for (int i = 0; i < 3000; ++i)
    {
        // The index runs from 0 to the current size inclusive, so some insertions append at the
        // end. totalChannels serves only as a tag holding i.
        const auto index = (int) (random() % (unsigned) (reference.size() + 1));
        FileListRow row;
        row.totalChannels = i;
        list.insert (index, std::move (row));
        reference.insert (reference.begin() + index, i);
    }

    ASSERT_EQ (list.size(), (int) reference.size());

    for (int i = 0; i < list.size(); ++i)
        ASSERT_EQ (list.get (i)->totalChannels, reference[(size_t) i]) << i;

    // Asking for the row one past the end gives nullptr.
    EXPECT_EQ (list.get (list.size()), nullptr);

    // takeAll leaves the list empty. Assigning the taken rows back must restore the same order.
    auto all = list.takeAll();
    EXPECT_TRUE (list.isEmpty());
    EXPECT_EQ (all.size(), reference.size());
    list.assign (std::move (all));

    for (int i = 0; i < list.size(); ++i)
        ASSERT_EQ (list.get (i)->totalChannels, reference[(size_t) i]) << i;
}

//==============================================================================
TEST (FileListFilter, WordsSelectRowsByTheirNames)
{
    ModelFixture fx;
    const auto& dir = fx.files.getFolder();

    for (auto name : { "Take_1.wav", "Shot_1.wav", "Shot_2.wav", "Interview.wav", "Take_2.wav" })
    {
        WavShape shape;
        // The two takes are stereo, so they stay separate rows. Shot_1 and Shot_2 are matching
        // mono files and become the set Shot_.wav.
        shape.channels = juce::String (name).startsWith ("Take") ? 2 : 1;   // the takes are no set
        writeWav (dir.getChildFile (name), shape);
    }

    fx.listAndWait (dir);
    auto& model = *fx.model;

    struct Case
    {
        const char* filter;
        juce::StringArray rows;
    };

    // Each word of the filter must appear in the row name, in any case and in any order. Runs of
    // spaces are ignored, and a blank filter shows every row. getFilterText still returns the text
    // exactly as it was set.
    for (const auto& c : std::vector<Case> {
             { "tak 1", { "Take_1.wav" } },
             { "  ", { "Interview.wav", "Shot_.wav", "Take_1.wav", "Take_2.wav" } },
             { "", { "Interview.wav", "Shot_.wav", "Take_1.wav", "Take_2.wav" } },
             { "shot_", { "Shot_.wav" } },          // a set is found by its set name
             { "shot_1", {} },                      // and not by its members' names
             { "WAV  view", { "Interview.wav" } },
             { "nothing", {} } })
    {
        model.setFilterText (c.filter);
        EXPECT_TEXTS (fx.rowNames(), c.rows) << "'" << c.filter << "'";
        EXPECT_EQ (model.getFilterText(), c.filter);
    }

    // Files read while a filter is set are filtered as they arrive.
    model.setFilterText ("take");
    // After a refresh the files are read again under the filter "take". getNumFiles still counts
    // all five files, including hidden ones and set members.
    model.refresh();
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TEXTS (fx.rowNames(), juce::StringArray ({ "Take_1.wav", "Take_2.wav" }));
    EXPECT_EQ (model.getNumFiles(), 5);
}

TEST (FileListFilter, HistoryAndStoredText)
{
    ModelFixture fx;
    auto& model = fx.makeModel();
    auto& settings = fx.context->settings;

    EXPECT_EQ (model.getFilterText(), "");
    EXPECT_EQ (model.getFilterHistory().size(), 0);

    model.setFilterText ("abc");
    // The stored value is the current filter on its first line, followed by the history, newest
    // first.
    EXPECT_EQ (settings.getValue ("FileListFilterHistory"), "abc\nabc");
    model.setFilterText ("ABC");
    model.setFilterText ("x");
    // "ABC" replaces "abc", because entries differing only in case count as one.
    EXPECT_TEXTS (model.getFilterHistory(), juce::StringArray ({ "x", "ABC" }));
    EXPECT_EQ (settings.getValue ("FileListFilterHistory"), "x\nx\nABC");

    model.setFilterText ({});
    // An empty filter leaves the history as it was. Only the first line becomes empty.
    EXPECT_EQ (settings.getValue ("FileListFilterHistory"), "\nx\nABC");
    EXPECT_TEXTS (model.getFilterHistory(), juce::StringArray ({ "x", "ABC" }));

    // Read back at start: the first line is the filter, the rest the history.
    model.setFilterText ("x");
    {
        auto& again = fx.makeModel();
        EXPECT_EQ (again.getFilterText(), "x");
        EXPECT_TEXTS (again.getFilterHistory(), juce::StringArray ({ "x", "ABC" }));

        again.setFilterText ({});
    }

    auto& model2 = fx.makeModel();

    // model2 starts with the history x, ABC. Adding f0 to f7 in front of them makes ten entries.
    for (int i = 0; i < 8; ++i)
        model2.setFilterText ("f" + juce::String (i));

    EXPECT_EQ (model2.getFilterHistory().size(), 10);
    EXPECT_EQ (model2.getFilterHistory()[9], "ABC");
    // The history holds at most ten entries, so "eleventh" pushes out the oldest, ABC, and x
    // becomes the last entry.
    model2.setFilterText ("eleventh");
    EXPECT_EQ (model2.getFilterHistory().size(), 10);
    EXPECT_EQ (model2.getFilterHistory()[0], "eleventh");
    EXPECT_EQ (model2.getFilterHistory()[9], "x");

    // An empty filter and history read back as nothing.
    settings.setValue ("FileListFilterHistory", "\n");
    auto& model3 = fx.makeModel();
    EXPECT_EQ (model3.getFilterText(), "");
    EXPECT_EQ (model3.getFilterHistory().size(), 0);

    juce::StringArray lines { "now" };

    for (int i = 0; i < 14; ++i)
        lines.add ("h" + juce::String (i));

    // The first line is the filter. Of the 14 history lines, only h0 to h9 are kept on reading.
    settings.setValue ("FileListFilterHistory", lines.joinIntoString ("\n"));
    auto& model4 = fx.makeModel();
    EXPECT_EQ (model4.getFilterText(), "now");
    EXPECT_EQ (model4.getFilterHistory().size(), 10);
    EXPECT_EQ (model4.getFilterHistory()[9], "h9");
}
