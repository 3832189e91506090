// Scanning a library of 10,000 folders against a plain recursive directory walk of the same tree.
#include "BenchLibraryTree.h"
#include "library/LibraryRepository.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>

namespace
{
// Counts this node plus every descendant. A root with 10 children and no grandchildren gives 11.
// The root is included so the total matches plainWalk, which also starts at 1.
int countNodes (const LibraryRepository::Node& node)
{
    int count = 1;
    for (auto* child : node.children)
        count += countNodes (*child);
    return count;
}

int plainWalk (const juce::File& root)
{
    // Starts at 1 for the root, because recursive_directory_iterator yields only entries below it.
    // Files are skipped, so they never change the total.
    int count = 1;
    namespace fs = std::filesystem;

    for (auto& entry : fs::recursive_directory_iterator (root.getFullPathName().toStdString()))
        if (entry.is_directory())
            ++count;

    return count;
}

void LibraryScanOfTenThousandFolders (benchmark::State& state)
{
    const auto& tree = BenchLibraryTree::fourLevelsOfTen();
    using Clock = std::chrono::steady_clock;
    double scanSeconds = 0, walkSeconds = 0;
    int folders = 0;

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        const auto walked = plainWalk (tree.root);
        const auto t1 = Clock::now();
        auto node = LibraryRepository::buildNode (tree.root);
        const auto t2 = Clock::now();

        folders = countNodes (*node);
        benchmark::DoNotOptimize (walked);

        // A mismatch means the scan and the walk did not cover the same tree, so their times are
        // not comparable.
        if (walked != folders)
            state.SkipWithError ("the scan and the walk found different folders");

        walkSeconds += std::chrono::duration<double> (t1 - t0).count();
        scanSeconds += std::chrono::duration<double> (t2 - t1).count();
        // Only the scan is reported as the iteration time. The walk appears only in the counters.
        state.SetIterationTime (std::chrono::duration<double> (t2 - t1).count());
    }

    // Averages over iterations and folders, in microseconds: 2 s over 4 iterations and 10,000
    // folders gives 2/4/10000 × 1e6 = 50 µs per folder.
    const auto perFolder = [&] (double seconds) { return seconds / (double) state.iterations() / folders * 1e6; };
    state.counters["folders"] = folders;
    state.counters["scan_us_per_folder"] = perFolder (scanSeconds);
    state.counters["walk_us_per_folder"] = perFolder (walkSeconds);
    state.counters["scan_to_walk"] = scanSeconds / walkSeconds;
}
} // namespace

BENCHMARK (LibraryScanOfTenThousandFolders)->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (2.0);
