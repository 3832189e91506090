/*
 * Starts the program and a peer process, each on its own private X server (optionally under
 * openbox), with a temporary home that holds 20 generated recordings and the settings, and
 * snapshots per-thread context switches and run time from /proc. IdleSession sets the order:
 * start() writes the files, starts the servers and window managers, spawns both processes and
 * finds their windows; openFirstRecording, minimiseBoth, the pid accessors and bothRunning then
 * work on what start() made, so they need start() to have got past spawning. A caller subtracts a
 * readUsage snapshot taken before a measurement from one taken after it.
 */
#pragma once

// The idle-cost benchmark's processes: the program and its peer on X servers of their own, and what
// /proc says of their threads.

#include "app/AppContext.h"
#include "program/PrivateVarTmp.h"
#include "support/PrivateXServer.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace idle_cost
{
/** One thread's counts so far. */
struct ThreadUsage
{
    juce::String name;
    // wakeups is the sum of the voluntary and involuntary context switches in status; cpuSeconds
    // is the first schedstat field in nanoseconds divided by 1e9.
    double wakeups = 0, cpuSeconds = 0;
};

/** A process's threads as /proc shows them: their context switches (voluntary and involuntary)
    and their run time (schedstat, in nanoseconds). */
struct Usage
{
    // Keyed by thread id (the task directory's name), so snapshots can be matched thread by
    // thread; a thread that exits between two snapshots appears only in the earlier one.
    std::map<int, ThreadUsage> threads;

    // Sums only the threads present in this snapshot, so a thread that exited takes its counts out
    // of a later total.
    double totalWakeups() const
    {
        double sum = 0;
        for (auto& t : threads)
            sum += t.second.wakeups;
        return sum;
    }

    double totalCpuSeconds() const
    {
        double sum = 0;
        for (auto& t : threads)
            sum += t.second.cpuSeconds;
        return sum;
    }
};

// For each /proc/<pid>/task/<tid> it reads comm for the name, status for the switch counts and
// schedstat for run time. If the pid is gone the listing is empty and every total is zero; a file
// that vanishes mid-read loads as an empty string and gives zero.
inline Usage readUsage (pid_t pid)
{
    Usage usage;
    const juce::File tasks ("/proc/" + juce::String (pid) + "/task");

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        ThreadUsage thread;
        thread.name = task.getChildFile ("comm").loadFileAsString().trim();

        juce::StringArray lines;
        lines.addLines (task.getChildFile ("status").loadFileAsString());

        // For example "voluntary_ctxt_switches: 120" and "nonvoluntary_ctxt_switches: 5" give
        // wakeups of 125.
        for (auto& line : lines)
            if (line.startsWith ("voluntary_ctxt_switches:") || line.startsWith ("nonvoluntary_ctxt_switches:"))
                thread.wakeups += line.fromFirstOccurrenceOf (":", false, false).trim().getDoubleValue();

        const auto schedstat = task.getChildFile ("schedstat").loadFileAsString();
        // schedstat holds three numbers and the first is time on a CPU, so "2500000000 ..." gives
        // 2.5 seconds.
        thread.cpuSeconds = schedstat.upToFirstOccurrenceOf (" ", false, false).getDoubleValue() / 1.0e9;
        usage.threads[task.getFileName().getIntValue()] = thread;
    }

    return usage;
}

