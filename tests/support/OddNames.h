#pragma once

#include "support/TestSupport.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace odd_names
{
/** Names that the framework's child-path calls would take somewhere else, and harmless look-alikes. */
inline juce::StringArray names()
{
    return { "~take.wav", "~", "~user", "a~b.wav", "-x.wav", " lead.wav" };
}

/** Sets an environment variable for the scope and restores what was there. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToUse, const juce::String& value) : name (nameToUse)
    {
        if (const auto* old = std::getenv (name))
            previous = std::string (old);

        ::setenv (name, value.toRawUTF8(), 1);
    }

    ~ScopedEnvironment()
    {
        if (previous.has_value())
            ::setenv (name, previous->c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    const char* name;
    std::optional<std::string> previous;
    JUCE_DECLARE_NON_COPYABLE (ScopedEnvironment)
};

/** The home folder, the working folder and the user's data folder (the trash) inside a folder of the
    test's own, so that a name read as "~..." or as a relative path lands where the test sees it. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& root)
        : home (makeFolder (root.getChildFile ("home"))),
          work (makeFolder (root.getChildFile ("work"))),
          data (makeFolder (root.getChildFile ("data"))),
          homeVariable ("HOME", home.getFullPathName()),
          dataVariable ("XDG_DATA_HOME", data.getFullPathName()),
          previousWork (juce::File::getCurrentWorkingDirectory())
    {
        EXPECT_TRUE (work.setAsCurrentWorkingDirectory());
    }

    ~ScopedHome() { previousWork.setAsCurrentWorkingDirectory(); }

    /** Everything below the home and working folders with its size, relative to the scope's folder, as text. */
    juce::String snapshot() const
    {
        juce::StringArray found;

        for (const auto& folder : { home, work })
            for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories,
                                                                    juce::File::FollowSymlinks::no))
            {
                const auto path = entry.getFile().getRelativePathFrom (folder.getParentDirectory());

                // The desktop libraries keep caches of their own in a home they are given.
                if (! path.startsWith ("home/.cache"))
                    found.add (path + " " + juce::String (entry.isDirectory() ? -1 : entry.getFileSize()));
            }

        found.sort (false);
        return found.joinIntoString ("\n");
    }

    const juce::File home, work, data;

private:
    static juce::File makeFolder (const juce::File& folder)
    {
        EXPECT_TRUE (folder.createDirectory().wasOk());
        return folder;
    }

    ScopedEnvironment homeVariable, dataVariable;
    const juce::File previousWork;
    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};
} // namespace odd_names
