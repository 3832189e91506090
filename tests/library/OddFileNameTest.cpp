#include "app/FolderChild.h"
#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"
#include "library/FileListTestSupport.h"
#include "library/LibraryRepositoryImpl.h"
#include "support/OddNames.h"

#include <sys/stat.h>

using namespace filelist_test;
using odd_names::ScopedHome;
using Flags = FileListModel::RenameItemsContext;

/*  Names that begin with '~' (and a few harmless look-alikes) through every path that joins a folder and
    a name. Home and the working folder lie inside the test's folder and hold decoys where such a name
    would lead if it were read as "~user/..." or as a relative path; they must end up exactly as they were. */

namespace
{
juce::String stemOf (const juce::String& name)
{
    return name.endsWith (".wav") ? name.dropLastCharacters (4) : name;
}

/** The names directly in the folder, sorted. */
juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    return names;
}

juce::StringArray sorted (juce::StringArray names)
{
    names.sort (false);
    return names;
}

juce::SparseSet<int> rowsNamed (const ModelFixture& fx, const juce::StringArray& names)
{
    juce::SparseSet<int> rows;

    for (const auto& name : names)
    {
        const auto index = fx.rowIndex (name);
        EXPECT_GE (index, 0) << name;
        rows.addRange ({ index, index + 1 });
    }

    return rows;
}

/** Decoys where the framework would take a name beginning with '~', and the snapshot of the scope. */
juce::String plantDecoys (const ScopedHome& scope, const juce::String& name)
{
    WavShape decoy;
    decoy.channels = 2;
    decoy.sampleRate = 22050.0;
    writeWav (folderChild (scope.work, name), decoy);
    writeWav (folderChild (scope.work, "~" + name), decoy);
    writeWav (folderChild (scope.home, "take.wav"), decoy);
    folderChild (scope.home, "Day").createDirectory();
    return scope.snapshot();
}

juce::int64 sizeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (juce::int64) info.st_size : -1;
}
} // namespace

TEST (OddFileNames, ListingRenamingAndTrashingKeepEveryFileInItsFolder)
{
    for (const auto& name : odd_names::names())
    {
        SCOPED_TRACE (name.toStdString());
        testing_support::TempFolder outside;
        ScopedHome scope (outside.getFolder());
        const auto before = plantDecoys (scope, name);

        ModelFixture fx;
        const auto& dir = fx.files.getFolder();
        const auto recording = writeWav (folderChild (dir, name));
        writeWav (folderChild (dir, "plain.wav"));
        const auto recordingSize = sizeOf (recording);
        fx.makeModel().setShowUnsupportedFiles (true);
        fx.listAndWait (dir);

        // Listed with its own data, not the decoy's.
        EXPECT_EQ (sorted (fx.rowNames()), sorted ({ name, "plain.wav" }));
        const auto* row = fx.row (name);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->first().path, recording);
        EXPECT_EQ (row->first().size, recordingSize);

        if (name.endsWith (".wav"))
        {
            EXPECT_EQ (row->first().sampleRate, 48000.0);
            EXPECT_EQ (row->first().numChannels, 1);
        }

        // A typed name, then a prefix for both rows; each undone.
        const auto renameAndUndo = [&] (const juce::StringArray& rows, const juce::String& prefix,
                                        const juce::String& target, const juce::String& changeTo,
                                        const juce::StringArray& expected)
        {
            const auto plan = fx.model->prepareRename (rowsNamed (fx, rows), prefix, target, changeTo);
            ASSERT_EQ (plan->flags, 0);
            ASSERT_TRUE (fx.model->commitRename (plan));
            EXPECT_EQ (namesIn (dir), sorted (expected));
            ASSERT_TRUE (fx.waitIdle());
            EXPECT_EQ (sorted (fx.rowNames()), sorted (expected));

            ASSERT_TRUE (fx.model->undoRename());
            EXPECT_EQ (namesIn (dir), sorted ({ name, "plain.wav" }));
            ASSERT_TRUE (fx.waitIdle());
            EXPECT_EQ (sorted (fx.rowNames()), sorted ({ name, "plain.wav" }));
        };

        renameAndUndo ({ "plain.wav" }, "", "plain", stemOf (name) + "2", { name, stemOf (name) + "2.wav" });
        renameAndUndo ({ name, "plain.wav" }, "~", "", "", { "~" + name, "~plain.wav" });

        // A name that holds a separator is no name.
        EXPECT_NE (fx.model->prepareRename (rowsNamed (fx, { name }), "~/", "", "")->flags & Flags::illegalCharacters, 0);

        // The trash keeps the name and records where it came from.
        ASSERT_TRUE (fx.model->deleteItems (rowsNamed (fx, { name }), true));
        EXPECT_EQ (namesIn (dir), juce::StringArray ({ "plain.wav" }));
        const auto trash = scope.data.getChildFile ("Trash");
        EXPECT_EQ (sizeOf (folderChild (trash.getChildFile ("files"), name)), recordingSize);
        EXPECT_TRUE (folderChild (trash.getChildFile ("info"), name + ".trashinfo").loadFileAsString()
                         .contains ("\nPath=" + RecycleBin::encodeTrashInfoPath (recording.getFullPathName()) + "\n"));

        fx.destroyModel();
        EXPECT_EQ (scope.snapshot(), before);
    }
}

