/*
 * Derives a multi-mono set's base name from one member and each member's channel suffix, both
 * through parseMultiMonoFileName, with a fallback when a name does not fit the rule.
 */
#include "editor/WaveCutListDocumentNames.h"
#include "audiofiles/MultiMonoFileName.h"

juce::String getMultiMonoSetName (const juce::File& file)
{
    const auto name = file.getFileName();
    juce::String base;

    if (parseMultiMonoFileName (name, &base, nullptr))
        return base;

    const auto dot = name.lastIndexOfChar ('.');
    return dot > 0 ? name.substring (0, dot) : name;
}

juce::StringArray getMultiMonoChannelSuffixes (const juce::Array<juce::File>& files)
{
    juce::StringArray suffixes;

    for (auto& file : files)
    {
        juce::String channel;

        if (! parseMultiMonoFileName (file.getFileName(), nullptr, &channel))
            break;

        suffixes.add (channel);
    }

    // Any name that fails ends the loop early, so every file then gets 01, 02, 03 and so on
    // instead.
    if (suffixes.size() < files.size())
    {
        suffixes.clear();

        for (int i = 0; i < files.size(); ++i)
            suffixes.add (juce::String::formatted ("%02d", i + 1));
    }

    return suffixes;
}
