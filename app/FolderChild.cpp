#include "app/FolderChild.h"

bool isPlainFileName (const juce::String& name)
{
    return name.isNotEmpty() && name != "." && name != ".." && ! name.containsChar ('/');
}

juce::File folderChild (const juce::File& folder, const juce::String& name)
{
    const auto& path = folder.getFullPathName();

    if (path.isEmpty() || ! isPlainFileName (name))
        return {};

    // The folder's path is already in the framework's form; parsing the result again would expand
    // nothing here, but it would not be plain concatenation either.
    return juce::File::createFileWithoutCheckingPath (path.endsWithChar ('/') ? path + name : path + "/" + name);
}

juce::File siblingFile (const juce::File& file, const juce::String& name)
{
    return folderChild (file.getParentDirectory(), name);
}