/** A started process, killed and reaped at the end. */
class ChildProcessOnDisplay
{
public:
    // posix_spawn does not search PATH, so arguments[0] must be a path; the child gets exactly the
    // given environment and nothing inherited. Its stdout and stderr go to /dev/null so its output
    // cannot mix into the benchmark's. If spawning fails, pid stays -1, isRunning reports false
    // and the destructor does nothing.
    ChildProcessOnDisplay (const juce::StringArray& arguments, const juce::StringArray& environment)
    {
        std::vector<std::string> argStrings, envStrings;

        for (auto& a : arguments)
            argStrings.push_back (a.toStdString());

        for (auto& e : environment)
            envStrings.push_back (e.toStdString());

        // These pointers point into argStrings and envStrings, which must stay alive and unchanged
        // until posix_spawn returns; the null entries end each array as exec requires.
        std::vector<char*> argv, envp;

        for (auto& a : argStrings)
            argv.push_back (a.data());

        for (auto& e : envStrings)
            envp.push_back (e.data());

        argv.push_back (nullptr);
        envp.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

        if (posix_spawn (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;

        posix_spawn_file_actions_destroy (&actions);
    }

    // waitpid after SIGKILL reaps the child so no zombie is left.
    ~ChildProcessOnDisplay()
    {
        if (pid > 0)
        {
            kill (pid, SIGKILL);
            waitpid (pid, nullptr, 0);
        }
    }

    pid_t getPid() const noexcept { return pid; }

    // With WNOHANG, waitpid returns 0 while the child still runs; once it has exited, this call
    // reaps it and later calls fail, so the answer stays false.
    bool isRunning() const
    {
        return pid > 0 && waitpid (pid, nullptr, WNOHANG) == 0;
    }

private:
    pid_t pid = -1;

    JUCE_DECLARE_NON_COPYABLE (ChildProcessOnDisplay)
};

/** Runs a tool on a display and returns its output; empty when it failed. */
inline juce::String runOnDisplay (const std::string& display, const juce::StringArray& arguments, int timeoutMs = 30000)
{
    // Running through /usr/bin/env sets DISPLAY for the tool alone, while the rest of this
    // process's environment passes through.
    juce::StringArray command { "/usr/bin/env", "DISPLAY=" + juce::String (display) };
    command.addArray (arguments);
    juce::ChildProcess process;

    if (! process.start (command))
        return {};

    auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeoutMs) || process.getExitCode() != 0)
        return {};

    // A tool that succeeds silently, such as xdotool windowminimize, yields "ok", so callers can
    // take any non-empty result as success.
    return output.isEmpty() ? juce::String ("ok") : output;
}

enum class XSetupKind
{
    bare,
    openbox
};

/** The program with a library folder of 20 recordings listed, and the peer; each on its own X server. */
class IdleSession
{
public:
    explicit IdleSession (XSetupKind setupToUse) : setup (setupToUse) {}

    // Children are killed and reaped before the folder holding their home is deleted; the X
    // servers are members declared earlier, so they are destroyed after this body has run.
    ~IdleSession()
    {
        program.reset();
        peer.reset();
        programWindowManager.reset();
        peerWindowManager.reset();
        folder.deleteRecursively (false);

        if (lockFd >= 0)
            close (lockFd);
    }

    /** Empty when both run with their windows shown; else why not. */
    juce::String start()
    {
        // openbox is needed only for the openbox setup; the other three tools are needed for both
        // setups.
        for (const auto* tool : { "Xvfb", "xdotool", "xprop", "openbox" })
            if (! hasTool (tool) && (setup == XSetupKind::openbox || juce::String (tool) != "openbox"))
                return juce::String (tool) + " is needed (scripts/bench installs it)";

        // Can block until other holders of the lock let it go.
        takeProgramLock();

        if (! folder.createDirectory().wasOk() || ! writeRecordings() || ! writeSettings())
            return "the recordings and settings could not be written to " + folder.getFullPathName();

        // Each process gets a server of its own, so neither one's drawing or events reach the
        // other.
        programServer = std::make_unique<testing_support::PrivateXServer> (testing_support::PrivateXServer::ForAnotherProgram {});
        peerServer = std::make_unique<testing_support::PrivateXServer> (testing_support::PrivateXServer::ForAnotherProgram {});

        if (! programServer->isRunning() || ! peerServer->isRunning())
            return "the X servers did not start";

        if (setup == XSetupKind::openbox)
        {
            programWindowManager = startWindowManager (programServer->getDisplayName());
            peerWindowManager = startWindowManager (peerServer->getDisplayName());

            // Each wait polls up to 200 times at 100 ms intervals, about 20 s per display.
            if (! waitForWindowManager (programServer->getDisplayName()) || ! waitForWindowManager (peerServer->getDisplayName()))
                return "openbox did not start";
        }

        program = std::make_unique<ChildProcessOnDisplay> (juce::StringArray { WAVORIUM_PROGRAM_PATH },
                                                           environmentFor (programServer->getDisplayName()));
        peer = std::make_unique<ChildProcessOnDisplay> (juce::StringArray { WAVORIUM_IDLE_PEER_PATH },
                                                        environmentFor (peerServer->getDisplayName()));

        // The title is matched exactly (anchored at both ends), waiting up to 120 s for a visible
        // window.
        programWindow = findWindow (programServer->getDisplayName(), "OMBRIX Wavorium");
        peerWindow = findWindow (peerServer->getDisplayName(), "Wavorium idle peer");

        if (programWindow.isEmpty() || peerWindow.isEmpty())
            return "the program's or the peer's window did not show";

        // The folder is listed and its thumbnails drawn: the program is then idle.
        juce::Thread::sleep (8000);
        return bothRunning() ? juce::String() : "the program or its peer ended at start-up";
    }

