/*
 * Makes the per-user private temporary folder and creates uniquely named files in it. getFolder
 * picks a base, then makes the per-user folder and the folder of copies inside it, each through
 * makePrivateFolder, which accepts a folder only once checkPrivateFolder has passed it.
 * createFiles calls getFolder, then for each file draws a random name from the thread's generator
 * and creates it exclusively. It retries on a taken name and remakes the folder when it has
 * vanished.
 */
#include "editor/WaveTempFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

juce::Result WaveTempFolder::checkPrivateFolder (const juce::File& folder)
{
    const auto path = folder.getFullPathName();

    // Opened without following a link, then checked through the descriptor, so what is checked is
    // what is used.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);

    // A link, a file that is not a folder and a missing path all fail here alike.
    if (fd < 0)
        return juce::Result::fail ("the temporary folder " + path + " is not a private folder");

    struct stat info {};
    auto result = juce::Result::ok();

    if (::fstat (fd, &info) != 0 || ! S_ISDIR (info.st_mode))
        result = juce::Result::fail ("the temporary folder " + path + " cannot be checked");
    else if (info.st_uid != ::geteuid())
        result = juce::Result::fail ("the temporary folder " + path + " belongs to another user");
    else if ((info.st_mode & 077) != 0 && ::fchmod (fd, 0700) != 0)
        result = juce::Result::fail ("the temporary folder " + path + " is open to other users");

    ::close (fd);
    return result;
}

juce::Result WaveTempFolder::makePrivateFolder (const juce::File& folder)
{
    // EEXIST is no error: whatever already has the name, a link included, is judged by
    // checkPrivateFolder.
    if (::mkdir (folder.getFullPathName().toRawUTF8(), 0700) != 0 && errno != EEXIST)
        return juce::Result::fail ("the temporary folder " + folder.getFullPathName() + " cannot be made");

    return checkPrivateFolder (folder);
}

juce::File WaveTempFolder::getBaseFolder()
{
    const auto chosen = juce::SystemStats::getEnvironmentVariable ("TMPDIR", {});

    // A relative or empty TMPDIR is ignored.
    if (chosen.startsWithChar ('/'))
        return juce::File (chosen);

    // /tmp is often kept in memory, and a copy of a long multichannel recording would fill it.
    const juce::File onDisk ("/var/tmp");

    if (onDisk.isDirectory())
        return onDisk;

    return juce::File ("/tmp");
}

juce::File WaveTempFolder::userFolderIn (const juce::File& base)
{
    // The effective user id in the name gives every user a folder of their own.
    return base.getChildFile ("wavorium-" + juce::String ((juce::uint64) ::geteuid()));
}

juce::File WaveTempFolder::getUserFolder()
{
    return userFolderIn (getBaseFolder());
}

bool WaveTempFolder::isTempFileName (const juce::String& name)
{
    // "%08u" of a 32-bit number, perhaps with "(2)", "(3)"... when the name was taken.
    const auto stem = name.upToLastOccurrenceOf (".wav", false, false);
    const auto number = stem.upToFirstOccurrenceOf ("(", false, false);
    const auto bracket = stem.substring (number.length());

    // For "12345678(2).wav" the number is "12345678" and the bracket is "(2)", which passes;
    // "1234567.wav" fails with 7 digits. Ten is the most digits an unsigned 32-bit number prints.
    return name.endsWith (".wav") && number.length() >= 8 && number.length() <= 10 && number.containsOnly ("0123456789")
        && (bracket.isEmpty() || (bracket.length() >= 3 && bracket.startsWithChar ('(') && bracket.endsWithChar (')')
                                  && bracket.substring (1, bracket.length() - 1).containsOnly ("0123456789")));
}

juce::Result WaveTempFolder::getFolder (juce::File& folder)
{
    const auto base = getBaseFolder();

    // A base path over 2048 characters is refused just like a missing folder.
    if (base.getFullPathName().length() > 2048 || ! base.isDirectory())
        return juce::Result::fail ("the temporary-files folder is missing");

    const auto user = userFolderIn (base);
    auto result = makePrivateFolder (user);

    if (result.failed())
        return result;

    // The folder of copies is made only after its parent has passed the check.
    const auto own = user.getChildFile (folderName);
    result = makePrivateFolder (own);

    if (result.wasOk())
        folder = own;

    return result;
}

juce::Random& WaveTempFolder::getThreadRandom()
{
    thread_local juce::Random random ([]
    {
        std::random_device device;
        // Each draw fills 32 bits, so two draws make the 64-bit seed.
        return (juce::int64) (((juce::uint64) device() << 32) ^ (juce::uint64) device());
    }());

    return random;
}

std::vector<WaveTempFolder::NewFile> WaveTempFolder::createFiles (int numFiles)
{
    std::vector<NewFile> created;
    juce::File folder;

    if (numFiles <= 0 || getFolder (folder).failed())
        return created;

    // Each stream is closed before its file is deleted, so a partly made set leaves no files
    // behind.
    auto discard = [&created]
    {
        for (auto& f : created)
        {
            f.stream.reset();
            f.file.deleteFile();
        }

        created.clear();
    };

    for (int i = 0; i < numFiles; ++i)
    {
        std::unique_ptr<CheckedFileOutputStream> stream;
        juce::File file;

        // Another process may take the free name between the check and the creation: try again.
        for (int attempt = 0; attempt < 100 && stream == nullptr; ++attempt)
        {
            const auto number = (juce::uint32) getThreadRandom().nextInt();
            const auto stem = juce::String::formatted ("%08u", (unsigned int) number);
            file = folder.getNonexistentChildFile (stem, ".wav", true);
            stream = CheckedFileOutputStream::createExclusive (file, 0600, false);

            // The folder was removed meanwhile (a cleaner of the temporary-files folder): made again.
            if (stream == nullptr && errno == ENOENT && getFolder (folder).wasOk())
                continue;

            // Any error other than a taken name ends the attempts for this file at once. A taken
            // name, or a folder remade after ENOENT, uses up one of the 100 attempts.
            if (stream == nullptr && errno != EEXIST)
                break;
        }

        if (stream == nullptr)
        {
            discard();
            return created;
        }

        // Files are added only when all before them succeeded, so the list is either full or
        // empty.
        created.push_back ({ file, std::move (stream) });
    }

    return created;
}
