/*
 * Opens the desktop file manager on the folder that contains a path, after refusing an empty path
 * or one that fails checkNameIsText. xdg-open always receives the parent, so a folder path opens
 * the folder above it.
 */
#include "app/FileManagerReveal.h"
#include "app/SafeFileOperations.h"

bool revealInFileManager (const juce::File& fileOrFolder, ProcessLauncher& launcher, juce::String* refusal)
{
    if (fileOrFolder.getFullPathName().isEmpty() || ! namesAreText (checkNameIsText (fileOrFolder, false), refusal))
        return false;

    const auto location = fileOrFolder.getParentDirectory();

    if (! location.isDirectory())
        return false;

    return launcher.startDetached ({ "xdg-open", location.getFullPathName() });
}
