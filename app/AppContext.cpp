/*
 * Builds the shared service object and supplies two static helpers: its settings options and its
 * audio format registration. The constructor opens the settings file and sizes the thumbnail cache
 * from its arguments, then hooks the clipboard to the notification center. The destructor unhooks
 * it.
 */
#include "app/AppContext.h"
#include "app/WindowsMediaAudioFormat.h"
#include "audiofiles/WavAudioFormat.h"

AppContext::AppContext (const juce::File& settingsFile, const juce::PropertiesFile::Options& options, int thumbnailCapacity)
    : settings (settingsFile, options),
      thumbnailCache (thumbnailCapacity)
{
    // From here on the clipboard hears every file notice; the destructor unhooks it in its body,
    // while both members still exist.
    notificationCenter.addListener (&clipboard);
}

AppContext::~AppContext()
{
    notificationCenter.removeListener (&clipboard);
}

juce::PropertiesFile::Options AppContext::makeSettingsOptions()
{
    juce::PropertiesFile::Options options;
    // The names that would build a default file location stay empty, because the constructor is
    // handed the settings file itself.
    options.applicationName = {};
    options.filenameSuffix = {};
    options.folderName = {};
    options.osxLibrarySubFolder = {};
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

void AppContext::registerAudioFormats (juce::AudioFormatManager& manager)
{
    // The program's WAV format first, so ".wav" and ".bwf" open through it; never the framework's own.
    manager.registerFormat (new juce::mod::WavAudioFormat(), true);
    // Each later format passes false, so the WAV format stays the manager's default.
    manager.registerFormat (new juce::AiffAudioFormat(), false);
    manager.registerFormat (new juce::FlacAudioFormat(), false);
    manager.registerFormat (new juce::OggVorbisAudioFormat(), false);
    manager.registerFormat (new WindowsMediaAudioFormat(), false);
}
