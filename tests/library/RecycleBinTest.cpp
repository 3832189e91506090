/*
 * Tests for RecycleBin, which moves files, folders and symbolic links into a trash folder holding
 * "files" and "info" subfolders and writes a ".trashinfo" file for each entry with its
 * percent-encoded origin path and deletion date. Each test works inside its own TempFolder, except
 * where the user's trash or a second volume at "/dev/shm" is checked. readInfo and
 * expectRecentDate parse the info files back, so the tests check what a restoring program would
 * read. Numbered names on clashes, refusals, the XDG_DATA_HOME lookup, per-volume trash folders
 * and shortening of over-long names each get their own test.
 */
#include "app/RecycleBin.h"
#include "library/FileOperationTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

using file_operation_test::isLink;
using file_operation_test::write;
using testing_support::TempFolder;

namespace
{
// The fields of one info file; wellFormed holds only when the file has exactly the three expected
// lines in order.
struct TrashInfo
{
    juce::String path, date;
    bool wellFormed = false;
};

TrashInfo readInfo (const juce::File& infoFile)
{
    TrashInfo info;
    juce::StringArray lines;
    lines.addLines (infoFile.loadFileAsString());
    // Blank lines are dropped, so a trailing newline or blank separator does not change the count
    // of three.
    lines.removeEmptyStrings();

    info.wellFormed = lines.size() == 3 && lines[0] == "[Trash Info]"
                   && lines[1].startsWith ("Path=") && lines[2].startsWith ("DeletionDate=");
    // Path and date are read even when the layout check failed, so the checks on them still report
    // their values.
    info.path = lines[1].fromFirstOccurrenceOf ("=", false, false);
    info.date = lines[2].fromFirstOccurrenceOf ("=", false, false);
    return info;
}

/** The deletion date is local time without a zone: "YYYY-MM-DDThh:mm:ss". */
void expectRecentDate (const juce::String& text)
{
    ASSERT_EQ (text.length(), 19) << text;
    // juce::Time counts months from zero, hence the minus one; the fields are read as local time,
    // matching the zoneless format.
    const juce::Time date (text.substring (0, 4).getIntValue(), text.substring (5, 7).getIntValue() - 1,
                           text.substring (8, 10).getIntValue(), text.substring (11, 13).getIntValue(),
                           text.substring (14, 16).getIntValue(), text.substring (17, 19).getIntValue());
    // The separators sit at offsets 4, 7, 10, 13 and 16; joined, they must spell "--T::".
    EXPECT_EQ (text.substring (4, 5) + text.substring (7, 8) + text.substring (10, 11)
               + text.substring (13, 14) + text.substring (16, 17), "--T::");
    // A minute of slack on either side allows for a slow run without accepting a date from another
    // day or zone.
    EXPECT_LT (std::abs ((juce::Time::getCurrentTime() - date).inSeconds()), 60.0) << text;
}
} // namespace

TEST (RecycleBin, CreatesTheTrashAndWritesRestoreInformation)
{
    TempFolder temp;
    // The trash folder does not exist yet; moveToTrash must create it and its two subfolders.
    const RecycleBin bin (temp["data/Trash"]);
    const auto take = write (temp["Rec/Day 1/take 100%.wav"], "take");

    EXPECT_TRUE (bin.moveToTrash (take));
    EXPECT_FALSE (take.exists());
    EXPECT_EQ (temp["data/Trash/files/take 100%.wav"].loadFileAsString(), "take");

    for (auto folder : { "data/Trash", "data/Trash/files", "data/Trash/info" })
    {
        struct stat info {};
        ASSERT_EQ (::stat (temp[folder].getFullPathName().toRawUTF8(), &info), 0);
        // The trash and its subfolders must be readable by their owner alone.
        EXPECT_EQ (info.st_mode & 0777, 0700u) << folder;
    }

    const auto info = readInfo (temp["data/Trash/info/take 100%.wav.trashinfo"]);
    EXPECT_TRUE (info.wellFormed);
    EXPECT_EQ (info.path, RecycleBin::encodeTrashInfoPath (take.getFullPathName()));
    EXPECT_EQ (juce::URL::removeEscapeChars (info.path), take.getFullPathName());
    // Spaces become %20 and the percent sign itself %25, while slashes stay as separators.
    EXPECT_TRUE (info.path.endsWith ("/Rec/Day%201/take%20100%25.wav")) << info.path;
    expectRecentDate (info.date);

    // Each UTF-8 byte is encoded on its own in uppercase hex, so "é" gives two escapes; shell
    // characters such as $ ( ) ; are escaped too.
    EXPECT_EQ (RecycleBin::encodeTrashInfoPath (juce::CharPointer_UTF8 ("/a/\xc3\xa9t\xc3\xa9 $(x);.wav")),
               "/a/%C3%A9t%C3%A9%20%24%28x%29%3B.wav");
}

