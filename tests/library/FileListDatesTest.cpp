/*
 * Checks that the model's created time for a file is its birth time as stat reports it, and that
 * it stays so after the model renames the file, moves it to the trash and trash-restore brings it
 * back. The trash sits under a scoped data home on the same disk, and the test skips itself when
 * the file system records no birth time.
 */
#include "library/FileListTestSupport.h"

using namespace filelist_test;

namespace
{
/** The birth time stat(1) reads, in milliseconds (0 when the file system has none). */
juce::int64 birthTimeByStat (const juce::File& file)
{
    // stat prints the birth time in whole seconds, so "1700000000" becomes 1700000000000 ms; a
    // file system without birth times prints 0, which stays 0.
    const auto r = testing_support::runProgram ({ "stat", "-c", "%W", file.getFullPathName() });
    EXPECT_EQ (r.exitCode, 0) << r.output;
    return r.output.trim().getLargeIntValue() * 1000;
}

// Yields -1 when no row has that name, so a missing row fails the comparison instead of
// dereferencing null.
juce::int64 createdOf (ModelFixture& fx, const juce::String& name)
{
    const auto* row = fx.row (name);
    return row != nullptr ? row->first().created : -1;
}
} // namespace

TEST (FileListDates, CreatedIsTheBirthTimeThroughRenameAndTrashAndRestore)
{
    WAVORIUM_REQUIRE_PROGRAM ("trash-restore");

    ModelFixture fx;
    testing_support::TempFolder data;
    ScopedDataHome dataHome (data.getFolder());   // the trash on the same disk as the files

    const auto& dir = fx.files.getFolder();
    const auto original = writeWav (dir.getChildFile ("take.wav"));
    const auto born = birthTimeByStat (original);

    if (born == 0)
        GTEST_SKIP() << "the file system of " << dir.getFullPathName() << " records no birth time";

    // A second later, so that a change time would tell itself apart.
    juce::Thread::sleep (1100);
    fx.listAndWait (dir);
    EXPECT_EQ (createdOf (fx, "take.wav"), born);

    auto& model = *fx.model;
    juce::SparseSet<int> rows;
    rows.addRange ({ fx.rowIndex ("take.wav"), fx.rowIndex ("take.wav") + 1 });
    // The row range is the single row of take.wav, and the prefix "zz_" turns it into zz_take.wav.
    ASSERT_TRUE (model.commitRename (model.prepareRename (rows, "zz_", {}, {})));
    ASSERT_TRUE (fx.waitIdle());
    const auto renamed = dir.getChildFile ("zz_take.wav");
    ASSERT_TRUE (renamed.existsAsFile());
    EXPECT_EQ (birthTimeByStat (renamed), born);
    EXPECT_EQ (createdOf (fx, "zz_take.wav"), born);

    // true sends the file to the trash, not deleting it for good, so the restore below has
    // something to bring back.
    ASSERT_TRUE (model.deleteFiles ({ renamed }, true));
    ASSERT_TRUE (fx.waitIdle());
    ASSERT_FALSE (renamed.exists());

    // The folder path goes in as $0 of the shell script, and the piped "0" answers trash-restore's
    // prompt by choosing the first listed entry.
    const auto restore = testing_support::runProgram ({ "sh", "-c", "printf '0\\n' | trash-restore \"$0\"", dir.getFullPathName() });
    ASSERT_TRUE (renamed.existsAsFile()) << restore.output;
    // The restore happens outside the program, so the model is told of the file by hand before its
    // row is read.
    fx.context->notificationCenter.notifyFilesCreated ({ renamed });
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_EQ (birthTimeByStat (renamed), born);
    EXPECT_EQ (createdOf (fx, "zz_take.wav"), born);
}
