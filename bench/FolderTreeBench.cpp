// The folder tree pane: rebuilding its items from the library and the layout pass that follows, for
// 11,110 folders in four levels and for one root with 10,000 subfolders, all closed and all open,
// next to the library's scan of the same tree in the same run. Also the longest message-thread
// tasks: restoring the saved openness and painting the visible rows.

#include "BenchLibraryTree.h"
#include "app/AppContext.h"
#include "library/FolderTreePaneImpl.h"
#include "library/LibraryRepositoryImpl.h"

#include <benchmark/benchmark.h>

namespace
{
double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

/** Runs every message queued so far (the tree's layout among them); returns the milliseconds taken. */
double runQueuedMessages()
{
    const auto start = nowMs();
    bool reached = false;
    juce::MessageManager::callAsync ([&reached] { reached = true; });

    while (! reached)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);

    return nowMs() - start;
}

void openAll (juce::TreeViewItem& item)
{
    item.setOpen (true);

    for (int i = 0; i < item.getNumSubItems(); ++i)
        openAll (*item.getSubItem (i));
}

/** Services on a settings file of their own, the library with the one root, and the pane on them. */
struct TreeRig
{
    explicit TreeRig (const juce::File& root)
    {
        context = std::make_unique<AppContext> (settingsFolder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions(), 16);
        juce::Desktop::getInstance().setDefaultLookAndFeel (&context->lookAndFeel);
        library = std::make_unique<LibraryRepositoryImpl> (context.get());
        library->addFolder (root, nullptr);
        pane = std::make_unique<FolderTreePaneImpl> (context.get(), library.get(), false);
        pane->setBounds (0, 0, 300, 900);
        runQueuedMessages();
    }

    ~TreeRig()
    {
        pane.reset();
        library.reset();
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
        context.reset();
        settingsFolder.deleteRecursively();
    }

    juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("wavorium-bench-tree-settings-", {}, false);
    std::unique_ptr<AppContext> context;
    std::unique_ptr<LibraryRepositoryImpl> library;
    std::unique_ptr<FolderTreePaneImpl> pane;
};

const BenchLibraryTree& wideTree()
{
    static const BenchLibraryTree tree ({ { "Folder", 10000 } });
    return tree;
}

/** Arguments: the tree (0: four levels of ten, 1: one root with 10,000 subfolders), open (0 or 1). */
void FolderTreeRebuild (benchmark::State& state)
{
    const auto& tree = state.range (0) == 0 ? BenchLibraryTree::fourLevelsOfTen() : wideTree();
    const bool open = state.range (1) != 0;
    TreeRig rig (tree.root);
    auto& view = rig.pane->getTreeView();

    if (open)
        openAll (view.getHiddenRoot());

    runQueuedMessages();
    double scanMs = 0, rebuildMs = 0, layoutMs = 0, paintMs = 0, longestTaskMs = 0;

    for (auto _ : state)
    {
        const auto t0 = nowMs();
        auto node = LibraryRepository::buildNode (tree.root);
        const auto t1 = nowMs();
        rig.pane->rebuildTree();
        const auto t2 = nowMs();
        const auto layout = runQueuedMessages();
        const auto t3 = nowMs();
        auto image = rig.pane->createComponentSnapshot (rig.pane->getLocalBounds());
        const auto t4 = nowMs();
        benchmark::DoNotOptimize (image);

        scanMs += t1 - t0;
        rebuildMs += t2 - t1;
        layoutMs += layout;
        paintMs += t4 - t3;
        longestTaskMs = juce::jmax (longestTaskMs, t2 - t1, layout, t4 - t3);
        state.SetIterationTime ((t3 - t1) / 1000.0);
    }

    // Restoring the saved state, as a start-up does, with its layout pass.
    const auto saved = view.getOpennessState (true);
    const auto r0 = nowMs();
    view.restoreOpennessState (*saved, true);
    const auto restoreMs = (nowMs() - r0) + runQueuedMessages();

    const auto n = (double) state.iterations();
    state.counters["scan_ms"] = scanMs / n;
    state.counters["rebuild_ms"] = rebuildMs / n;
    state.counters["layout_ms"] = layoutMs / n;
    state.counters["paint_ms"] = paintMs / n;
    state.counters["restore_ms"] = restoreMs;
    state.counters["longest_task_ms"] = juce::jmax (longestTaskMs, restoreMs);
    state.counters["tree_to_scan"] = (rebuildMs + layoutMs) / scanMs;
    state.counters["rows"] = view.getNumRowsInTree();
}
} // namespace

BENCHMARK (FolderTreeRebuild)
    ->ArgNames ({ "wide", "open" })
    ->Args ({ 0, 0 })->Args ({ 0, 1 })->Args ({ 1, 0 })->Args ({ 1, 1 })
    ->UseManualTime()->Unit (benchmark::kMillisecond)->MinTime (1.0);
