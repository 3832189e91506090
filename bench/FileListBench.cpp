// File list model: listing, reading, regrouping, sorting and filtering large folders, next to a
// plain loop that opens every file with a reader (the program's formats, and the framework's);
// cut and paste of those files, and a copy-paste set against "cp -p" of the same files in the same run.

#include "FileListBenchFolders.h"
#include "library/FileListModelImpl.h"
#include "library/FileTransfer.h"
#include "app/SafeFileOperations.h"

#include <benchmark/benchmark.h>
#include <random>
#include <time.h>

namespace
{
using namespace filelist_bench;

/** Opens every file of the folder once with the framework's reader; milliseconds. */
double plainReaderLoop (juce::AudioFormatManager& formats, const juce::File& folder)
{
    const auto start = nowMs();
    juce::int64 frames = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        if (std::unique_ptr<juce::AudioFormatReader> reader { formats.createReaderFor (entry.getFile()) })
            frames += reader->lengthInSamples;

    benchmark::DoNotOptimize (frames);
    return nowMs() - start;
}

void BM_FileListListing (benchmark::State& state)
{
    const auto numFiles = (int) state.range (0);
    const auto& folder = folderOf (numFiles);
    Services services;
    FileListModelImpl model (services.context.get());

    plainReaderLoop (services.context->formatManager, folder);   // warm the file cache

    juce::AudioFormatManager framework;
    framework.registerBasicFormats();

    ListingTimes sum;
    double plainSum = 0, frameworkSum = 0;
    int n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        plainSum += plainReaderLoop (services.context->formatManager, folder);
        frameworkSum += plainReaderLoop (framework, folder);
        state.ResumeTiming();

        const auto t = listFolder (model, folder, numFiles);
        sum.setFolderMs += t.setFolderMs;
        sum.firstRowMs += t.firstRowMs;
        sum.allReadMs += t.allReadMs;
        sum.regroupedMs += t.regroupedMs;
        sum.longestStallMs = juce::jmax (sum.longestStallMs, t.longestStallMs);
        ++n;

        if (model.getNumFiles() != numFiles)
            state.SkipWithError ("not every file was listed");
    }

    state.counters["setFolder_ms"] = sum.setFolderMs / n;
    state.counters["first_row_ms"] = sum.firstRowMs / n;
    state.counters["all_read_ms"] = sum.allReadMs / n;
    state.counters["regrouped_ms"] = sum.regroupedMs / n;
    state.counters["longest_stall_ms"] = sum.longestStallMs;
    state.counters["plain_loop_ms"] = plainSum / n;
    state.counters["framework_loop_ms"] = frameworkSum / n;
    // Listing and reading every file's information against a loop that opens each file once:
    // through the same formats, and through the framework's own WAV reader.
    state.counters["read_vs_plain"] = (sum.allReadMs / n) / (plainSum / n);
    state.counters["read_vs_framework"] = (sum.allReadMs / n) / (frameworkSum / n);
    state.counters["rows"] = model.getNumItems();
}
BENCHMARK (BM_FileListListing)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

/** A listed folder of 20,000 files, for the row operations. */
struct ListedModel
{
    explicit ListedModel (int numFiles) : model (services.context.get())
    {
        listFolder (model, folderOf (numFiles), numFiles);
    }

    Services services;
    FileListModelImpl model;
};

void BM_FileListRegroup (benchmark::State& state)
{
    ListedModel listed ((int) state.range (0));

    for (auto _ : state)
        listed.model.setFilterText ({});   // regroups every row

    state.counters["rows"] = listed.model.getNumItems();
}
BENCHMARK (BM_FileListRegroup)->Arg (20000)->Unit (benchmark::kMillisecond);

void BM_FileListSortByName (benchmark::State& state)
{
    ListedModel listed ((int) state.range (0));
    bool forwards = false;

    for (auto _ : state)
    {
        listed.model.setSortOrder ({ 1, forwards });
        forwards = ! forwards;
    }

    state.counters["rows"] = listed.model.getNumItems();
}
BENCHMARK (BM_FileListSortByName)->Arg (20000)->Unit (benchmark::kMillisecond);

