// "settings.xml" that exists but cannot be read or parsed is kept aside, byte for byte, and never
// written over; the settings start empty and the opening problem names both files. What the program
// writes is private to the user (mode 0600) and is the framework's own XML, checked with the
// framework's reader and writer as the peer.

#include "app/AppContext.h"
#include "app/AppSettingsFile.h"
#include "app/SafeFileOperations.h"
#include "support/ImmutableFile.h"
#include "support/ReadFailure.h"
#include "support/TestSupport.h"

#include <random>
#include <sys/stat.h>

namespace
{
// Permission bits of the path itself, with symlinks not followed, including setuid, setgid and
// sticky; -1 when lstat fails, for example when the path is missing.
int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

// True only when the path itself is a named pipe; a symlink to one does not count.
bool isFifo (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

/** Everything beside the settings file but the file itself. */
juce::Array<juce::File> besides (const juce::File& settings)
{
    juce::Array<juce::File> others;

    // Direct children only, with symlinks not followed, so a set-aside copy or a stray temporary
    // file is found whatever its type.
    for (const auto& f : settings.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (f != settings)
            others.add (f);

    return others;
}

/** A settings file as the framework writes it, with a library, a colour scheme and a column layout. */
juce::MemoryBlock goodSettings (const juce::File& scratch)
{
    {
        // Written by the framework's own PropertiesFile with the program's options, in its own
        // scope so it is saved and closed before its bytes are read.
        juce::PropertiesFile framework (scratch, AppContext::makeSettingsOptions());
        framework.setValue ("Library", "<LIBRARY><FOLDER path=\"/home/me/Rec\"/></LIBRARY>");
        framework.setValue ("ColourScheme", 3);
        framework.setValue ("FileListColumnState", "<TABLELAYOUT sortedCol=\"1\"/>");
        EXPECT_TRUE (framework.saveIfNeeded());
    }

    juce::MemoryBlock bytes;
    EXPECT_TRUE (scratch.loadFileAsData (bytes));
    EXPECT_TRUE (scratch.deleteFile());
    return bytes;
}
} // namespace

TEST (AppSettingsFile, AFileThatCannotBeReadIsKeptAsideAndNeverWrittenOver)
{
    testing_support::TempFolder temp;
    const auto good = goodSettings (temp["scratch.xml"]);
    // A fixed seed gives the same noise on every run.
    std::mt19937 rng (3);
    std::string noise (4096, 0);

    for (auto& byte : noise)
        byte = (char) (rng() & 0xff);

    const std::string whole (static_cast<const char*> (good.getData()), good.getSize());

    enum class Kind { bytes, folder, fifo };

    struct Case
    {
        const char* what;
        Kind kind;
        std::string content;
    };

    // Each case puts a different unreadable thing at settings.xml: XML cut in half, XML missing
    // only its closing tag, noise, an empty file, a document with another root, a folder and a
    // named pipe.
    const Case cases[] {
        { "cut short", Kind::bytes, whole.substr (0, whole.size() / 2) },
        { "cut short after its last value", Kind::bytes, whole.substr (0, whole.rfind ("</PROPERTIES>")) },
        { "random bytes", Kind::bytes, noise },
        { "empty", Kind::bytes, {} },
        { "another document", Kind::bytes, "<OTHER/>" },
        { "a folder", Kind::folder, {} },
        { "a named pipe", Kind::fifo, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = temp[juce::String ("case ") + c.what];
        const auto file = folder.getChildFile ("settings.xml");
        ASSERT_TRUE (folder.createDirectory().wasOk());

        if (c.kind == Kind::bytes)
            ASSERT_TRUE (c.content.empty() ? file.create().wasOk() : file.replaceWithData (c.content.data(), c.content.size()));
        else if (c.kind == Kind::folder)
            ASSERT_TRUE (file.getChildFile ("inside.txt").create().wasOk());
        else
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);

        juce::File aside;
        {
            // Opening finds the file unreadable, moves it aside and starts with no properties.
            AppSettingsFile settings (file, AppContext::makeSettingsOptions());
            EXPECT_EQ (settings.getAllProperties().size(), 0);

            aside = settings.getSetAsideFile();
            // The moved original is the only entry beside the settings path, its name is
            // settings.xml followed by a suffix beginning "20", and nothing is left at the
            // settings path.
            ASSERT_EQ (besides (file), juce::Array<juce::File> (aside));
            EXPECT_TRUE (aside.getFileName().startsWith ("settings.xml.20")) << aside.getFileName();
            EXPECT_FALSE (fileOrLinkExists (file));
            EXPECT_EQ (settings.getOpeningProblem(),
                       "The settings file " + file.getFullPathName().quoted() + " could not be read, so it was kept as "
                       + aside.getFullPathName().quoted() + " and the program starts with default settings.");

            // Saved when settings goes out of scope; the checks after the block rely on that
            // write.
            settings.setValue ("ColourScheme", 2);
        }

        // The new file went where the old one was; the old one is as it was.
        if (c.kind == Kind::bytes)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (aside.loadFileAsData (kept));
            EXPECT_EQ (kept.getSize(), c.content.size());
            // Compared byte for byte; an empty block becomes an empty string instead of being read
            // through its data pointer.
            EXPECT_EQ (kept.isEmpty() ? std::string() : std::string (static_cast<const char*> (kept.getData()), kept.getSize()), c.content);
        }
        else if (c.kind == Kind::folder)
            EXPECT_TRUE (aside.getChildFile ("inside.txt").existsAsFile());
        else
            EXPECT_TRUE (isFifo (aside));

        // The new file has mode 0600, the framework's reader accepts it and finds the change, and
        // it adds only one entry beside the kept original.
        EXPECT_EQ (modeOf (file), 0600);
        juce::PropertiesFile reread (file, AppContext::makeSettingsOptions());
        EXPECT_TRUE (reread.isValidFile());
        EXPECT_EQ (reread.getIntValue ("ColourScheme"), 2);
        EXPECT_EQ (besides (file).size(), 1);
    }
}

TEST (AppSettingsFile, AnUnreadableFileThatCannotBeMovedIsNeverWritten)
{
    testing_support::TempFolder temp;
    const auto file = temp["settings.xml"];
    // A PROPERTIES element with no closing tag, so the text cannot be parsed.
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><VALUE name=\"ColourScheme\" val=\"3\"/>"));

    // Makes the file immutable so it can be neither renamed nor rewritten; the next line skips the
    // test where that cannot be done.
    testing_support::ScopedImmutable lock (file);
    WAVORIUM_REQUIRE_IMMUTABLE (lock);

    {
        AppSettingsFile settings (file, AppContext::makeSettingsOptions());
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        // Since the move failed there is no set-aside file, and the problem text says the settings
        // will not be saved.
        EXPECT_EQ (settings.getSetAsideFile(), juce::File());
        EXPECT_EQ (settings.getOpeningProblem(),
                   "The settings file " + file.getFullPathName().quoted() + " could not be read nor kept aside, so the "
                   "program starts with default settings and does not save them.");

        settings.setValue ("ColourScheme", 2);
        // save reports failure; afterwards the file keeps its original text and nothing is written
        // beside it.
        EXPECT_FALSE (settings.save());
    }

    EXPECT_EQ (file.loadFileAsString(), "<PROPERTIES><VALUE name=\"ColourScheme\" val=\"3\"/>");
    EXPECT_TRUE (besides (file).isEmpty());
}

