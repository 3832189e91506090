#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** "settings.xml": the framework's XML properties file, with two differences in how it meets the disk.

    A file that exists but cannot be read or parsed (cut short, random bytes, unreadable, not a file)
    is never written over: before anything is read it is renamed aside, under its name with the time
    appended, and the settings start empty; getOpeningProblem then names both files for the user.
    When it cannot be renamed aside, nothing is ever written to it.

    It is written only by this class, never by the framework's writer: into a new file of mode 0600
    beside it, flushed to disk, then renamed over it, so the settings are private to the user and
    a crash leaves either the old file or the new one. The XML is the framework's own. */
class AppSettingsFile : public juce::PropertiesFile
{
public:
    AppSettingsFile (const juce::File& file, const Options& options);
    ~AppSettingsFile() override;

    /** Writes the settings now; false when they could not be written or may not be. */
    bool save();

    /** save when anything changed since the last write; true when nothing needed writing. */
    bool saveIfNeeded();

    /** The sentence for the error box when the file could not be read, else an empty text. */
    const juce::String& getOpeningProblem() const noexcept { return openingProblem; }

    /** Where the unreadable file was kept; none when it was readable or could not be moved. */
    const juce::File& getSetAsideFile() const noexcept { return setAsideFile; }

protected:
    void propertyChanged() override;

private:
    struct Opening;
    AppSettingsFile (const Opening& opening, const Options& options);

    /** The settings start empty: the file could not be read and went aside (none: it could not be moved). */
    void keptAside (const juce::File& file, const juce::File& aside);

    struct SaveTimer : juce::Timer
    {
        std::function<void()> onTime;
        void timerCallback() override { onTime(); }
    };

    const int millisecondsBeforeSaving;
    bool mayWrite = true;
    juce::File setAsideFile;
    juce::String openingProblem;
    SaveTimer saveTimer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppSettingsFile)
};
