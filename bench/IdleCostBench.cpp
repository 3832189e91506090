// Idle cost: the real program, started with a library folder of 20 recordings listed, then with a
// recording open in the editor, then minimised, against an empty framework window (one window and
// a tooltip window, built with the same flags and framework library) measured at the same moments.
// Both run at once, each on an X server of its own (bare, or with openbox), so what else the
// machine does falls on both. Per state: the wake-ups per second (voluntary and involuntary
// context switches of all threads, from /proc) and the CPU share (the threads' run time from
// /proc), of each and as the program's ratio to the peer's. WAVORIUM_IDLE_SECONDS sets how long
// each state is measured (30 s by default, in three rounds); the program's busiest threads go to
// the standard error.

#include "IdleCostProcesses.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>

namespace
{
using namespace idle_cost;

enum class IdleState
{
    listed,
    editor,
    minimised
};

const char* nameOf (IdleState state)
{
    switch (state)
    {
        case IdleState::listed:    return "listed";
        case IdleState::editor:    return "editor";
        case IdleState::minimised: return "minimised";
    }

    return "";
}

double measuredSeconds()
{
    const auto text = juce::SystemStats::getEnvironmentVariable ("WAVORIUM_IDLE_SECONDS", "30");
    return juce::jmax (3.0, text.getDoubleValue());
}

/** Prints the program's threads that woke most during the measurement. */
void reportBusiestThreads (const char* label, const Usage& before, const Usage& after, double seconds)
{
    std::vector<std::pair<double, juce::String>> threads;

    for (auto& [tid, thread] : after.threads)
    {
        const auto it = before.threads.find (tid);
        const auto wakeups = thread.wakeups - (it != before.threads.end() ? it->second.wakeups : 0.0);
        const auto cpu = thread.cpuSeconds - (it != before.threads.end() ? it->second.cpuSeconds : 0.0);
        threads.push_back ({ wakeups / seconds, thread.name + " (" + juce::String (100.0 * cpu / seconds, 3) + " % CPU)" });
    }

    std::sort (threads.begin(), threads.end(), [] (auto& a, auto& b) { return a.first > b.first; });
    std::cerr << "  " << label << ":";

    for (size_t i = 0; i < threads.size() && i < 6; ++i)
        std::cerr << " " << threads[i].second << " " << juce::String (threads[i].first, 1) << "/s;";

    std::cerr << std::endl;
}

void BM_IdleCost (benchmark::State& state, XSetupKind setup, IdleState idleState)
{
    IdleSession session (setup);

    if (const auto problem = session.start(); problem.isNotEmpty())
    {
        state.SkipWithError (problem.toRawUTF8());
        return;
    }

    juce::String problem;

    if (idleState != IdleState::listed)
        problem = session.openFirstRecording();

    if (problem.isEmpty() && idleState == IdleState::minimised)
        problem = session.minimiseBoth();

    if (problem.isNotEmpty())
    {
        state.SkipWithError (problem.toRawUTF8());
        return;
    }

    session.settle();

    const auto total = measuredSeconds();
    constexpr int rounds = 3;
    double programWakeups = 0, peerWakeups = 0, programCpu = 0, peerCpu = 0, seconds = 0;

    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round)
        {
            const auto programBefore = readUsage (session.programPid());
            const auto peerBefore = readUsage (session.peerPid());
            const auto start = juce::Time::getMillisecondCounterHiRes();
            juce::Thread::sleep ((int) (total * 1000.0 / rounds));
            const auto programAfter = readUsage (session.programPid());
            const auto peerAfter = readUsage (session.peerPid());
            const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;

            if (! session.bothRunning())
            {
                state.SkipWithError ("the program or its peer ended during the measurement");
                return;
            }

            programWakeups += programAfter.totalWakeups() - programBefore.totalWakeups();
            peerWakeups += peerAfter.totalWakeups() - peerBefore.totalWakeups();
            programCpu += programAfter.totalCpuSeconds() - programBefore.totalCpuSeconds();
            peerCpu += peerAfter.totalCpuSeconds() - peerBefore.totalCpuSeconds();
            seconds += elapsed;

            std::cerr << "IdleCost " << nameOf (idleState) << " round " << round + 1 << ": program "
                      << juce::String ((programAfter.totalWakeups() - programBefore.totalWakeups()) / elapsed, 1) << "/s, peer "
                      << juce::String ((peerAfter.totalWakeups() - peerBefore.totalWakeups()) / elapsed, 1) << "/s" << std::endl;

            if (round == rounds - 1)
            {
                reportBusiestThreads ("program", programBefore, programAfter, elapsed);
                reportBusiestThreads ("peer", peerBefore, peerAfter, elapsed);
            }
        }

        state.SetIterationTime (seconds);
    }

    state.counters["wakeups_per_s"] = programWakeups / seconds;
    state.counters["peer_wakeups_per_s"] = peerWakeups / seconds;
    state.counters["wakeup_ratio"] = peerWakeups > 0 ? programWakeups / peerWakeups : 0.0;
    state.counters["cpu_percent"] = 100.0 * programCpu / seconds;
    state.counters["peer_cpu_percent"] = 100.0 * peerCpu / seconds;
    state.counters["cpu_ratio"] = peerCpu > 0 ? programCpu / peerCpu : 0.0;
}

void registerIdleCost (const char* name, XSetupKind setup, IdleState idleState)
{
    benchmark::RegisterBenchmark (name, [=] (benchmark::State& state) { BM_IdleCost (state, setup, idleState); })
        ->Iterations (1)
        ->UseManualTime()
        ->Unit (benchmark::kSecond);
}

const bool registered = []
{
    registerIdleCost ("IdleCost/BareX/Listed", XSetupKind::bare, IdleState::listed);
    registerIdleCost ("IdleCost/BareX/EditorOpen", XSetupKind::bare, IdleState::editor);
    registerIdleCost ("IdleCost/Openbox/Listed", XSetupKind::openbox, IdleState::listed);
    registerIdleCost ("IdleCost/Openbox/EditorOpen", XSetupKind::openbox, IdleState::editor);
    registerIdleCost ("IdleCost/Openbox/Minimised", XSetupKind::openbox, IdleState::minimised);
    return true;
}();
} // namespace