    /** Clicks the first row ("click to load") until the program holds the recording open. */
    juce::String openFirstRecording()
    {
        // take00.wav is the name writeRecordings gives the first take.
        const auto first = recordingsFolder().getChildFile ("take00.wav");

        // Up to 5 clicks, each followed by up to 50 checks 200 ms apart, so about 50 s at most.
        // The click point assumes the 1280 x 960 window and pane sizes that writeSettings stores.
        for (int attempt = 0; attempt < 5 && ! programHasOpen (first); ++attempt)
        {
            runOnDisplay (programServer->getDisplayName(), { "xdotool", "mousemove", "--window", programWindow, "600", "482", "click", "1" });

            for (int i = 0; i < 50 && ! programHasOpen (first); ++i)
                juce::Thread::sleep (200);
        }

        return programHasOpen (first) ? juce::String() : "the editor did not open the first recording";
    }

    /** Minimises both windows (the window manager's iconic state). */
    juce::String minimiseBoth()
    {
        // The && runs the peer's minimise only if the program's succeeded.
        const bool done = runOnDisplay (programServer->getDisplayName(), { "xdotool", "windowminimize", "--sync", programWindow }).isNotEmpty()
                       && runOnDisplay (peerServer->getDisplayName(), { "xdotool", "windowminimize", "--sync", peerWindow }).isNotEmpty();
        return done ? juce::String() : "the windows could not be minimised";
    }

    /** What the last change started (a waveform being read, a window unmapped) has finished. */
    void settle() const { juce::Thread::sleep (5000); }

    pid_t programPid() const { return program->getPid(); }
    pid_t peerPid() const { return peer->getPid(); }
    bool bothRunning() const { return program->isRunning() && peer->isRunning(); }

private:
    /** Without a /var/tmp of its own, the program's single-instance lock is the machine's: the
        program tests' lock makes them take turns with this benchmark. */
    void takeProgramLock()
    {
        if (program_test::hasPrivateVarTmp())
            return;

        // O_NOFOLLOW makes open fail if the path is a symlink; lockFd then stays -1 and no lock is
        // taken.
        lockFd = open ("/tmp/wavorium-program.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);

        // A flock interrupted by a signal is retried; any other error leaves the session without
        // the lock.
        if (lockFd >= 0)
            while (flock (lockFd, LOCK_EX) != 0 && errno == EINTR) {}
    }

    static bool hasTool (const char* name)
    {
        // Only absolute PATH entries count; "/usr/bin:/bin" is used when PATH is unset.
        for (const auto& dir : juce::StringArray::fromTokens (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"), ":", {}))
            if (juce::File::isAbsolutePath (dir) && juce::File (dir).getChildFile (name).existsAsFile())
                return true;

        return false;
    }

    juce::File recordingsFolder() const { return folder.getChildFile ("library").getChildFile ("recordings"); }

    bool writeRecordings() const
    {
        const auto recordings = recordingsFolder();

        if (! recordings.createDirectory().wasOk())
            return false;

        // 5 s at 48 kHz is 240,000 frames per channel.
        constexpr int numFrames = 48000 * 5;
        juce::AudioBuffer<float> data (2, numFrames);

        for (int take = 0; take < 20; ++take)
        {
            // Seeding with the take number gives each take different noise, the same on every run,
            // with samples in [-0.25, 0.25).
            juce::Random random (take);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < numFrames; ++i)
                    data.setSample (c, i, (random.nextFloat() - 0.5f) * 0.5f);

            juce::WavAudioFormat wav;
            const auto file = recordings.getChildFile ("take" + juce::String (take).paddedLeft ('0', 2) + ".wav");
            auto stream = std::make_unique<juce::FileOutputStream> (file);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 24, {}, 0));

            if (writer == nullptr)
                return false;

            // Once createWriterFor succeeds the writer owns the stream, so it is released here to
            // avoid a double delete; destroying the writer at the end of each pass finishes the
            // file.
            stream.release();

            if (! writer->writeFromAudioSampleBuffer (data, 0, numFrames))
                return false;
        }

        return true;
    }

