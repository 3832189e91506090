#include "app/FileDragUri.h"

#include "app/RecycleBin.h"

juce::String fileDragUri (const juce::File& file)
{
    return "file://" + RecycleBin::encodeTrashInfoPath (file.getFullPathName());
}

juce::StringArray fileDragUris (const juce::Array<juce::File>& files)
{
    juce::StringArray uris;

    for (const auto& file : files)
        uris.add (fileDragUri (file));

    return uris;
}