TEST (RecycleBin, NameClashesGetFreeNames)
{
    TempFolder temp;
    const RecycleBin bin (temp["Trash"]);

    // Three files named take.wav from different folders: the first keeps its name, the others get
    // .2 and .3 before the extension.
    for (auto folder : { "A", "B", "C" })
        EXPECT_TRUE (bin.moveToTrash (write (temp[juce::String (folder) + "/take.wav"], folder)));

    // A stale entry without its info file also keeps its name.
    write (temp["Trash/files/take.4.wav"], "stale");
    // A name counts as taken if it is present in "files" even without an info file, so D skips the
    // stale take.4.wav and gets take.5.wav.
    EXPECT_TRUE (bin.moveToTrash (write (temp["D/take.wav"], "D")));

    const std::pair<const char*, const char*> expected[] = {
        { "take.wav", "A" }, { "take.2.wav", "B" }, { "take.3.wav", "C" }, { "take.5.wav", "D" } };

    for (auto& [name, content] : expected)
    {
        EXPECT_EQ (temp["Trash/files"].getChildFile (name).loadFileAsString(), content) << name;
        // Each info file must point back at the folder its content came from.
        EXPECT_EQ (juce::URL::removeEscapeChars (readInfo (temp["Trash/info"].getChildFile (juce::String (name) + ".trashinfo")).path),
                   temp[juce::String (content) + "/take.wav"].getFullPathName());
    }

    EXPECT_EQ (temp["Trash/files/take.4.wav"].loadFileAsString(), "stale");
    // The stale entry is left alone, and no info file is made up for it.
    EXPECT_FALSE (temp["Trash/info/take.4.wav.trashinfo"].exists());

    // Without an extension, and hidden names, the number goes at the end.
    EXPECT_TRUE (bin.moveToTrash (write (temp["E/notes"], "1")));
    EXPECT_TRUE (bin.moveToTrash (write (temp["F/notes"], "2")));
    EXPECT_TRUE (bin.moveToTrash (write (temp["E/.cfg"], "1")));
    EXPECT_TRUE (bin.moveToTrash (write (temp["F/.cfg"], "2")));
    // With no extension the number is appended, and a leading dot does not count as an extension,
    // so ".cfg" becomes ".cfg.2".
    EXPECT_EQ (temp["Trash/files/notes.2"].loadFileAsString(), "2");
    EXPECT_EQ (temp["Trash/files/.cfg.2"].loadFileAsString(), "2");
}