TEST (OddFileNames, LibraryFoldersCopiesAndMovesStayInTheirFolder)
{
    for (const auto& name : odd_names::names())
    {
        SCOPED_TRACE (name.toStdString());
        testing_support::TempFolder outside;
        ScopedHome scope (outside.getFolder());
        const auto before = plantDecoys (scope, name);

        testing_support::TempFolder temp;
        AppContext context (temp["settings.xml"], AppContext::makeSettingsOptions(), 16);
        const auto root = temp["Rec"];
        const auto day = temp["Rec/Day"];
        ASSERT_TRUE (folderChild (root, name).getChildFile ("inner").createDirectory().wasOk());
        ASSERT_TRUE (day.createDirectory().wasOk());

        {
            LibraryRepositoryImpl repository (&context);
            ASSERT_TRUE (repository.addFolder (root, nullptr));

            // The scan lists the folder under its own name and enters it.
            const auto* tree = repository.getFolders()[0];
            const LibraryRepository::Node* found = nullptr;

            for (auto* child : tree->children)
                if (child->folder == folderChild (root, name))
                    found = child;

            ASSERT_NE (found, nullptr);
            ASSERT_EQ (found->children.size(), 1);
            EXPECT_EQ (found->children[0]->folder, folderChild (root, name).getChildFile ("inner"));

            // A new folder, then a rename to a name with '~' in front.
            EXPECT_FALSE (repository.createFolder (day, "~/x"));
            EXPECT_TRUE (repository.createFolder (day, name));
            EXPECT_TRUE (folderChild (day, name).isDirectory());
            const auto renamed = siblingFile (folderChild (day, name), "~" + name);
            EXPECT_TRUE (repository.renameFolder (folderChild (day, name), renamed));
            EXPECT_EQ (namesIn (day), juce::StringArray ({ "~" + name }));

            // A folder of that name goes to the trash as itself.
            EXPECT_TRUE (repository.deleteFolder (renamed, true));
            EXPECT_EQ (namesIn (day), juce::StringArray());
            EXPECT_TRUE (folderChild (scope.data.getChildFile ("Trash/files"), "~" + name).isDirectory());
        }

        // A folder holding entries of that name is copied and moved whole.
        const auto source = temp["source"];
        ASSERT_TRUE (source.createDirectory().wasOk());
        ASSERT_TRUE (folderChild (source, name).replaceWithText ("take"));
        ASSERT_TRUE (folderChild (source, "~" + name).getChildFile ("inner.wav").create().wasOk());

        ASSERT_TRUE (copyFolderWithoutReplacing (source, temp["copy"]));
        EXPECT_EQ (namesIn (temp["copy"]), namesIn (source));
        EXPECT_EQ (folderChild (temp["copy"], name).loadFileAsString(), "take");
        EXPECT_TRUE (folderChild (temp["copy"], "~" + name).getChildFile ("inner.wav").existsAsFile());

        // Across file systems a move is a copy and a delete: the copy must stay in its folder as well.
        struct stat here {}, shm {};
        const auto otherVolume = ::stat (temp.getFolder().getFullPathName().toRawUTF8(), &here) == 0
                              && ::stat ("/dev/shm", &shm) == 0 && here.st_dev != shm.st_dev && ::access ("/dev/shm", W_OK) == 0;
        const auto target = otherVolume ? juce::File ("/dev/shm").getNonexistentChildFile ("wavorium-test-", {}, false)
                                        : temp["moved"];

        ASSERT_TRUE (moveWithoutReplacing (temp["copy"], target));
        EXPECT_FALSE (temp["copy"].exists());
        EXPECT_EQ (namesIn (target), namesIn (source));
        EXPECT_EQ (folderChild (target, name).loadFileAsString(), "take");

        if (otherVolume)
            target.deleteRecursively (false);

        EXPECT_EQ (scope.snapshot(), before);
    }
}

TEST (OddFileNames, AFolderNamedTildeInALibraryBelowHomeIsScannedAsItself)
{
    // Read as the home folder, "~" would hold the library again, and the scan would never end.
    testing_support::TempFolder outside;
    ScopedHome scope (outside.getFolder());
    const auto root = scope.home.getChildFile ("Recordings");
    ASSERT_TRUE (folderChild (root, "~").getChildFile ("Day").createDirectory().wasOk());

    testing_support::TempFolder settings;
    AppContext context (settings["settings.xml"], AppContext::makeSettingsOptions(), 16);
    LibraryRepositoryImpl repository (&context);
    ASSERT_TRUE (repository.addFolder (root, nullptr));

    const auto* tree = repository.getFolders()[0];
    ASSERT_EQ (tree->children.size(), 1);
    EXPECT_EQ (tree->children[0]->folder, folderChild (root, "~"));
    ASSERT_EQ (tree->children[0]->children.size(), 1);
    EXPECT_EQ (tree->children[0]->children[0]->folder.getFileName(), "Day");
    EXPECT_TRUE (tree->children[0]->children[0]->children.isEmpty());
}
