#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

/** Lists the files of the file list's folder on a thread of its own, in the list's order, so that
    a folder of many thousand files (or a slow disk) never holds the message thread up. Only the
    newest request's files are handed over, on the message thread; a scan overtaken by a newer
    request or a cancel stops early and is thrown away. */
class FileListFolderScan : private juce::Thread,
                           private juce::AsyncUpdater
{
public:
    struct Request
    {
        juce::File folder;
        bool recurseSubfolders = false;
        bool showUnsupportedFiles = false;
        juce::StringArray extensions;   // the formats' extensions, as knownExtensions gives them
    };

    using ResultCb = std::function<void (std::vector<juce::File> files)>;

    /** The callback gets each delivered scan's files, on the message thread. */
    explicit FileListFolderScan (ResultCb onResult);
    ~FileListFolderScan() override;

    /** Starts listing the request's folder; whatever was scanned or waiting before is dropped. */
    void start (Request request);

    /** Drops the scan in progress or waiting, if any; nothing is delivered for it. */
    void cancel();

    /** True from start until its files are delivered or it is cancelled (message thread). */
    bool isBusy() const noexcept { return busy; }

    /** The regular files of the request's folder whose names do not begin with a dot (and of its
        subfolders when asked, each real folder entered once and no link back up the tree entered),
        those the formats read unless all are asked for, sorted by path in compareFileNamesNaturally's
        order. Looks at shouldStop before every entry and returns what it has when it says so. Any thread. */
    static std::vector<juce::File> listFiles (const Request& request, const std::function<bool()>& shouldStop);

    /** Every extension the formats read, as they list them (".wav", ...). */
    static juce::StringArray knownExtensions (const juce::AudioFormatManager& formats);

    /** True when one of the extensions is the file's, as AudioFormatManager::findFormatForFileExtension tells. */
    static bool hasExtensionAmong (const juce::File& file, const juce::StringArray& extensions);

private:
    void run() override;
    void handleAsyncUpdate() override;

    ResultCb onResult;
    bool busy = false;              // message thread
    juce::uint64 lastNumber = 0;    // message thread: the last request's number

    juce::CriticalSection lock;
    Request request;                  // under lock: the newest request
    juce::uint64 requested = 0;       // under lock: its number; 0 when nothing is wanted
    juce::uint64 scanned = 0;         // under lock: the number the files below belong to
    std::vector<juce::File> files;    // under lock: a finished scan waiting for delivery
    std::atomic<juce::uint64> current { 0 };   // what the running scan checks to stop early

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileListFolderScan)
};
