/*
 * Tests folderChild and siblingFile, which join a folder and one name taken as literal text, and
 * isPlainFileName, which decides which names may be joined. Each rejected name in the table ("",
 * ".", "..", or any name with a slash) gives the default juce::File, whose full path is empty. A
 * leading '~', '-', space or dot stays exactly as written, and so does a backslash.
 */
#include "app/FolderChild.h"

#include <gtest/gtest.h>

TEST (FolderChild, JoinsOneNameLiterallyAndRefusesTheRest)
{
    const juce::File folder ("/data/Rec");

    struct Case { const char* name; const char* path; };
    const Case cases[] = {
        { "take.wav",    "/data/Rec/take.wav" },
        { "~take.wav",   "/data/Rec/~take.wav" },
        { "~",           "/data/Rec/~" },
        { "~root",       "/data/Rec/~root" },
        { "a~b.wav",     "/data/Rec/a~b.wav" },
        { "-x.wav",      "/data/Rec/-x.wav" },
        { " lead.wav",   "/data/Rec/ lead.wav" },
        { "...",         "/data/Rec/..." },
        { ".hidden",     "/data/Rec/.hidden" },
        { "..x",         "/data/Rec/..x" },
        { "back\\slash", "/data/Rec/back\\slash" },
        { "",            "" },
        { ".",           "" },
        { "..",          "" },
        { "~/x",         "" },
        { "a/b",         "" },
        { "/abs",        "" },
        { "x/",          "" },
    };

    for (const auto& c : cases)
    {
        const auto child = folderChild (folder, juce::CharPointer_UTF8 (c.name));
        EXPECT_EQ (child.getFullPathName(), juce::String (juce::CharPointer_UTF8 (c.path))) << c.name;
        // isPlainFileName must be true exactly for the rows whose expected path is not empty, so
        // one table drives both checks.
        EXPECT_EQ (isPlainFileName (juce::CharPointer_UTF8 (c.name)), juce::String (c.path).isNotEmpty()) << c.name;

        // An accepted name must come back unchanged: its parent is the folder and its file name is
        // the name, so for example "..x" is not collapsed.
        if (child != juce::File())
        {
            EXPECT_EQ (child.getParentDirectory(), folder) << c.name;
            EXPECT_EQ (child.getFileName(), juce::String (juce::CharPointer_UTF8 (c.name))) << c.name;
        }
    }
}

TEST (FolderChild, TheRootAnEmptyFolderAndSiblings)
{
    EXPECT_EQ (folderChild (juce::File ("/"), "~x").getFullPathName(), "/~x");
    // An empty folder gives an empty file, even when the name is plain.
    EXPECT_EQ (folderChild (juce::File(), "x"), juce::File());

    const juce::File file ("/data/Rec/take.wav");
    // The sibling is joined to the file's parent directory under the same rules, so ".." is
    // refused.
    EXPECT_EQ (siblingFile (file, "~take.wav").getFullPathName(), "/data/Rec/~take.wav");
    EXPECT_EQ (siblingFile (file, ".."), juce::File());
    EXPECT_EQ (siblingFile (juce::File ("/take.wav"), "~").getFullPathName(), "/~");
}
