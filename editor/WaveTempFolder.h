#pragma once

#include "editor/CheckedFileOutputStream.h"

#include <vector>

/** The private folder of the editor's temporary copies and the creation of new files in it.

    The folder "{452AEC1F-F33B-460E-9C50-31D22FD5AC8D}" lies inside a per-user folder
    "wavorium-<uid>" of the temporary-files folder (see getBaseFolder). Both are made with mode 0700 and are used only
    when they are real folders (not links) owned by the user and closed to everyone else, so no
    other user can place, read or swap files there. Files are created exclusively, never through a
    link. Names are random numbers from a generator of the calling thread's own. */
class WaveTempFolder
{
public:
    static constexpr const char* folderName = "{452AEC1F-F33B-460E-9C50-31D22FD5AC8D}";

    /** The temporary-files folder: $TMPDIR when it holds an absolute path, else /var/tmp, which
        stays on disk where /tmp often lives in memory (else /tmp). Nothing is made here. */
    static juce::File getBaseFolder();

    /** The per-user folder "wavorium-<uid>" of the temporary-files folder (not made here). */
    static juce::File getUserFolder();

    /** Whether a name in the folder is one that createFiles gives. */
    static bool isTempFileName (const juce::String& name);

    /** The folder, made and checked; fails with a message when it cannot be made safe. */
    static juce::Result getFolder (juce::File& folder);

    /** One new, empty temporary file with its stream. */
    struct NewFile
    {
        juce::File file;
        std::unique_ptr<CheckedFileOutputStream> stream;
    };

    /** Creates n new files in the folder, named "%08u" of a random number plus ".wav" (with "(2)",
        "(3)"... appended when the name is taken). On failure, the files made so far are deleted
        and the list is empty. */
    static std::vector<NewFile> createFiles (int numFiles);

    /** The thread's own random generator, seeded from the system's entropy. */
    static juce::Random& getThreadRandom();

    /** Checks that an existing folder is a real folder of this user that nobody else may enter;
        tightens its mode when it belongs to the user. */
    static juce::Result checkPrivateFolder (const juce::File& folder);

private:
    static juce::File userFolderIn (const juce::File& base);
    static juce::Result makePrivateFolder (const juce::File& folder);

    WaveTempFolder() = delete;
};
