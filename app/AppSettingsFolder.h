#pragma once

#include <juce_core/juce_core.h>

/** The per-user folder that holds "settings.xml" and "thumbnails.dat": "VORN/OMBRIX Wavorium"
    inside the user's configuration folder ($XDG_CONFIG_HOME when it is an absolute path,
    else ~/.config). It is not created here. */
juce::File getAppSettingsFolder();

/** The user's configuration folder by the XDG rule. */
juce::File getUserConfigFolder();
