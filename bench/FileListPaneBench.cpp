// File list pane: message-thread turns of a 20,000-file folder with the pane attached, painting
// one screen far down a long list against a short one, and waveform thumbnails of long files
// against a plain block read of the same file.

#include "FileListBenchFolders.h"
#include "library/FileListPaneImpl.h"
#include "library/ThumbnailComponent.h"
#include "support/WindowTestSupport.h"   // makes windows possible without a window manager

#include <benchmark/benchmark.h>
#include <fstream>
#include <time.h>

namespace
{
using namespace filelist_bench;

/** The longest message-thread turn seen: actions timed whole, the loop run in 1 ms turns. */
struct TurnMeter
{
    void run (const std::function<void()>& action)
    {
        const auto start = nowMs();
        const auto cpuStart = threadCpuMs();
        action();
        maxMs = juce::jmax (maxMs, nowMs() - start);
        maxCpuMs = juce::jmax (maxCpuMs, threadCpuMs() - cpuStart);
    }

    /** This thread's CPU time: unlike the wall time, it leaves out waiting for a CPU on a busy machine. */
    static double threadCpuMs()
    {
        timespec t {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
        return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
    }

    void pumpUntil (const std::function<bool()>& done, double timeoutMs = 60000)
    {
        const auto end = nowMs() + timeoutMs;

        while (! done() && nowMs() < end)
            pump (1);
    }

    void pump (int ms)
    {
        const auto end = nowMs() + ms;

        do
        {
            const auto turn = nowMs();
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            maxMs = juce::jmax (maxMs, nowMs() - turn - 1.0);
        } while (nowMs() < end);
    }

    double maxMs = 0, maxCpuMs = 0;
};

bool hasDisplay()
{
    return testing_support::detail::windowManagerAtomsCreated && testing_support::hasDisplay();
}

/** Services with the pane on a model, 1200 x 800, on screen when there is a display. */
struct PaneRig
{
    PaneRig() : model (services.context.get())
    {
        juce::Desktop::getInstance().setDefaultLookAndFeel (&services.context->lookAndFeel);
        pane = std::make_unique<FileListPaneImpl> (services.context.get(), &model);
        pane->setBounds (0, 0, 1200, 800);

        if (hasDisplay())
        {
            pane->addToDesktop (0);
            pane->setVisible (true);
        }
    }

    ~PaneRig()
    {
        pane.reset();
        juce::Desktop::getInstance().setDefaultLookAndFeel (nullptr);
    }

    void scrollTo (int row)
    {
        auto& table = pane->getTable();
        table.getViewport()->setViewPosition (0, row * table.getRowHeight());
    }

    Services services;
    FileListModelImpl model;
    std::unique_ptr<FileListPaneImpl> pane;
};

void BM_FileListPaneTurns (benchmark::State& state)
{
    const auto numFiles = (int) state.range (0);
    const auto& folder = folderOf (numFiles);
    PaneRig rig;
    auto& table = rig.pane->getTable();
    TurnMeter settle, choosing, listing, scrolling, sorting, filtering;
    settle.pump (300);   // the window's first paint loads its fonts

    for (auto _ : state)
    {
        rig.model.setFilterText ({});
        choosing.run ([&] { rig.model.setFolder (folder); });
        listing.pumpUntil ([&] { return rig.model.isIdle(); });
        listing.pump (50);

        for (int step = 0; step < 100; ++step)
        {
            scrolling.run ([&] { rig.scrollTo (step * 150); });
            scrolling.pump (2);
        }

        for (auto column : { 10, 3, 1 })
        {
            sorting.run ([&] { table.getHeader().setSortColumnId (column, column != 1); });
            sorting.pumpUntil ([&] { return rig.model.getSortOrder().columnId == column; });
            sorting.pump (20);
        }

        auto& filterBar = rig.pane->getFilterBar();
        filterBar.getSearchEditor().setText ("solo 1", juce::dontSendNotification);
        filtering.run ([&] { filterBar.applyFilter(); });
        filtering.pump (50);
    }

    state.counters["setFolder_ms"] = choosing.maxMs;
    state.counters["setFolder_cpu_ms"] = choosing.maxCpuMs;
    state.counters["listing_max_turn_ms"] = listing.maxMs;   // after setFolder: hand-backs, regroup, painting
    state.counters["scroll_max_turn_ms"] = scrolling.maxMs;
    state.counters["sort_max_turn_ms"] = sorting.maxMs;
    state.counters["filter_max_turn_ms"] = filtering.maxMs;
    state.counters["on_screen"] = hasDisplay() ? 1 : 0;
}
BENCHMARK (BM_FileListPaneTurns)->Arg (20000)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

/** Milliseconds to paint the whole pane once with the table scrolled to the row. */
double paintScreenMs (PaneRig& rig, int row)
{
    rig.scrollTo (row);
    TurnMeter settle;
    settle.pump (30);

    juce::Image image (juce::Image::ARGB, 1200, 800, true);
    double fastest = 1.0e9;

    // The fastest of several rounds: the machine's other work only ever adds.
    for (int i = 0; i < 20; ++i)
    {
        const auto start = nowMs();
        juce::Graphics g (image);
        rig.pane->paintEntireComponent (g, true);
        fastest = juce::jmin (fastest, nowMs() - start);
    }

    return fastest;
}

void cutEverything (PaneRig& rig)
{
    juce::StringArray paths;

    for (int i = 0; i < rig.model.getNumItems(); ++i)
        paths.add (rig.model.getItem (i)->first().path.getFullPathName());

    auto& clipboard = rig.services.context->clipboard;
    clipboard.clear();
    clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));
    clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    clipboard.sendChangeMessage();
    TurnMeter settle;
    settle.pump (30);
}