TEST (RecycleBin, FoldersAndLinksAndRefusals)
{
    TempFolder temp;
    const RecycleBin bin (temp["Trash"]);
    write (temp["Day/a.wav"], "a");
    write (temp["Day/sub/b.wav"], "b");
    write (temp["Target/keep.wav"], "keep");
    ASSERT_EQ (::symlink (temp["Target"].getFullPathName().toRawUTF8(), temp["Link"].getFullPathName().toRawUTF8()), 0);

    // A folder goes whole, subfolders included, with one info file for the folder itself.
    EXPECT_TRUE (bin.moveToTrash (temp["Day"]));
    EXPECT_EQ (temp["Trash/files/Day/sub/b.wav"].loadFileAsString(), "b");
    EXPECT_TRUE (temp["Trash/info/Day.trashinfo"].existsAsFile());

    // The link is moved as a link; the folder it points at keeps its content.
    EXPECT_TRUE (bin.moveToTrash (temp["Link"]));
    EXPECT_TRUE (isLink (temp["Trash/files/Link"]));
    EXPECT_EQ (temp["Target/keep.wav"].loadFileAsString(), "keep");

    // Refused: a missing file, an empty File, the trash itself, anything inside it, and any folder
    // that holds it.
    EXPECT_FALSE (bin.moveToTrash (temp["missing.wav"]));
    EXPECT_FALSE (bin.moveToTrash (juce::File()));
    EXPECT_FALSE (bin.moveToTrash (temp["Trash"]));
    EXPECT_FALSE (bin.moveToTrash (temp["Trash/files/Day"]));
    EXPECT_FALSE (bin.moveToTrash (temp.getFolder()));   // holds the trash
    EXPECT_TRUE (temp["Trash/files/Day/a.wav"].existsAsFile());
    // Only Day and Link wrote info files; no refusal left one behind.
    EXPECT_EQ (temp["Trash/info"].getNumberOfChildFiles (juce::File::findFiles), 2);
}