TEST (AppSettingsFile, WritesTheFrameworksXmlPrivatelyAndReadsItBack)
{
    testing_support::TempFolder temp;
    const auto file = temp["cfg/settings.xml"];
    const auto good = goodSettings (temp["scratch.xml"]);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));
    // Starting at 0644 lets the test see that the mode changes only when the program writes the
    // file.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);

    {
        AppSettingsFile settings (file, AppContext::makeSettingsOptions());
        EXPECT_EQ (settings.getOpeningProblem(), "");
        EXPECT_EQ (settings.getIntValue ("ColourScheme"), 3);
        EXPECT_EQ (settings.getValue ("Library"), "<LIBRARY><FOLDER path=\"/home/me/Rec\"/></LIBRARY>");

        // Unchanged settings are not written.
        EXPECT_TRUE (settings.saveIfNeeded());
        // Saving unchanged settings succeeds without writing, so the mode is still 0644.
        EXPECT_EQ (modeOf (file), 0644);

        settings.setValue ("PlayerLoop", true);
        // The pending change is written when settings is destroyed at the end of the block.
        EXPECT_TRUE (settings.needsToBeSaved());
    }

    // The rewrite leaves mode 0600 and no temporary file beside it.
    EXPECT_EQ (modeOf (file), 0600);
    EXPECT_TRUE (besides (file).isEmpty()) << "no temporary file is left";

    // Byte for byte what the framework's writer makes of the same values.
    const auto peer = temp["peer.xml"];
    {
        juce::PropertiesFile framework (peer, AppContext::makeSettingsOptions());
        // Copies every value from a fresh read of the program's file into a file the framework
        // writes, so the two texts must be identical.
        framework.addAllPropertiesFrom (juce::PropertiesFile (file, AppContext::makeSettingsOptions()));
        EXPECT_EQ (framework.getBoolValue ("PlayerLoop"), true);
        EXPECT_TRUE (framework.save());
    }

    EXPECT_EQ (file.loadFileAsString(), peer.loadFileAsString());
}

