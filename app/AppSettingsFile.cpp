#include "app/AppSettingsFile.h"
#include "app/PosixPath.h"
#include "app/SafeFileOperations.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** True when the path leads to a regular file whose every byte can be read. Opened without
    waiting, so a named pipe in its place cannot hang the start. */
bool readsWhole (const juce::File& file)
{
    const int fd = ::open (PosixPath::of (file), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return false;

    struct stat info {};
    bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
    char buffer[65536];

    while (ok)
    {
        const auto numRead = ::read (fd, buffer, sizeof (buffer));

        if (numRead == 0)
            break;

        if (numRead < 0 && errno != EINTR)
            ok = false;
    }

    ::close (fd);
    return ok;
}

/** Moves the file to a free name beside it with the time appended; the new file, or none when it could not be moved. */
juce::File renameAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y-%m-%d_%H-%M-%S");

    for (int attempt = 1; attempt <= 100; ++attempt)
    {
        const auto name = file.getFileName() + "." + stamp + (attempt > 1 ? "-" + juce::String (attempt) : juce::String());
        const auto aside = file.getSiblingFile (name);

        if (fileOrLinkExists (aside))
            continue;

        return moveWithoutReplacing (file, aside) ? aside : juce::File();
    }

    return {};
}

/** The framework's XML of the properties, as its own writer makes it. */
juce::String toPropertiesXml (const juce::StringPairArray& properties)
{
    juce::XmlElement doc ("PROPERTIES");

    for (int i = 0; i < properties.size(); ++i)
    {
        auto* e = doc.createNewChildElement ("VALUE");
        e->setAttribute ("name", properties.getAllKeys()[i]);

        // A value that is XML is stored as an element.
        if (auto child = juce::parseXML (properties.getAllValues()[i]))
            e->addChildElement (child.release());
        else
            e->setAttribute ("val", properties.getAllValues()[i]);
    }

    return doc.toString();
}

juce::PropertiesFile::Options withoutFrameworkSaving (juce::PropertiesFile::Options options)
{
    options.doNotSave = true;
    options.millisecondsBeforeSaving = -1;
    return options;
}
} // namespace

/** The file to open, after one that cannot be read at all went aside. */
struct AppSettingsFile::Opening
{
    juce::File file;
    bool unreadable = false;
    juce::File setAside;

    static Opening of (const juce::File& file)
    {
        // A missing file, or a link to nothing, is a first start: nothing there to keep.
        if (file.getFullPathName().isEmpty() || ! file.exists() || readsWhole (file))
            return { file };

        return { file, true, renameAside (file) };
    }

    /** What the framework may read: nothing where an unreadable file stayed (a pipe would hang it). */
    juce::File fileToRead() const { return unreadable && setAside == juce::File() ? juce::File() : file; }
};

AppSettingsFile::AppSettingsFile (const juce::File& file, const Options& options)
    : AppSettingsFile (Opening::of (file), options)
{
}

AppSettingsFile::AppSettingsFile (const Opening& opening, const Options& options)
    : juce::PropertiesFile (opening.fileToRead(), withoutFrameworkSaving (options)),
      millisecondsBeforeSaving (options.millisecondsBeforeSaving),
      mayWrite (! options.doNotSave)
{
    saveTimer.onTime = [this] { saveIfNeeded(); };

    if (opening.unreadable)
        keptAside (opening.file, opening.setAside);
    else if (getFile().exists() && ! isValidFile())
        keptAside (opening.file, renameAside (opening.file));
}

AppSettingsFile::~AppSettingsFile()
{
    saveTimer.stopTimer();
    saveIfNeeded();
}

void AppSettingsFile::keptAside (const juce::File& file, const juce::File& aside)
{
    // What the framework read of a file it could not parse is not the user's settings.
    clear();
    setNeedsToBeSaved (false);
    setAsideFile = aside;

    const auto name = file.getFullPathName().quoted();

    if (aside != juce::File())
    {
        openingProblem = "The settings file " + name + " could not be read, so it was kept as "
                       + aside.getFullPathName().quoted() + " and the program starts with default settings.";
    }
    else
    {
        // Never written over: the settings of this run are not saved.
        mayWrite = false;
        openingProblem = "The settings file " + name + " could not be read nor kept aside, so the program starts "
                         "with default settings and does not save them.";
    }
}

void AppSettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();

    if (millisecondsBeforeSaving > 0)
        saveTimer.startTimer (millisecondsBeforeSaving);
    else if (millisecondsBeforeSaving == 0)
        saveIfNeeded();
}

bool AppSettingsFile::saveIfNeeded()
{
    const juce::ScopedLock sl (getLock());
    return ! needsToBeSaved() || save();
}

bool AppSettingsFile::save()
{
    const juce::ScopedLock sl (getLock());
    saveTimer.stopTimer();

    const auto& file = getFile();

    if (! mayWrite || file == juce::File() || file.isDirectory()
        || ! replaceWithPrivateFile (file, toPropertiesXml (getAllProperties())))
        return false;

    setNeedsToBeSaved (false);
    return true;
}
