// A paste or drop that copies is on the disk before it is reported done: every copied file, every
// folder made and the names in them are flushed (strace shows the program's fsync calls), and a
// flush that fails (strace injects EIO, as a pulled card gives) fails the copy: the "ERROR" box
// says so and no half copy stays. The copies run in a child process traced by strace.

#include "library/FileListTestSupport.h"
#include "library/FileTransfer.h"

#include <random>

namespace
{
const char* const folderVariable = "WAVORIUM_COPY_FLUSH_FOLDER";

juce::String sha256Of (const juce::File& file)
{
    const auto r = testing_support::runProgram ({ "sha256sum", file.getFullPathName() });
    return r.exitCode == 0 ? r.output.upToFirstOccurrenceOf (" ", false, false) : juce::String();
}

/** Runs the child test under strace, fsync calls logged with their paths (and failed when inject
    is set); the text of the logs. Each thread logs to a file of its own, so no call is split across
    lines by another thread's call. */
juce::String runTraced (const juce::File& folder, const juce::String& childTest, bool inject)
{
    const auto logs = folder.getChildFile (inject ? "injected" : "traced");
    EXPECT_TRUE (logs.createDirectory().wasOk());
    // The leak checker cannot run in a traced process.
    auto asan = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    asan = (asan.isEmpty() ? juce::String() : asan + ":") + "detect_leaks=0";

    juce::StringArray command { "env", juce::String (folderVariable) + "=" + folder.getFullPathName(), "ASAN_OPTIONS=" + asan,
                                "strace", "-f", "-ff", "-qq", "-y", "-e", "trace=fsync,fdatasync,syncfs,sync" };

    if (inject)
        command.addArray ({ "-e", "inject=fsync:error=EIO" });

    command.addArray ({ "-o", logs.getChildFile ("trace").getFullPathName(),
                        juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                        "--gtest_also_run_disabled_tests", "--gtest_filter=CopyFlushChild.DISABLED_" + childTest });

    const auto r = testing_support::runProgram (command, 120000);
    EXPECT_EQ (r.exitCode, 0) << r.output;
    EXPECT_TRUE (r.output.contains ("[  PASSED  ] 1 test")) << r.output;

    juce::String text;

    for (const auto& log : logs.findChildFiles (juce::File::findFiles, false, "trace.*"))
        text << log.loadFileAsString() << "\n";

    return text;
}

/** The paths of the fsync calls in the log that succeeded. */
juce::StringArray flushedPaths (const juce::String& log)
{
    juce::StringArray paths;

    for (const auto& line : juce::StringArray::fromLines (log))
        if (line.contains ("fsync(") && line.trimEnd().endsWith ("= 0"))
            paths.add (line.fromFirstOccurrenceOf ("<", false, false).upToLastOccurrenceOf (">", false, false));

    return paths;
}

/** The recordings to copy: a file and a folder with a file and a subfolder. */
void writeSources (const juce::File& sources)
{
    std::mt19937 rng (5);
    filelist_test::WavShape shape;
    shape.frames = 48000;
    filelist_test::writeWav (sources.getChildFile ("take.wav"), shape);
    filelist_test::writeWav (sources.getChildFile ("Day/one.wav"), shape);
    filelist_test::writeWav (sources.getChildFile ("Day/Sub/two.wav"), shape);
}
} // namespace

TEST (CopyFlushChild, DISABLED_CopiesIntoB)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable (folderVariable, {}));
    ASSERT_TRUE (folder.isDirectory()) << "run from the parent test only";

    const auto result = transferFiles ({ folder.getChildFile ("sources/take.wav").getFullPathName(),
                                         folder.getChildFile ("sources/Day").getFullPathName() },
                                       folder.getChildFile ("B"), false);
    EXPECT_FALSE (result.anyFailed);
    EXPECT_EQ (result.created.size(), 2);
}

TEST (CopyFlushChild, DISABLED_DropsAndPastesIntoC)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable (folderVariable, {}));
    ASSERT_TRUE (folder.isDirectory()) << "run from the parent test only";

    AppNotificationCenter hub;
    filelist_test::NoticeRecorder notices;
    hub.addListener (&notices);
    juce::StringArray errors;
    const ErrorBox box = [&errors] (const juce::String& message) { errors.add (message); };

    // A drop onto the file list, then a paste into the folder tree of a copied folder.
    dropFilesInto (hub, { folder.getChildFile ("sources/take.wav").getFullPathName() }, folder.getChildFile ("C"), box);

    AppClipboard clipboard;
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (folder.getChildFile ("sources/Day").getFullPathName())));
    pasteIntoFolderTree (clipboard, hub, folder.getChildFile ("C"), box, {});

    EXPECT_EQ (errors.joinIntoString ("; "), juce::String (fileTransferFailedMessage) + "; " + fileTransferFailedMessage);
    EXPECT_TRUE (notices.notices.empty()) << "nothing was made";
    hub.removeListener (&notices);
}

TEST (CopyFlush, ACopyIsFlushedBeforeItIsDoneAndAFailedFlushLeavesNoHalfCopy)
{
    WAVORIUM_REQUIRE_PROGRAM ("strace");
    WAVORIUM_REQUIRE_PROGRAM ("sha256sum");

    if (testing_support::runProgram ({ "strace", "-qq", "-o", "/dev/null", "true" }).exitCode != 0)
        GTEST_SKIP() << "strace cannot trace a process here";

    testing_support::TempFolder temp;
    const auto sources = temp["sources"];
    writeSources (sources);
    ASSERT_TRUE (temp["B"].createDirectory().wasOk());
    ASSERT_TRUE (temp["C"].createDirectory().wasOk());

    const auto hashes = [&]
    {
        juce::StringArray lines;

        for (const auto* name : { "take.wav", "Day/one.wav", "Day/Sub/two.wav" })
            lines.add (name + juce::String (" ") + sha256Of (sources.getChildFile (name)));

        return lines;
    };

    const auto before = hashes();

    // Every file and every folder made, and the folder that got the new names, flushed.
    const auto flushed = flushedPaths (runTraced (temp.getFolder(), "CopiesIntoB", false));

    for (const auto* made : { "B/take.wav", "B/Day/one.wav", "B/Day/Sub/two.wav", "B/Day/Sub", "B/Day", "B" })
        EXPECT_TRUE (flushed.contains (temp[made].getFullPathName())) << made << " was not flushed: " << flushed.joinIntoString (", ");

    for (const auto* name : { "take.wav", "Day/one.wav", "Day/Sub/two.wav" })
        EXPECT_EQ (sha256Of (temp["B"].getChildFile (name)), sha256Of (sources.getChildFile (name))) << name;

    // Every flush fails: each copy is the job's error, and nothing of it stays.
    runTraced (temp.getFolder(), "DropsAndPastesIntoC", true);
    EXPECT_TRUE (temp["C"].findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty());
    EXPECT_EQ (hashes(), before);
}
