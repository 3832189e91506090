/*
 * Checks whether a file or folder may be placed into a destination folder under its own name. Both
 * checks build the target path first, then test in order: the paths are valid, then (folders only)
 * the folder is not going into itself or below itself, then the name is free. The first failure
 * stops the check.
 */
#include "library/FileCopyChecks.h"
#include "app/FileNameOfPath.h"
#include "app/FolderChild.h"
#include "app/SafeFileOperations.h"

namespace
{
// Returns false, so callers can return its result directly.
bool refuse (juce::String* error, const char* message)
{
    if (error != nullptr)
        *error = message;

    return false;
}

// The entry named as the source inside the folder; juce::File() when no such name can be formed.
juce::File targetIn (const juce::File& folder, const juce::File& source)
{
    return folderChild (folder, fileNameOfPath (source.getFullPathName()));
}
} // namespace

bool canCopyFileTo (const juce::File& source, const juce::File& destinationFolder, juce::String* error)
{
    const auto target = targetIn (destinationFolder, source);

    // An empty path, or a name that cannot form a target, is refused before the disk is touched.
    if (source.getFullPathName().isEmpty() || destinationFolder.getFullPathName().isEmpty()
        || target == juce::File())
        return refuse (error, "The specified file name is invalid.");

    if (fileOrLinkExists (target))
        return refuse (error, "A file with the same name already exists.");

    return true;
}

bool canCopyFolderTo (const juce::File& sourceFolder, const juce::File& destinationFolder, juce::String* error)
{
    const auto target = targetIn (destinationFolder, sourceFolder);

    if (sourceFolder.getFullPathName().isEmpty() || destinationFolder.getFullPathName().isEmpty()
        || target == juce::File())
        return refuse (error, "The specified file name is invalid.");

    // The full path strings are compared exactly.
    if (sourceFolder.getFullPathName() == destinationFolder.getFullPathName())
        return refuse (error, "Copying a folder to itself is not allowed.");

    if (destinationFolder.isAChildOf (sourceFolder))
        return refuse (error, "Copying a folder to it's descendant folder is not allowed");

    // Checked last, so a move into itself or below itself gets its own message rather than the
    // name clash.
    if (fileOrLinkExists (target))
        return refuse (error, "A file with the same name already exists.");

    return true;
}
