/*
 * Joins the files' full paths with newlines and puts them on the system clipboard; a path whose
 * name check refuses ends the call before the clipboard is touched.
 */
#include "app/SystemClipboardPaths.h"
#include "app/SafeFileOperations.h"

#include <juce_gui_basics/juce_gui_basics.h>

bool copyPathsToSystemClipboard (const juce::Array<juce::File>& files, juce::String* refusal)
{
    juce::StringArray paths;

    for (const auto& file : files)
    {
        if (! namesAreText (checkNameIsText (file, false), refusal))
            return false;

        paths.add (file.getFullPathName());
    }

    // An empty file array returns false, with the clipboard left as it was.
    if (paths.isEmpty())
        return false;

    juce::SystemClipboard::copyTextToClipboard (paths.joinIntoString ("\n"));
    return true;
}