void BM_FileListSortBySize (benchmark::State& state)
{
    ListedModel listed ((int) state.range (0));
    bool forwards = false;

    for (auto _ : state)
    {
        listed.model.setSortOrder ({ 10, forwards });
        forwards = ! forwards;
    }
}
BENCHMARK (BM_FileListSortBySize)->Arg (20000)->Unit (benchmark::kMillisecond);

void BM_FileListFilter (benchmark::State& state)
{
    ListedModel listed ((int) state.range (0));
    int i = 0;

    for (auto _ : state)
        listed.model.setFilterText ("solo " + juce::String (i++ % 10));

    state.counters["rows_shown"] = listed.model.getNumItems();
}
BENCHMARK (BM_FileListFilter)->Arg (20000)->Unit (benchmark::kMillisecond);

/** Leaving a folder while all its files still wait to be read: every client comes off the thread. */
void BM_FileListLeaveWhileReading (benchmark::State& state)
{
    const auto numFiles = (int) state.range (0);
    const auto& folder = folderOf (numFiles);
    Services services;
    FileListModelImpl model (services.context.get());
    const auto empty = services.settingsFolder;

    double leaving = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        model.setFolder (folder);
        waitUntilListed (model, numFiles);
        state.ResumeTiming();
        const auto start = nowMs();
        model.setFolder (empty);
        leaving += nowMs() - start;
    }

    state.counters["us_per_file"] = leaving * 1000.0 / ((double) state.iterations() * numFiles);
}
BENCHMARK (BM_FileListLeaveWhileReading)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond);

/** The message-thread turn of choosing a folder and the longest turn until its files are in the
    model, each taken alone: the fastest of many, as the machine's other work only ever adds. */
void BM_FileListChooseFolder (benchmark::State& state)
{
    const auto numFiles = (int) state.range (0);
    const auto& folder = folderOf (numFiles);
    Services services;
    FileListModelImpl model (services.context.get());
    const auto empty = services.settingsFolder;

    const auto threadCpuMs = []
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    };

    double fastest = 1.0e9, fastestCpu = 1.0e9, fastestListed = 1.0e9;

    for (auto _ : state)
    {
        const auto start = nowMs();
        const auto cpuStart = threadCpuMs();
        model.setFolder (folder);
        fastestCpu = juce::jmin (fastestCpu, threadCpuMs() - cpuStart);
        fastest = juce::jmin (fastest, nowMs() - start);
        fastestListed = juce::jmin (fastestListed, waitUntilListed (model, numFiles));

        state.PauseTiming();
        model.setFolder (empty);
        state.ResumeTiming();
    }

    state.counters["setFolder_fastest_ms"] = fastest;          // goal: < 50
    state.counters["setFolder_fastest_cpu_ms"] = fastestCpu;
    state.counters["listed_longest_turn_fastest_ms"] = fastestListed;   // goal: < 50
}
BENCHMARK (BM_FileListChooseFolder)->Arg (20000)->Unit (benchmark::kMillisecond)->Iterations (15);

/** Inserting N rows at random places of the row list. */
void BM_FileListRowInsertion (benchmark::State& state)
{
    const auto n = (int) state.range (0);

    double total = 0;

    for (auto _ : state)
    {
        const auto start = nowMs();
        FileListRowList rows;
        std::mt19937 random (1);

        for (int i = 0; i < n; ++i)
            rows.insert ((int) (random() % (unsigned) (rows.size() + 1)), FileListRow {});

        benchmark::DoNotOptimize (rows.size());
        total += nowMs() - start;
    }

    // Stays near flat as n grows tenfold: no insertion moves the whole list.
    state.counters["ns_per_row"] = total * 1e6 / ((double) state.iterations() * n);
}
BENCHMARK (BM_FileListRowInsertion)->Arg (2000)->Arg (20000)->Arg (200000)->Unit (benchmark::kMillisecond);
//==============================================================================
juce::StringArray pathsIn (const juce::File& folder)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        paths.add (entry.getFile().getFullPathName());

    paths.sort (false);
    return paths;
}