// A disk that fails while the file is read (the reads of settings.xml fail with EIO from a byte on,
// through the read-failure shim in a child process): the file is kept aside as it is.
namespace
{
// The environment variable through which the parent test gives the child process the settings
// folder.
const char* const childFolderVariable = "WAVORIUM_SETTINGS_CHILD_FOLDER";
}

// Disabled, so it runs only when the parent test launches it in a child process with the
// read-failure shim loaded.
TEST (AppSettingsFileChild, DISABLED_AFileWhoseReadsFailIsKeptAside)
{
    const juce::File folder (juce::SystemStats::getEnvironmentVariable (childFolderVariable, {}));
    ASSERT_TRUE (folder.isDirectory()) << "run from the parent test only";
    const auto file = folder.getChildFile ("settings.xml");
    const auto control = read_failure::controlFile();
    ASSERT_NE (control, juce::File());
    // Arms the shim so reads of settings.xml fail from byte 100 on, then checks that the shim
    // really acts on the file.
    ASSERT_TRUE (read_failure::arm (control, file, 100));
    ASSERT_TRUE (read_failure::readsFailFrom (file, 100)) << "the shim is not loaded";

    {
        AppSettingsFile settings (file, AppContext::makeSettingsOptions());
        // Disarmed right after opening, so only the opening read meets the failures.
        read_failure::disarm (control);
        EXPECT_EQ (settings.getAllProperties().size(), 0);
        EXPECT_NE (settings.getSetAsideFile(), juce::File());
        EXPECT_TRUE (settings.getOpeningProblem().contains (settings.getSetAsideFile().getFullPathName()));
    }

    read_failure::disarm (control);
}

TEST (AppSettingsFile, AFileWhoseReadsFailIsKeptAside)
{
    testing_support::TempFolder temp;
    const auto folder = temp["cfg"];
    const auto file = folder.getChildFile ("settings.xml");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto good = goodSettings (temp["scratch.xml"]);
    ASSERT_TRUE (file.replaceWithData (good.getData(), good.getSize()));

    // The child's environment loads the shim with its control file in the temporary folder; the
    // settings folder is added to it.
    auto environment = read_failure::childEnvironment (temp["control"]);
    environment.add (juce::String (childFolderVariable) + "=" + folder.getFullPathName());
    testing_support::runChildTest ("AppSettingsFileChild.DISABLED_AFileWhoseReadsFailIsKeptAside", environment);

    // After the child ends, the one file kept aside must hold the original good bytes, unchanged
    // by the failed reads.
    const auto kept = folder.findChildFiles (juce::File::findFiles, false, "settings.xml.*");
    ASSERT_EQ (kept.size(), 1);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (kept[0].loadFileAsData (bytes));
    EXPECT_EQ (bytes, good);
}