TEST (RecycleBin, TheUsersTrashFollowsXdgDataHome)
{
    TempFolder temp;
    ::setenv ("XDG_DATA_HOME", temp["data"].getFullPathName().toRawUTF8(), 1);
    // An absolute XDG_DATA_HOME puts the user's trash at its "Trash" subfolder.
    EXPECT_EQ (RecycleBin::getUserHomeTrashFolder(), temp["data/Trash"]);

    const auto take = write (temp["take.wav"], "take");
    EXPECT_TRUE (moveToRecycleBin (take));
    EXPECT_EQ (temp["data/Trash/files/take.wav"].loadFileAsString(), "take");

    ::setenv ("XDG_DATA_HOME", "relative/data", 1);
    // A relative XDG_DATA_HOME is ignored and the default below the home folder is used.
    EXPECT_EQ (RecycleBin::getUserHomeTrashFolder(),
               juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share/Trash"));
    ::unsetenv ("XDG_DATA_HOME");
}

TEST (RecycleBin, AnotherVolumeUsesItsOwnTrash)
{
    TempFolder temp;
    struct stat here {}, there {};

    // Runs only where "/dev/shm" is a separate, writable file system; otherwise the test is
    // skipped.
    if (::stat (temp.getFolder().getFullPathName().toRawUTF8(), &here) != 0 || ::stat ("/dev/shm", &there) != 0
        || here.st_dev == there.st_dev || ::access ("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second volume here";

    const juce::File top ("/dev/shm");
    // A file on another volume goes to ".Trash-<uid>" at that volume's top, not to the home trash.
    const auto volumeTrash = top.getChildFile (".Trash-" + juce::String ((juce::int64) ::getuid()));
    // Remembered so the cleanup removes the volume trash only if this test created it.
    const bool trashExisted = volumeTrash.exists();
    const auto folder = top.getNonexistentChildFile ("wavorium-test-", {}, false);
    const auto take = write (folder.getChildFile ("Day 1/take.wav"), "take");

    const RecycleBin bin (temp["home/Trash"]);
    EXPECT_EQ (bin.getTrashFolderFor (take), volumeTrash);
    EXPECT_TRUE (bin.moveToTrash (take));
    EXPECT_FALSE (take.exists());
    EXPECT_FALSE (temp["home/Trash/files/take.wav"].exists());

    // Find our entry: other programs may share this trash.
    juce::File trashed, infoFile;

    // Entries are matched by their Path value, which here is relative to the volume top and so
    // lacks the leading "/dev/shm/".
    for (auto& entry : volumeTrash.getChildFile ("info").findChildFiles (juce::File::findFiles, false, "take*.trashinfo"))
    {
        if (readInfo (entry).path == RecycleBin::encodeTrashInfoPath (folder.getFileName() + "/Day 1/take.wav"))
        {
            infoFile = entry;
            // Dropping ".trashinfo" from the info file's name gives the entry's name in "files".
            trashed = volumeTrash.getChildFile ("files").getChildFile (entry.getFileNameWithoutExtension());
        }
    }

    ASSERT_TRUE (infoFile.existsAsFile()) << "no info with the path relative to the volume's top folder";
    EXPECT_TRUE (readInfo (infoFile).wellFormed);
    EXPECT_EQ (trashed.loadFileAsString(), "take");

    trashed.deleteFile();
    infoFile.deleteFile();
    folder.deleteRecursively();

    if (! trashExisted)
        volumeTrash.deleteRecursively();
}

TEST (RecycleBin, AHomeTrashLinkIsUsedAndALinkToTheTrashMovesAsALink)
{
    TempFolder temp;
    temp["RealTrash"].createDirectory();
    ASSERT_EQ (::symlink (temp["RealTrash"].getFullPathName().toRawUTF8(), temp["Trash"].getFullPathName().toRawUTF8()), 0);
    // The home trash is a link; it is followed, so entries land in RealTrash.
    const RecycleBin bin (temp["Trash"]);

    EXPECT_TRUE (bin.moveToTrash (write (temp["take.wav"], "take")));
    EXPECT_EQ (temp["RealTrash/files/take.wav"].loadFileAsString(), "take");

    // Only the link goes, so the trash it points at is no reason to refuse.
    ASSERT_EQ (::symlink (temp.getFolder().getFullPathName().toRawUTF8(), temp["RealTrash/../Shortcut"].getFullPathName().toRawUTF8()), 0);
    // Only the link moves, so pointing at an ancestor of the trash is not a reason to refuse it.
    EXPECT_TRUE (bin.moveToTrash (temp["Shortcut"]));
    EXPECT_TRUE (isLink (temp["RealTrash/files/Shortcut"]));
    EXPECT_EQ (temp["RealTrash/files/take.wav"].loadFileAsString(), "take");
}

TEST (RecycleBin, NamesTooLongForTheTrashAreShortenedOnACharacterBoundary)
{
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    const auto n = [] (int count) { return juce::String::repeatedString ("n", count); };
    const auto e = [&] (int count) { return juce::String::repeatedString (utf8 ("\xc3\xa9"), count); };          // 2 bytes each
    const auto mic = [&] (int count) { return juce::String::repeatedString (utf8 ("\xf0\x9f\x8e\x99"), count); }; // 4 bytes each

    struct Case
    {
        juce::String name;
        int attempt;
        juce::String expected;
    };

    // 245 bytes: what is left of 255 beside ".trashinfo".
    const Case cases[] = {
        { "take.wav", 1, "take.wav" },
        { "take.wav", 3, "take.3.wav" },
        { ".cfg", 2, ".cfg.2" },
        { n (241) + ".wav", 1, n (241) + ".wav" },
        { n (251) + ".wav", 1, n (241) + ".wav" },
        { n (251) + ".wav", 12, n (238) + ".12.wav" },
        { n (255), 1, n (245) },
        { n (255), 2, n (243) + ".2" },
        { "Take_" + e (123) + ".wav", 1, "Take_" + e (118) + ".wav" },        // 5 + 236 + 4 bytes
        { "Take_" + e (123) + ".wav", 2, "Take_" + e (117) + ".2.wav" },      // 5 + 234 + 6 bytes
        { "a" + mic (62) + ".wav", 1, "a" + mic (60) + ".wav" },              // 1 + 240 + 4 bytes
        { "x." + n (248), 1, "x." + n (243) },                                // an extension that long is cut like a name
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name + " " + juce::String (c.attempt));
        // trashNameFor keeps the name on attempt 1, inserts ".N" before the extension on later
        // attempts, then cuts the stem until the UTF-8 bytes fit the budget. For instance
        // n(251)+".wav" is 255 bytes; with 245 allowed the stem drops to 241, and ".12" takes
        // three more, leaving 238.
        const auto name = RecycleBin::trashNameFor (c.name, c.attempt, 245);
        EXPECT_EQ (name, c.expected);
        // The result never exceeds the budget in bytes.
        EXPECT_LE ((int) name.getNumBytesAsUTF8(), 245);
        // Cutting stops on a character boundary, so no multi-byte sequence is split and the name
        // stays valid UTF-8.
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (name.toRawUTF8(), 1000));
    }
}

TEST (RecycleBin, TakesFilesWithTheLongestNamesAndKeepsTheirWholePaths)
{
    TempFolder temp;
    const RecycleBin bin (temp["data/Trash"]);
    const auto longName = "Take_" + juce::String::repeatedString (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9")), 123) + ".wav";
    // 5 + 246 + 4 bytes: the longest name common file systems allow, leaving no room for
    // ".trashinfo" unless shortened.
    ASSERT_EQ (longName.getNumBytesAsUTF8(), (size_t) 255);

    // Written in place: a replacement by a temporary file would need a longer name than the longest.
    const auto writeInPlace = [] (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk() && out.writeText (text, false, false, nullptr));
        return file;
    };

    // Two files of one long name, from two folders: one shortened name each, made unique.
    const auto first = writeInPlace (temp["A"].getChildFile (longName), "A");
    const auto second = writeInPlace (temp["B"].getChildFile (longName), "B");
    ASSERT_TRUE (first.existsAsFile() && second.existsAsFile());
    // Both shorten to the same name, so the second one also takes a number to stay unique.
    EXPECT_TRUE (bin.moveToTrash (first));
    EXPECT_TRUE (bin.moveToTrash (second));
    EXPECT_FALSE (first.exists());
    EXPECT_FALSE (second.exists());

    juce::StringArray restored;

    for (const auto& info : temp["data/Trash/info"].findChildFiles (juce::File::findFiles, false))
    {
        // The info name, the trashed name plus ".trashinfo", must itself fit in 255 bytes.
        EXPECT_LE (info.getFileName().getNumBytesAsUTF8(), (size_t) 255);
        const auto trashed = temp["data/Trash/files"].getChildFile (info.getFileNameWithoutExtension());
        ASSERT_TRUE (trashed.existsAsFile()) << trashed.getFullPathName();
        const auto text = readInfo (info);
        EXPECT_TRUE (text.wellFormed);
        const auto path = juce::URL::removeEscapeChars (text.path);
        // Shortening touches only the trashed name; the recorded path keeps the whole original
        // name.
        EXPECT_EQ (juce::File (path).getFileName(), longName);
        restored.add (path + " " + trashed.loadFileAsString());
    }

    // Sorted because the directory listing has no fixed order; folder "A" sorts before "B".
    restored.sort (false);
    EXPECT_EQ (restored.joinIntoString ("\n"), first.getFullPathName() + " A\n" + second.getFullPathName() + " B");

    // The peer lists both under their whole paths.
    if (testing_support::findProgram ("trash-list").isNotEmpty())
    {
        // The user's trash lookup is pointed at this test's data folder through the environment of
        // trash-list, which must then read both info files.
        const auto list = testing_support::runProgram ({ "env", "XDG_DATA_HOME=" + temp["data"].getFullPathName(), "trash-list" });
        EXPECT_TRUE (list.output.contains (first.getFullPathName())) << list.output;
        EXPECT_TRUE (list.output.contains (second.getFullPathName())) << list.output;
    }
}