void BM_FileListPanePaintScreen (benchmark::State& state)
{
    PaneRig big, small;
    listFolder (big.model, folderOf (20000), 20000);
    listFolder (small.model, folderOf (200), 200);

    double top = 0, far = 0, shortList = 0, farCut = 0, shortCut = 0;

    for (auto _ : state)
    {
        top = paintScreenMs (big, 0);
        far = paintScreenMs (big, 19000);
        shortList = paintScreenMs (small, 0);
    }

    cutEverything (big);
    cutEverything (small);
    farCut = paintScreenMs (big, 19000);
    shortCut = paintScreenMs (small, 0);

    state.counters["row0_ms"] = top;
    state.counters["row19000_ms"] = far;
    state.counters["files200_ms"] = shortList;
    state.counters["far_vs_short"] = far / shortList;        // goal: <= 1.2
    state.counters["cut_far_vs_short"] = farCut / shortCut;   // goal: <= 1.2
}
BENCHMARK (BM_FileListPanePaintScreen)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (3);

//==============================================================================
/** Bytes this process has read through system calls so far. */
juce::int64 bytesReadByProcess()
{
    std::ifstream io ("/proc/self/io");
    std::string key;
    juce::int64 value = 0;

    while (io >> key >> value)
        if (key == "rchar:")
            return value;

    return 0;
}

/** This process's CPU time and the time its threads waited for a CPU while runnable, in ms. */
struct SchedulerTimes
{
    double cpuMs = 0, runQueueMs = 0;

    static SchedulerTimes now()
    {
        SchedulerTimes t;

        for (const auto& task : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        {
            std::ifstream stat (task.getFile().getChildFile ("schedstat").getFullPathName().toStdString());
            double onCpuNs = 0, waitingNs = 0;

            if (stat >> onCpuNs >> waitingNs)
            {
                t.cpuMs += onCpuNs / 1.0e6;
                t.runQueueMs += waitingNs / 1.0e6;
            }
        }

        return t;
    }

    SchedulerTimes operator- (const SchedulerTimes& o) const { return { cpuMs - o.cpuMs, runQueueMs - o.runQueueMs }; }
};

/** An 8-channel 24-bit 48 kHz WAV file of the given minutes, its samples left as a hole (zeros). */
juce::File longWav (int minutes)
{
    static const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                         .getChildFile ("wavorium-bench-thumbnails-" + juce::String (juce::Time::currentTimeMillis()));
    auto file = folder.getChildFile (juce::String (minutes) + "min.wav");

    if (! file.existsAsFile())
    {
        folder.createDirectory();
        const juce::int64 frames = 48000LL * 60 * minutes;
        const juce::int64 dataBytes = frames * 8 * 3;
        juce::FileOutputStream out (file);
        out.write ("RIFF", 4);
        out.writeInt ((int) (36 + dataBytes));
        out.write ("WAVEfmt ", 8);
        out.writeInt (16);
        out.writeShort (1);
        out.writeShort (8);
        out.writeInt (48000);
        out.writeInt (48000 * 24);
        out.writeShort (24);
        out.writeShort (24);
        out.write ("data", 4);
        out.writeInt ((int) dataBytes);
        out.flush();
        out.setPosition (44 + dataBytes - 1);
        out.writeByte (0);

        struct Cleanup
        {
            ~Cleanup() { folder.deleteRecursively(); }
        };
        static Cleanup cleanup;
    }

    return file;
}

/** Milliseconds to read the whole file in 64k-frame blocks through the program's reader. */
double plainBlockReadMs (juce::AudioFormatManager& formats, const juce::File& file)
{
    const auto start = nowMs();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, 65536);

    for (juce::int64 pos = 0; pos < reader->lengthInSamples; pos += 65536)
        reader->read (&buffer, 0, (int) juce::jmin ((juce::int64) 65536, reader->lengthInSamples - pos), pos, true, true);

    return nowMs() - start;
}

struct ThumbnailCosts
{
    double makeMs = 0, plainMs = 0, hitMs = 0, paintMs = 0, entryBytes = 0, deleteMaxMs = 0;
    double bytesRead = 0, bytesReadOnHit = 0, fileBytes = 0;
    SchedulerTimes makeTimes, plainTimes;
};

