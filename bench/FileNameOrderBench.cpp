// Sorting the names of a 20,000-file folder in the file list's natural order: with sort keys made
// once per name against the plain comparison of the names.

#include "app/FileNameOrder.h"
#include "app/FileNameSortKey.h"

#include <benchmark/benchmark.h>
#include <algorithm>

namespace
{
std::vector<juce::String> folderNames (int numFiles)
{
    std::vector<juce::String> names;
    const int numSets = numFiles / 30;

    for (int s = 0; s < numSets; ++s)
        for (int ch = 1; ch <= 3; ++ch)
            names.push_back (juce::String::formatted ("/Set%05d_%d.wav", s, ch));

    for (int i = 0; (int) names.size() < numFiles; ++i)
        names.push_back (juce::String::formatted ("/Solo %05d.wav", i));

    // The order a directory listing gives: unrelated to the names.
    juce::Random random (17);

    for (size_t i = names.size(); i > 1; --i)
        std::swap (names[i - 1], names[(size_t) random.nextInt ((int) i)]);

    return names;
}

void BM_SortNamesByComparison (benchmark::State& state)
{
    const auto names = folderNames ((int) state.range (0));

    for (auto _ : state)
    {
        auto sorted = names;
        std::sort (sorted.begin(), sorted.end(), [] (const juce::String& a, const juce::String& b)
        {
            return compareFileNamesNaturally (a, b) < 0;
        });
        benchmark::DoNotOptimize (sorted.data());
    }
}
BENCHMARK (BM_SortNamesByComparison)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond);

void BM_SortNamesByKeys (benchmark::State& state)
{
    const auto names = folderNames ((int) state.range (0));

    for (auto _ : state)
    {
        const FileNameSortKey::AsciiClasses ascii;
        std::vector<FileNameSortKey> keys;
        keys.reserve (names.size());

        for (const auto& name : names)
            keys.emplace_back (name, ascii);

        std::sort (keys.begin(), keys.end(), [] (const FileNameSortKey& a, const FileNameSortKey& b)
        {
            return a.compare (b) < 0;
        });
        benchmark::DoNotOptimize (keys.data());
    }
}
BENCHMARK (BM_SortNamesByKeys)->Arg (2000)->Arg (20000)->Unit (benchmark::kMillisecond);
} // namespace
