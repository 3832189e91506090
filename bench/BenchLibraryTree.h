#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A folder tree in the temporary-files folder, removed again on destruction. Each level gives a
    name and a number of folders per parent: { { "Take", 10 }, { "Day", 10 }, { "Set", 10 }, { "Mic", 10 } }
    is 10 x 10 x 10 x 10 leaves below one root (11,110 folders); two empty files lie in each leaf. */
class BenchLibraryTree
{
public:
    struct Level
    {
        const char* name;
        int count;
    };

    explicit BenchLibraryTree (std::vector<Level> levelsToMake)
        : levels (std::move (levelsToMake))
    {
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("wavorium-bench-library-", {}, false);
        make (root, 0);
    }

    ~BenchLibraryTree() { root.deleteRecursively(); }

    /** The 11,110 folders of four levels of ten. */
    static const BenchLibraryTree& fourLevelsOfTen()
    {
        static const BenchLibraryTree tree ({ { "Take", 10 }, { "Day", 10 }, { "Set", 10 }, { "Mic", 10 } });
        return tree;
    }

    juce::File root;

private:
    void make (const juce::File& folder, size_t level)
    {
        if (level == levels.size())
        {
            folder.createDirectory();
            folder.getChildFile ("take_1.wav").create();
            folder.getChildFile ("take_2.wav").create();
            return;
        }

        for (int i = 0; i < levels[level].count; ++i)
            make (folder.getChildFile (juce::String (levels[level].name) + " " + juce::String (i)), level + 1);
    }

    std::vector<Level> levels;
};