ThumbnailCosts measureThumbnail (Services& services, const juce::File& file)
{
    auto* context = services.context.get();
    ThumbnailCosts c;
    c.fileBytes = (double) file.getSize();
    const ThumbnailComponent::Source source { file.getFullPathName(), file.getLastModificationTime().toMilliseconds(),
                                              48000LL * 60 * (file.getSize() / (48000LL * 60 * 24)) };
    const juce::Array<ThumbnailComponent::Source> sources { source };

    plainBlockReadMs (context->formatManager, file);   // the first read fills the page cache
    const auto beforePlain = SchedulerTimes::now();
    c.plainMs = plainBlockReadMs (context->formatManager, file);
    c.plainTimes = SchedulerTimes::now() - beforePlain;

    // Deleting cells while they read: each waits at most for one short slice.
    for (int i = 0; i < 5; ++i)
    {
        context->thumbnailCache.clear();
        auto cell = std::make_unique<ThumbnailComponent> (context);
        cell->setFiles (sources);
        juce::Thread::sleep (20);
        const auto start = nowMs();
        cell.reset();
        c.deleteMaxMs = juce::jmax (c.deleteMaxMs, nowMs() - start);
    }

    context->thumbnailCache.clear();
    {
        ThumbnailComponent cell (context);
        cell.setBounds (0, 0, 160, 30);
        const auto readBefore = bytesReadByProcess();
        const auto timesBefore = SchedulerTimes::now();
        const auto start = nowMs();
        cell.setFiles (sources);

        while (cell.getWaveformDraw().isLoading())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

        c.makeMs = nowMs() - start;
        c.makeTimes = SchedulerTimes::now() - timesBefore;
        c.bytesRead = (double) (bytesReadByProcess() - readBefore);

        juce::MemoryOutputStream entry;
        cell.getWaveformDraw().getThumbnail (0)->saveTo (entry);
        c.entryBytes = (double) entry.getDataSize();
    }

    // The fastest of many rounds: the machine's other work only ever adds.
    constexpr int rounds = 50;
    c.hitMs = c.paintMs = 1.0e9;
    const auto readBefore = bytesReadByProcess();

    for (int i = 0; i < rounds; ++i)
    {
        ThumbnailComponent cell (context);
        cell.setBounds (0, 0, 160, 30);

        auto start = nowMs();
        cell.setFiles (sources);
        c.hitMs = juce::jmin (c.hitMs, nowMs() - start);

        juce::Image image (juce::Image::ARGB, 160, 30, true);
        juce::Graphics g (image);
        start = nowMs();
        cell.paintEntireComponent (g, true);
        c.paintMs = juce::jmin (c.paintMs, nowMs() - start);
    }

    const auto readAfter = bytesReadByProcess();
    const auto ownRead = bytesReadByProcess() - readAfter;   // reading /proc/self/io counts too
    c.bytesReadOnHit = (double) (readAfter - readBefore - ownRead);
    return c;
}

void BM_ThumbnailsOfLongFiles (benchmark::State& state)
{
    Services services;
    const auto shortFile = longWav (1);
    const auto longFile = longWav ((int) state.range (0));
    ThumbnailCosts a, b;

    for (auto _ : state)
    {
        a = measureThumbnail (services, shortFile);
        b = measureThumbnail (services, longFile);
    }

    state.counters["long_made_ms"] = b.makeMs;
    state.counters["long_plain_read_ms"] = b.plainMs;
    state.counters["long_made_vs_plain"] = b.makeMs / b.plainMs;            // goal: <= 2
    // Wall time splits into CPU time (all threads), time runnable but waiting for a CPU (machine
    // load), and the rest: sleeping, e.g. the framework thread's pause between rounds of slices.
    state.counters["long_made_cpu_ms"] = b.makeTimes.cpuMs;
    state.counters["long_made_runqueue_ms"] = b.makeTimes.runQueueMs;
    state.counters["long_plain_cpu_ms"] = b.plainTimes.cpuMs;
    state.counters["long_plain_runqueue_ms"] = b.plainTimes.runQueueMs;
    state.counters["long_read_vs_file"] = b.bytesRead / b.fileBytes;        // goal: <= 1.01
    state.counters["short_read_vs_file"] = a.bytesRead / a.fileBytes;
    state.counters["bytes_read_on_hits"] = a.bytesReadOnHit + b.bytesReadOnHit;   // goal: 0
    state.counters["entry_kb_long"] = b.entryBytes / 1024.0;
    state.counters["entry_long_vs_short"] = b.entryBytes / a.entryBytes;    // goal: <= 1.5
    state.counters["hit_ms_long"] = b.hitMs;
    state.counters["hit_long_vs_short"] = b.hitMs / a.hitMs;                // goal: <= 1.5
    state.counters["paint_ms_long"] = b.paintMs;
    state.counters["paint_long_vs_short"] = b.paintMs / a.paintMs;          // goal: <= 1.5
    state.counters["delete_mid_read_max_ms"] = b.deleteMaxMs;               // goal: well under 50
}
BENCHMARK (BM_ThumbnailsOfLongFiles)->Arg (30)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);
} // namespace
