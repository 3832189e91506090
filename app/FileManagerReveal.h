#pragma once

#include "app/ProcessLauncher.h"

/** Shows where a file or folder lies: the desktop's file manager opens the folder that contains it
    ("xdg-open" with that folder's path as its one argument, no shell involved).
    False when the containing folder does not exist or the file manager could not be started. A path
    that holds a name that is not valid UTF-8 would hand the file manager another path: it is refused,
    and the refusal (checkNameIsText) goes to `refusal` where given. */
bool revealInFileManager (const juce::File& fileOrFolder,
                          ProcessLauncher& launcher = ProcessLauncher::getSystemLauncher(),
                          juce::String* refusal = nullptr);