    /** The library's one root, open in the tree with its folder of recordings chosen; "click to load". */
    bool writeSettings() const
    {
        const auto root = recordingsFolder().getParentDirectory();
        // This path lies under the folder that environmentFor passes to the program as
        // XDG_CONFIG_HOME.
        const auto settingsFile = folder.getChildFile ("config/VORN/OMBRIX Wavorium/settings.xml");

        if (! settingsFile.getParentDirectory().createDirectory().wasOk())
            return false;

        juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());
        // Tree ids are full paths with '/' turned into '\', e.g. /tmp/a/library becomes
        // \tmp\a\library; the SELECTED id joins "/root/", the root's id and the recordings' id
        // with '/'.
        const auto treeIdOf = [] (const juce::File& f) { return f.getFullPathName().replaceCharacter ('/', '\\'); };
        const auto treeId = treeIdOf (root);

        juce::XmlElement library ("FolderTreeList");
        library.createNewChildElement ("Path")->addTextElement (root.getFullPathName());
        settings.setValue ("Library", &library);

        juce::XmlElement tree ("OPEN");
        tree.setAttribute ("id", "root");
        tree.setAttribute ("scrollPos", 0);
        tree.createNewChildElement ("OPEN")->setAttribute ("id", treeId);
        tree.createNewChildElement ("SELECTED")->setAttribute ("id", "/root/" + treeId + "/" + treeIdOf (recordingsFolder()));
        settings.setValue ("FolderTreePaneState", &tree);

        settings.setValue ("PlayerSelectMode", 1);
        settings.setValue ("MainWindowState", "0 0 1280 960");
        settings.setValue ("FolderTreePaneDepth", 200);
        settings.setValue ("AudioPlayerDrawerDepth", 300);
        // False when the settings file could not be written.
        return settings.saveIfNeeded();
    }

    juce::StringArray environmentFor (const std::string& display) const
    {
        const auto home = folder.getFullPathName();
        // HOME and the XDG folders all point into the temporary folder, so the child reads the
        // settings written above and writes nothing into the real home; the fixed PATH keeps the
        // result independent of the caller's.
        return { "DISPLAY=" + juce::String (display), "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/config",
                 "XDG_CACHE_HOME=" + home + "/cache", "XDG_DATA_HOME=" + home + "/data", "PATH=/usr/bin:/bin",
                 "LANG=C.UTF-8" };
    }

    std::unique_ptr<ChildProcessOnDisplay> startWindowManager (const std::string& display) const
    {
        return std::make_unique<ChildProcessOnDisplay> (juce::StringArray { "/usr/bin/openbox", "--sm-disable" },
                                                        environmentFor (display));
    }

    static bool waitForWindowManager (const std::string& display)
    {
        for (int i = 0; i < 200; ++i)
        {
            // The root window gets _NET_SUPPORTING_WM_CHECK once a window manager that sets it is
            // running, and xprop then prints "window id".
            if (runOnDisplay (display, { "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"))
                return true;

            juce::Thread::sleep (100);
        }

        return false;
    }

    static juce::String findWindow (const std::string& display, const juce::String& title)
    {
        const auto found = runOnDisplay (display, { "xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$" }, 120000);
        // The first line of output is the first matching window's id; the result is empty if the
        // search failed or timed out.
        return juce::StringArray::fromLines (found.trim())[0].trim();
    }

    bool programHasOpen (const juce::File& file) const
    {
        // Each entry in /proc/<pid>/fd is a symlink to an open file, so a matching target means
        // the program currently holds the recording open.
        const juce::File fds ("/proc/" + juce::String (programPid()) + "/fd");

        for (const auto& fd : fds.findChildFiles (juce::File::findFiles, false))
            if (fd.getLinkedTarget() == file)
                return true;

        return false;
    }

    const XSetupKind setup;
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("wavorium-idle-bench-", {}, false);
    // Stays -1 until takeProgramLock opens the file; closing it in the destructor releases the
    // flock.
    int lockFd = -1;
    std::unique_ptr<testing_support::PrivateXServer> programServer, peerServer;
    std::unique_ptr<ChildProcessOnDisplay> programWindowManager, peerWindowManager, program, peer;
    // Window ids as text for xdotool; empty until start() finds them.
    juce::String programWindow, peerWindow;

};
} // namespace idle_cost
