#pragma once

#include "app/AppAudioDeviceManager.h"
#include "app/AppClipboard.h"
#include "app/AppLookAndFeel.h"
#include "app/AppNotificationCenter.h"
#include "app/AppSettingsFile.h"

#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The services every main object and pane receives by pointer; it outlives all of them.
    Members are destroyed in reverse order, the settings file last. */
class AppContext
{
public:
    AppContext (const juce::File& settingsFile, const juce::PropertiesFile::Options& options, int thumbnailCapacity);
    ~AppContext();

    AppSettingsFile settings;
    juce::ApplicationCommandManager commandManager;
    AppAudioDeviceManager deviceManager;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache;
    AppLookAndFeel lookAndFeel;
    AppNotificationCenter notificationCenter;
    AppClipboard clipboard;

    /** The options of "settings.xml": saved 3000 ms after a change, as XML. */
    static juce::PropertiesFile::Options makeSettingsOptions();

    /** Registers the WAV format first, then AIFF, FLAC, Ogg Vorbis and Windows Media. */
    static void registerAudioFormats (juce::AudioFormatManager& manager);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppContext)
};
