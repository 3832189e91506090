#include "app/FileManagerReveal.h"

bool revealInFileManager (const juce::File& fileOrFolder, ProcessLauncher& launcher)
{
    if (fileOrFolder.getFullPathName().isEmpty())
        return false;

    const auto location = fileOrFolder.getParentDirectory();

    if (! location.isDirectory())
        return false;

    return launcher.startDetached ({ "xdg-open", location.getFullPathName() });
}
