#pragma once

// The file list benchmarks' folders of many small WAV files and their services.

#include "app/AppContext.h"
#include "library/FileListModelImpl.h"

#include <map>
#include <memory>

namespace filelist_bench
{
inline double nowMs() { return juce::Time::getMillisecondCounterHiRes(); }

inline juce::MemoryBlock makeWavBytes (int channels, int frames)
{
    const int blockAlign = channels * 2;
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    out.writeInt (36 + frames * blockAlign);
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (48000);
    out.writeInt (48000 * blockAlign);
    out.writeShort ((short) blockAlign);
    out.writeShort (16);
    out.write ("data", 4);
    out.writeInt (frames * blockAlign);
    juce::MemoryBlock samples ((size_t) (frames * blockAlign), true);
    out << samples;
    return out.getMemoryBlock();
}

/** A folder of N files, a tenth of them in three-file mono sets; made once per size. */
inline const juce::File& folderOf (int numFiles)
{
    static std::map<int, juce::File> folders;
    static const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                       .getChildFile ("wavorium-bench-filelist-" + juce::String (juce::Time::currentTimeMillis()));

    auto& folder = folders[numFiles];

    if (folder == juce::File())
    {
        folder = root.getChildFile (juce::String (numFiles));
        folder.createDirectory();
        const auto mono = makeWavBytes (1, 4800);
        const auto stereo = makeWavBytes (2, 4800);
        const int numSets = numFiles / 30;
        int made = 0;

        for (int s = 0; s < numSets; ++s)
            for (int ch = 1; ch <= 3; ++ch, ++made)
                folder.getChildFile (juce::String::formatted ("Set%05d_%d.wav", s, ch)).replaceWithData (mono.getData(), mono.getSize());

        for (int i = 0; made < numFiles; ++i, ++made)
            folder.getChildFile (juce::String::formatted ("Solo %05d.wav", i)).replaceWithData (stereo.getData(), stereo.getSize());

        struct Cleanup
        {
            ~Cleanup() { root.deleteRecursively(); }
        };
        static Cleanup cleanup;
    }

    return folder;
}

/** Services with a settings file of their own and the program's formats. */
struct Services
{
    Services()
    {
        context = std::make_unique<AppContext> (settingsFolder.getChildFile ("settings.xml"), AppContext::makeSettingsOptions(), 16);
        AppContext::registerAudioFormats (context->formatManager);
    }

    ~Services()
    {
        context.reset();
        settingsFolder.deleteRecursively();
    }

    juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("wavorium-bench-settings-" + juce::Uuid().toString());
    std::unique_ptr<AppContext> context;
};

struct ListingTimes
{
    double setFolderMs = 0, firstRowMs = 0, allReadMs = 0, regroupedMs = 0, longestStallMs = 0;
};

/** Runs the message loop in 1 ms turns until the folder's files are in the model (listed, not yet
    read); returns the longest turn. */
inline double waitUntilListed (FileListModelImpl& model, int numFiles)
{
    double longest = 0;
    const auto start = nowMs();

    while (model.getNumFiles() < numFiles && nowMs() - start < 60000)
    {
        const auto turn = nowMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        longest = juce::jmax (longest, nowMs() - turn - 1.0);
    }

    return longest;
}

/** Lists the folder while running the message loop in 1 ms turns; a turn that overruns is a stall. */
inline ListingTimes listFolder (FileListModelImpl& model, const juce::File& folder, int numFiles)
{
    ListingTimes t;
    const auto start = nowMs();
    model.setFolder (folder);
    t.setFolderMs = nowMs() - start;
    t.longestStallMs = t.setFolderMs;

    while (! model.isIdle())
    {
        const auto turn = nowMs();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        const auto after = nowMs();
        t.longestStallMs = juce::jmax (t.longestStallMs, after - turn - 1.0);

        if (t.firstRowMs == 0 && model.getNumItems() > 0)
            t.firstRowMs = after - start;

        // Until the regroup, every read file stands as a row of its own.
        if (t.allReadMs == 0 && model.getNumItems() == numFiles)
            t.allReadMs = after - start;

        if (after - start > 120000)
            break;
    }

    t.regroupedMs = nowMs() - start;
    return t;
}
} // namespace filelist_bench
