/*
 * Checks where the settings folder is and what the application context does with settings and
 * audio formats. An absolute XDG_CONFIG_HOME is used, a relative one falls back to .config in the
 * home folder; settings are written only after a change, when the context goes; formats register
 * in a fixed order, with one that claims several extensions but opens nothing coming last.
 */
#include "app/AppContext.h"
#include "app/AppSettingsFolder.h"
#include "support/TestSupport.h"

TEST (AppSettingsFolder, FollowsXdgConfigHomeWhenAbsolute)
{
    testing_support::TempFolder tmp;
    const auto saved = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
    // Records whether the variable was set at all, since an unset variable and an empty one both
    // read as empty.
    const bool hadValue = getenv ("XDG_CONFIG_HOME") != nullptr;

    setenv ("XDG_CONFIG_HOME", tmp.getFolder().getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (getAppSettingsFolder(), tmp["VORN/OMBRIX Wavorium"]);

    setenv ("XDG_CONFIG_HOME", "relative/path", 1);
    EXPECT_EQ (getAppSettingsFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".config/VORN/OMBRIX Wavorium"));

    // Restores the variable as it was, so later tests see the original environment.
    if (hadValue)
        setenv ("XDG_CONFIG_HOME", saved.toRawUTF8(), 1);
    else
        unsetenv ("XDG_CONFIG_HOME");
}

TEST (AppContext, SettingsSaveAfterAChangeAndFormatsRegisterInOrder)
{
    testing_support::TempFolder tmp;
    auto file = tmp["settings.xml"];
    {
        AppContext context (file, AppContext::makeSettingsOptions(), 1024);
        EXPECT_FALSE (file.exists()) << "nothing is written until a setting changes";
        context.settings.setValue ("ColourScheme", 2);
        AppContext::registerAudioFormats (context.formatManager);

        juce::StringArray names;
        for (auto* format : context.formatManager)
            names.add (format->getFormatName());

        ASSERT_GE (names.size(), 4);
        // That format is registered last, and AIFF, FLAC and Ogg-Vorbis come before it in that
        // order.
        EXPECT_EQ (names.indexOf ("Windows Media"), names.size() - 1);
        EXPECT_LT (names.indexOf ("AIFF file"), names.indexOf ("FLAC file"));
        EXPECT_LT (names.indexOf ("FLAC file"), names.indexOf ("Ogg-Vorbis file"));
        EXPECT_EQ (context.formatManager.findFormatForFileExtension ("wma")->getFormatName(), "Windows Media");
    }

    // the context writes the pending change when it goes
    auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // One child element: only the single changed value was written.
    EXPECT_EQ (xml->getNumChildElements(), 1);

    juce::PropertiesFile reread (file, AppContext::makeSettingsOptions());
    EXPECT_EQ (reread.getIntValue ("ColourScheme"), 2);
}

TEST (WindowsMediaAudioFormat, KnowsItsExtensionsAndOpensNothing)
{
    testing_support::TempFolder tmp;
    juce::AudioFormatManager formats;
    AppContext::registerAudioFormats (formats);
    // Found by .mp3, the same format that claims every extension in the list below.
    auto* wm = formats.findFormatForFileExtension (".mp3");
    ASSERT_NE (wm, nullptr);
    EXPECT_EQ (wm->getFormatName(), "Windows Media");

    for (auto ext : { ".mp3", ".wmv", ".asf", ".wm", ".wma" })
        EXPECT_TRUE (wm->canHandleFile (juce::File ("/x/a" + juce::String (ext))));

    auto f = tmp["a.wma"];
    f.replaceWithText ("not audio");
    // The reader is handed the stream to own (true) and still returns none for a file that is not
    // audio.
    EXPECT_EQ (wm->createReaderFor (new juce::FileInputStream (f), true), nullptr);
}
