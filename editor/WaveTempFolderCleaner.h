#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

/** Removes what an earlier run of the program left in its temporary folder when it was killed (a
    crash, an out-of-memory kill, a power cut): the temporary copies, and the folder of copies once
    it is empty.

    Made once the program holds its single-instance lock. It takes stock at once, so that copies
    this run makes later are never among what it removes, and removes on a thread of its own. It
    touches only files named as the program names its copies, in the user's own private folder
    (never through a link), and nothing while another running program of the user holds that folder:
    it keeps the folder locked for as long as it exists. Whatever cannot be removed stays, silently. */
class WaveTempFolderCleaner : private juce::Thread
{
public:
    WaveTempFolderCleaner();
    ~WaveTempFolderCleaner() override;

    /** True once the thread has ended (or had nothing to do). */
    bool isDone() const { return ! isThreadRunning(); }

private:
    void run() override;
    void takeStock();

    int userFolder = -1;   // the per-user folder, locked while this object lives
    int ownFolder = -1;    // the folder of copies in it
    std::vector<std::string> leftovers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveTempFolderCleaner)
};