/** Cut of the 20,000 listed files and a paste into another folder: the checks that run before the
    first change, then the moves, then the way back. */
void BM_FileListCutPaste (benchmark::State& state)
{
    const auto& folder = folderOf ((int) state.range (0));
    const auto target = folder.getSiblingFile (folder.getFileName() + "-pasted");
    target.createDirectory();
    double checksMs = 0, sharedNamesMs = 0, pasteMs = 0;
    int n = 0;

    for (auto _ : state)
    {
        const auto paths = pathsIn (folder);
        AppClipboard clipboard;
        AppNotificationCenter notices;
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
        clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());

        auto start = nowMs();
        benchmark::DoNotOptimize (findSharedFileName (paths));
        sharedNamesMs += nowMs() - start;

        start = nowMs();
        const auto refusal = checkFileTransfer (paths, target);
        checksMs += nowMs() - start;

        start = nowMs();
        juce::StringArray errors;
        pasteFromClipboard (clipboard, notices, target, [&errors] (const juce::String& m) { errors.add (m); });
        pasteMs += nowMs() - start;

        if (refusal.isNotEmpty() || ! errors.isEmpty() || clipboard.hasFileList())
            state.SkipWithError ("the paste did not move every file");

        // Back to where they were, for the next run and the other benchmarks.
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (pathsIn (target)));
        clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
        pasteFromClipboard (clipboard, notices, folder, [&errors] (const juce::String& m) { errors.add (m); });
        ++n;
    }

    target.deleteRecursively();
    state.counters["checks_ms"] = checksMs / n;               // goal: 50 ms at most for 20,000 files
    state.counters["shared_names_ms"] = sharedNamesMs / n;
    state.counters["paste_ms"] = pasteMs / n;
}
BENCHMARK (BM_FileListCutPaste)->Arg (20000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

/** Milliseconds of "cp -p" copying the files into the folder in one run; 0 when it failed. */
double timeCpP (const juce::StringArray& paths, const juce::File& target)
{
    juce::StringArray arguments { "cp", "-p" };
    arguments.addArray (paths);
    arguments.add (target.getFullPathName());

    juce::ChildProcess cp;
    const auto start = nowMs();

    if (! cp.start (arguments, 0) || ! cp.waitForProcessToFinish (600000) || cp.getExitCode() != 0)
        return 0;

    return nowMs() - start;
}

/** Copy-paste of 2,000 files into an empty folder against "cp -p" of the same files. */
void BM_FileListCopyPasteAgainstCp (benchmark::State& state)
{
    const auto& folder = folderOf ((int) state.range (0));
    const auto paths = pathsIn (folder);
    const auto ours = folder.getSiblingFile (folder.getFileName() + "-copied");
    const auto peer = folder.getSiblingFile (folder.getFileName() + "-cp");
    double oursMs = 0, peerMs = 0;
    int n = 0;

    for (auto _ : state)
    {
        ours.deleteRecursively();
        peer.deleteRecursively();
        ours.createDirectory();
        peer.createDirectory();

        AppClipboard clipboard;
        AppNotificationCenter notices;
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
        juce::StringArray errors;

        // Alternate who goes first, so neither profits from the other's warm cache alone.
        const auto runOurs = [&]
        {
            const auto start = nowMs();
            pasteFromClipboard (clipboard, notices, ours, [&errors] (const juce::String& m) { errors.add (m); });
            oursMs += nowMs() - start;
        };

        if (n % 2 == 0)
            runOurs();

        const auto cpMs = timeCpP (paths, peer);

        if (n % 2 != 0)
            runOurs();

        if (cpMs <= 0 || ! errors.isEmpty())
            state.SkipWithError ("a copy failed");

        peerMs += cpMs;
        ++n;
    }

    ours.deleteRecursively();
    peer.deleteRecursively();
    state.counters["paste_ms"] = oursMs / n;
    state.counters["cp_p_ms"] = peerMs / n;
    state.counters["x_cp_p"] = peerMs > 0 ? oursMs / peerMs : 0;   // goal: 1.2 at most
}
BENCHMARK (BM_FileListCopyPasteAgainstCp)->Arg (2000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (4);
} // namespace
