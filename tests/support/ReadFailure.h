#pragma once

#include "support/TestSupport.h"

#include <juce_core/juce_core.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

/*  Reads of one file that fail with EIO from a byte offset on, through the shim of
    ReadFailureShim.c: a child process (a test of this runner, or the program) is started with it
    preloaded and a control file named; the child arms the failure by writing the control file and
    disarms it by deleting it, so the failure hits only the reads of the job under test.
*/
namespace read_failure
{
constexpr const char* controlVariable = "WAVORIUM_READ_FAILURE_CONTROL";

/** The environment for a child that runs with the shim and the given control file. */
inline juce::StringArray childEnvironment (const juce::File& controlFile)
{
    // The shim comes before the sanitizer's runtime in the process; it is built without it.
    juce::String asan = juce::SystemStats::getEnvironmentVariable ("ASAN_OPTIONS", {});
    asan = (asan.isEmpty() ? juce::String() : asan + ":") + "verify_asan_link_order=0";

    return { juce::String ("LD_PRELOAD=") + WAVORIUM_READ_FAILURE_SHIM,
             juce::String (controlVariable) + "=" + controlFile.getFullPathName(),
             "ASAN_OPTIONS=" + asan };
}

/** The control file this process was started with; none without the shim. */
inline juce::File controlFile()
{
    const auto path = juce::SystemStats::getEnvironmentVariable (controlVariable, {});
    return path.isNotEmpty() ? juce::File (path) : juce::File();
}

/** Makes reads of the file fail from the offset on (in every process started with the control file). */
inline bool arm (const juce::File& control, const juce::File& file, juce::int64 offset)
{
    // Written beside and renamed, so that no read ever sees half a control file.
    const auto next = control.getSiblingFile (control.getFileName() + ".next");
    return next.replaceWithText (juce::String (offset) + " " + file.getFullPathName())
           && next.moveFileTo (control);
}

inline bool disarm (const juce::File& control)
{
    return control.deleteFile();
}

/** True when reads of the file really fail from the offset on in this process: the shim is loaded
    and armed. Checks with a read of its own. */
inline bool readsFailFrom (const juce::File& file, juce::int64 offset)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

    if (fd < 0)
        return false;

    char byte = 0;
    const auto before = offset > 0 ? ::pread (fd, &byte, 1, (off_t) (offset - 1)) : 1;
    const auto at = ::pread (fd, &byte, 1, (off_t) offset);
    const auto error = errno;
    ::close (fd);
    return before == 1 && at < 0 && error == EIO;
}

/** The files below a folder, at any depth (the private folders of temporary copies are left out). */
inline juce::StringArray filesBelow (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
        names.add (entry.getFile().getRelativePathFrom (folder));

    names.sort (false);
    return names;
}

/** The sha256sum of a file as the peer prints it (first field), empty when it fails. */
inline juce::String sha256Of (const juce::File& file)
{
    const auto r = testing_support::runProgram ({ "sha256sum", file.getFullPathName() });
    return r.started && r.exitCode == 0 ? r.output.upToFirstOccurrenceOf (" ", false, false) : juce::String();
}
} // namespace read_failure
