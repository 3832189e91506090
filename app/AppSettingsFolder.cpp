/*
 * Finds the user's configuration folder from XDG_CONFIG_HOME, falling back to ~/.config, and the
 * application's folder within it, creating neither.
 */
#include "app/AppSettingsFolder.h"

juce::File getUserConfigFolder()
{
    // The framework's userApplicationDataDirectory ignores XDG_CONFIG_HOME on this platform.
    auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    // An empty or relative value falls through to ~/.config.
    if (juce::File::isAbsolutePath (configHome))
        return juce::File (configHome);

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config");
}

juce::File getAppSettingsFolder()
{
    return getUserConfigFolder().getChildFile ("VORN").getChildFile ("OMBRIX Wavorium");
}
