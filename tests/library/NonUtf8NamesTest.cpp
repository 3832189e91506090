#include "app/AppClipboard.h"
#include "app/DiskName.h"
#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"
#include "library/BatchRenamePane.h"
#include "library/FileListFolderScan.h"
#include "library/FileListTestSupport.h"
#include "library/FileOperationTestSupport.h"
#include "library/FileTransfer.h"
#include "library/LibraryRepositoryImpl.h"
#include "support/ComponentTestSupport.h"
#include "support/RawNames.h"

#include <gtest/gtest.h>
#include <functional>

using namespace filelist_test;
using namespace raw_names;

namespace
{
/** Names as older systems wrote them, and valid look-alikes, each file with content of its own. */
const std::vector<std::pair<std::string, bool>> fileNames {
    { "caf\xe9.wav", false },                 // Latin-1
    { "caf\t.wav", true },                    // what the Latin-1 name decoded into
    { "\x93take\x94.wav", false },            // Windows-1252 quotes
    { "a\x80" "bcdefghijklmn.wav", false },   // a lone continuation byte
    { "x\xc0\xaf" "y.wav", false },           // an overlong '/'
    { "take\xe2\x82", false },                // a sequence cut short at the end
    { "caf\xc3\xa9.wav", true },              // NFC
    { "cafe\xcc\x81.wav", true },             // NFD
    { "\xe2\x82\xac" "5.wav", true },         // three bytes
    { "\xf0\x9f\x8e\xb5.wav", true },         // four bytes
};

std::string wavBytes (int frames)
{
    WavShape shape;
    shape.frames = frames;
    const auto block = makeWav (shape);
    return std::string (static_cast<const char*> (block.getData()), block.getSize());
}

void writeNames (const std::string& folder)
{
    int frames = 100;

    for (const auto& [name, valid] : fileNames)
        ASSERT_TRUE (writeFile (folder + "/" + name, wavBytes (frames += 10)));
}

juce::File childOf (const juce::File& folder, const std::string& name)
{
    return juce::File::createFileWithoutCheckingPath (folder.getFullPathName() + "/" + DiskName::fromBytes (name.c_str()));
}
} // namespace

// The folder walk of the file list: every name is listed once under a text of its own; the names that
// are not valid UTF-8, and only those, are recognised; the others keep their bytes.
TEST (NonUtf8Names, TheFileListWalkListsEachNameApartAndRecognisesTheUnreadable)
{
    RawTempFolder temp;
    writeNames (temp.path());
    ASSERT_TRUE (makeFolder (temp.path() + "/d\xe9"));
    ASSERT_TRUE (writeFile (temp.path() + "/d\xe9/x.wav", wavBytes (50)));

    for (const auto recurse : { false, true })
    {
        FileListFolderScan::Request request;
        request.folder = temp.getFolder();
        request.recurseSubfolders = recurse;
        request.showUnsupportedFiles = true;
        const auto files = FileListFolderScan::listFiles (request, [] { return false; });

        // A folder whose own name is unreadable is never entered: its path names another folder.
        ASSERT_EQ (files.size(), fileNames.size());
        std::set<std::string> seen;

        for (const auto& file : files)
        {
            const std::string name = file.getFileName().toRawUTF8();
            EXPECT_TRUE (seen.insert (name).second);
            const auto found = std::find_if (fileNames.begin(), fileNames.end(), [&] (auto& n)
            {
                return childOf (temp.getFolder(), n.first) == file;
            });

            ASSERT_NE (found, fileNames.end()) << name;
            EXPECT_EQ (DiskName::isUnreadable (file), ! found->second) << found->first;

            if (found->second)
                EXPECT_EQ (bytesOf (file), temp.path() + "/" + found->first);
        }
    }
}

// The model lists the same rows: two names that decode alike stay two rows, each with its own file;
// deleting or trashing an unreadable one, alone or with others, leaves every file in place and listed.
TEST (NonUtf8Names, TheModelKeepsRowsApartAndNeverDeletesThroughAnotherPath)
{
    ModelFixture fx;
    const ScopedRawCleanup cleanup (fx.files.getFolder());
    const auto folder = bytesOf (fx.files.getFolder());
    writeNames (folder);
    testing_support::TempFolder data;
    const ScopedDataHome dataHome (data.getFolder());

    fx.makeModel().setShowUnsupportedFiles (true);
    fx.listAndWait (fx.files.getFolder());
    ASSERT_EQ (fx.model->getNumItems(), (int) fileNames.size());

    const auto before = snapshot (folder);
    const auto plain = childOf (fx.files.getFolder(), "caf\xc3\xa9.wav");

    for (const auto& [name, valid] : fileNames)
    {
        if (valid)
            continue;

        SCOPED_TRACE (name);
        const auto file = childOf (fx.files.getFolder(), name);
        int rows = 0;

        for (int i = 0; i < fx.model->getNumItems(); ++i)
            rows += fx.model->getItem (i)->first().path == file ? 1 : 0;

        EXPECT_EQ (rows, 1);

        // Alone or after a file that could go: the files chosen together stay together.
        for (const auto toTrash : { true, false })
        {
            for (const auto& chosen : { juce::Array<juce::File> { file }, juce::Array<juce::File> { plain, file } })
            {
                juce::String error;
                EXPECT_FALSE (fx.model->deleteFiles (chosen, toTrash, &error));
                EXPECT_EQ (error, DiskName::refusal (file));
            }
        }
    }

    ASSERT_TRUE (fx.waitIdle());
    EXPECT_EQ (snapshot (folder), before);
    EXPECT_EQ (fx.model->getNumItems(), (int) fileNames.size());
    EXPECT_TRUE (namesIn (bytesOf (data.getFolder()) + "/Trash/files").empty());
}

// Every row shows its file's own dates and size, read through the name's bytes, whether or not the
// name is valid UTF-8; nothing shows the start of 1970.
TEST (NonUtf8Names, EveryRowShowsItsFilesOwnDatesAndSize)
{
    ModelFixture fx;
    const ScopedRawCleanup cleanup (fx.files.getFolder());
    const auto folder = bytesOf (fx.files.getFolder());
    writeNames (folder);

    // Each file modified an hour after the one before, long before now.
    std::map<std::string, juce::int64> modified;
    time_t when = 1600000000;

    for (const auto& [name, valid] : fileNames)
    {
        const struct timespec times[2] = { { when, 0 }, { when, 0 } };
        ASSERT_EQ (::utimensat (AT_FDCWD, (folder + "/" + name).c_str(), times, 0), 0) << name;
        modified[name] = (juce::int64) when * 1000;
        when += 3600;
    }

    fx.makeModel().setShowUnsupportedFiles (true);
    fx.listAndWait (fx.files.getFolder());
    ASSERT_EQ (fx.model->getNumItems(), (int) fileNames.size());

    for (const auto& [name, valid] : fileNames)
    {
        SCOPED_TRACE (name);
        const auto file = childOf (fx.files.getFolder(), name);
        const FileListModel::FileItem* item = nullptr;

        for (int i = 0; i < fx.model->getNumItems(); ++i)
            if (fx.model->getItem (i)->first().path == file)
                item = &fx.model->getItem (i)->first();

        ASSERT_NE (item, nullptr);
        struct statx status {};
        ASSERT_EQ (::statx (AT_FDCWD, (folder + "/" + name).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &status), 0);
        const auto born = (status.stx_mask & STATX_BTIME) != 0 ? (juce::int64) status.stx_btime.tv_sec * 1000 : modified[name];

        EXPECT_EQ (item->modified, modified[name]);
        EXPECT_EQ (item->created, born);
        EXPECT_EQ (item->size, (juce::int64) status.stx_size);
        EXPECT_GT (item->size, 0);

        // Its audio is never read: the recording is refused until it is renamed.
        EXPECT_EQ (item->numChannels > 0, valid);
    }
}

// The rename bar on rows that include such a name: refused with the message, nothing renamed.
TEST (NonUtf8Names, TheRenameBarRefusesAnUnreadableName)
{
    ModelFixture fx;
    const ScopedRawCleanup cleanup (fx.files.getFolder());
    const auto folder = bytesOf (fx.files.getFolder());
    writeNames (folder);
    fx.listAndWait (fx.files.getFolder());
    const auto before = snapshot (folder);

    BatchRenamePane bar (fx.context.get(), fx.model.get());
    juce::StringArray errors;
    bar.setErrorBox ([&] (const juce::String& message) { errors.add (message); });
    bar.setBounds (0, 0, 600, 88);

    juce::SparseSet<int> rows;
    rows.addRange ({ 0, fx.model->getNumItems() });
    bar.setSelectedRows (rows);
    bar.getPrefixField().setText ("x_", juce::dontSendNotification);
    bar.getEnterButton().triggerClick();

    // The rename itself refuses the whole plan: said once, by the model, before anything moves.
    testing_support::pumpUntil ([&] { return ! errors.isEmpty() || ! fx.errors.isEmpty(); });
    errors.addArray (fx.errors);
    ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
    EXPECT_TRUE (errors[0].contains ("is not valid UTF-8")) << errors[0];
    ASSERT_TRUE (fx.waitIdle());
    EXPECT_TRUE (snapshot (folder) == before);
    EXPECT_FALSE (fx.model->canUndoRename());
}

// The library scan and the folder tree's children: folders of every name are listed apart, the
// unreadable ones recognised and never entered; a root whose own path is unreadable is refused when
// added and never scanned.
TEST (NonUtf8Names, TheLibraryScanListsFoldersApartAndNeverEntersAnUnreadableOne)
{
    RawTempFolder temp;

    for (const auto& [name, valid] : fileNames)
    {
        ASSERT_TRUE (makeFolder (temp.path() + "/" + name));
        ASSERT_TRUE (makeFolder (temp.path() + "/" + name + "/inner"));
    }

    const auto root = LibraryRepository::buildNode (temp.getFolder());
    ASSERT_EQ (root->children.size(), (int) fileNames.size());

    for (auto* child : root->children)
    {
        const auto found = std::find_if (fileNames.begin(), fileNames.end(), [&] (auto& n)
        {
            return childOf (temp.getFolder(), n.first) == child->folder;
        });

        ASSERT_NE (found, fileNames.end());
        EXPECT_EQ (DiskName::isUnreadable (child->folder), ! found->second);
        EXPECT_EQ (child->children.size(), found->second ? 1 : 0) << found->first;
    }

    testing_support::TempFolder settings;
    AppContext context (settings["settings.xml"], AppContext::makeSettingsOptions(), 1024);
    LibraryRepositoryImpl repository (&context);
    juce::String error;
    const auto unreadableRoot = childOf (temp.getFolder(), "caf\xe9.wav");
    EXPECT_FALSE (repository.addFolder (unreadableRoot, &error));
    EXPECT_TRUE (error.contains ("not valid UTF-8")) << error;
    EXPECT_TRUE (error.contains (temp.getFolder().getFullPathName().quoted())) << error;
    EXPECT_TRUE (repository.getFolders().isEmpty());
    EXPECT_TRUE (LibraryRepository::buildNode (juce::File::createFileWithoutCheckingPath (
        heldAsText (temp.path() + "/caf\xe9.wav")))->children.isEmpty());

    // A folder holding such a name is not deleted for good (the framework's walk would go astray).
    ASSERT_TRUE (repository.addFolder (temp.getFolder(), &error));
    const auto before = snapshot (temp.path());
    const auto holder = temp.getFolder().getChildFile ("caf\xc3\xa9.wav");   // a readable folder name
    ASSERT_TRUE (writeFile (bytesOf (holder) + "/r\xe9", "x"));
    EXPECT_FALSE (repository.deleteFolder (holder, false, &error));
    EXPECT_EQ (error, DiskName::refusal (childOf (holder, "r\xe9")));
    EXPECT_TRUE (exists (bytesOf (holder) + "/r\xe9"));
    ::unlink ((bytesOf (holder) + "/r\xe9").c_str());
    EXPECT_EQ (snapshot (temp.path()), before);
}

// A library folder whose path is not valid UTF-8, met at start-up: kept as the user set it, never
// scanned, and said in an "ERROR" box.
TEST (NonUtf8Names, ALibraryFolderWithAnUnreadablePathIsSaidAtStartUpAndNeverScanned)
{
    RawTempFolder temp;
    ASSERT_TRUE (makeFolder (temp.path() + "/d\xe9"));
    ASSERT_TRUE (makeFolder (temp.path() + "/d\xe9/inner"));
    const auto root = childOf (temp.getFolder(), "d\xe9");

    testing_support::TempFolder settings;
    AppContext context (settings["settings.xml"], AppContext::makeSettingsOptions(), 1024);
    juce::XmlElement library ("FolderTreeList");
    library.createNewChildElement ("Path")->addTextElement (root.getFullPathName());
    context.settings.setValue ("Library", &library);

    {
        LibraryRepositoryImpl repository (&context);
        ASSERT_EQ (repository.getFolders().size(), 1);
        EXPECT_EQ (repository.getFolders()[0]->folder, root);
        EXPECT_TRUE (repository.getFolders()[0]->children.isEmpty());
    }

    using testing_support::countOnDesktop;
    ASSERT_TRUE (testing_support::pumpUntil ([] { return countOnDesktop<juce::AlertWindow>() > 0; }));
    auto* box = testing_support::findOnDesktop<juce::AlertWindow>();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "ERROR");
    box->exitModalState (0);
    testing_support::pumpUntil ([] { return countOnDesktop<juce::AlertWindow>() == 0; });

    // The library is kept as it was: the folder is still in the settings.
    const auto stored = context.settings.getXmlValue ("Library");
    ASSERT_NE (stored, nullptr);
    ASSERT_NE (stored->getChildByName ("Path"), nullptr);
    EXPECT_EQ (stored->getChildByName ("Path")->getAllSubText(), root.getFullPathName()) << context.settings.getValue ("Library");
}

// Paste and drop: a source or target whose path is unreadable, or a folder to copy holding such a
// name, is refused with the message, and nothing on disk changes; the trash takes nothing of it.
TEST (NonUtf8Names, PastesDropsAndTheTrashRefuseUnreadablePaths)
{
    RawTempFolder temp;
    ASSERT_TRUE (makeFolder (temp.path() + "/names"));
    ASSERT_TRUE (makeFolder (temp.path() + "/plain"));
    ASSERT_TRUE (makeFolder (temp.path() + "/d\xe9"));
    writeNames (temp.path() + "/names");
    ASSERT_TRUE (writeFile (temp.path() + "/plain/plain.wav", wavBytes (20)));
    const auto names = temp.getFolder().getChildFile ("names");
    const auto plain = temp.getFolder().getChildFile ("plain");
    const auto unreadableFolder = childOf (temp.getFolder(), "d\xe9");
    const auto latin = childOf (names, "caf\xe9.wav");
    const auto heldRaw = heldAsText (temp.path() + "/names/caf\xe9.wav");

    testing_support::TempFolder data;
    const ScopedDataHome dataHome (data.getFolder());
    const auto before = snapshot (temp.path());

    struct Case
    {
        const char* what;
        juce::StringArray sources;
        juce::File folder;
        bool cut;
        bool drop;
    };

    const std::vector<Case> cases {
        { "copy a Latin-1 name",           juce::StringArray (latin.getFullPathName()), plain, false, false },
        { "cut a Latin-1 name",            juce::StringArray (latin.getFullPathName()), plain, true, false },
        { "drop a raw Latin-1 path",       juce::StringArray (heldRaw), plain, false, true },
        { "paste into an unreadable folder", juce::StringArray (plain.getChildFile ("plain.wav").getFullPathName()), unreadableFolder, false, false },
        { "drop into an unreadable folder",  juce::StringArray (plain.getChildFile ("plain.wav").getFullPathName()), unreadableFolder, false, true },
        { "copy a folder holding one",     juce::StringArray (names.getFullPathName()), plain, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AppClipboard clipboard;
        AppNotificationCenter notices;
        juce::StringArray errors;
        const ErrorBox errorBox = [&] (const juce::String& m) { errors.add (m); };

        if (c.drop)
        {
            dropFilesInto (notices, c.sources, c.folder, errorBox);
        }
        else
        {
            clipboard.setItem (AppClipboard::fileListKey, new CbFileList (c.sources));

            if (c.cut)
                clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());

            pasteIntoFolderTree (clipboard, notices, c.folder, errorBox, {});
        }

        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].contains ("is not valid UTF-8. Change it with another program first.")) << errors[0];
        EXPECT_EQ (snapshot (temp.path()), before);
    }

    EXPECT_FALSE (RecycleBin().moveToTrash (latin));
    EXPECT_FALSE (RecycleBin().moveToTrash (juce::File::createFileWithoutCheckingPath (heldRaw)));
    EXPECT_EQ (snapshot (temp.path()), before);
    EXPECT_TRUE (namesIn (bytesOf (data.getFolder()) + "/Trash/files").empty());
}

// A move of a folder holding such a name to another file system, which is a copy and a delete, is
// refused with the message its copy gets, before anything moves; within one file system the move is
// a rename that leaves the name as it is.
TEST (NonUtf8Names, AMoveOfAFolderHoldingOneToAnotherFileSystemIsRefusedLikeItsCopy)
{
    RawTempFolder temp;
    const auto other = file_operation_test::otherVolumeFolder (temp.getFolder());

    if (other == juce::File())
        GTEST_SKIP() << "no second file system here";

    const ScopedRawCleanup otherCleanup (other);
    ASSERT_TRUE (makeFolder (temp.path() + "/Day") && makeFolder (temp.path() + "/Day/Sub") && makeFolder (temp.path() + "/plain"));
    writeNames (temp.path() + "/Day/Sub");
    const auto day = temp.getFolder().getChildFile ("Day");
    const auto before = snapshot (temp.path());
    const auto dayBefore = snapshot (temp.path() + "/Day");

    const auto pasteCut = [&] (const juce::File& into)
    {
        AppClipboard clipboard;
        AppNotificationCenter notices;
        juce::StringArray errors;
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (juce::StringArray (day.getFullPathName())));
        clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
        pasteIntoFolderTree (clipboard, notices, into, [&] (const juce::String& m) { errors.add (m); }, {});
        return errors;
    };

    const auto refused = pasteCut (other);
    ASSERT_EQ (refused.size(), 1);
    EXPECT_TRUE (refused[0].contains ("in the folder " + day.getChildFile ("Sub").getFullPathName().quoted()
                                      + " is not valid UTF-8. Change it with another program first.")) << refused[0];
    EXPECT_EQ (snapshot (temp.path()), before);
    EXPECT_TRUE (namesIn (bytesOf (other)).empty());
    EXPECT_FALSE (moveWithoutReplacing (day, other.getChildFile ("Day")));
    EXPECT_EQ (snapshot (temp.path()), before);

    EXPECT_TRUE (pasteCut (temp.getFolder().getChildFile ("plain")).isEmpty());
    EXPECT_EQ (snapshot (temp.path() + "/plain/Day"), dayBefore);
    EXPECT_FALSE (exists (temp.path() + "/Day"));
    other.deleteRecursively();
}

// The file operations refuse a path that holds such a name by themselves, whatever road calls them,
// and checkNamesAreText gives the one text that says why; nothing on disk changes.
TEST (NonUtf8Names, TheFileOperationsRefuseSuchNamesThemselves)
{
    RawTempFolder temp;
    ASSERT_TRUE (makeFolder (temp.path() + "/names") && makeFolder (temp.path() + "/plain") && makeFolder (temp.path() + "/d\xe9"));
    writeNames (temp.path() + "/names");
    ASSERT_TRUE (writeFile (temp.path() + "/plain/plain.wav", wavBytes (20)));
    const auto names = temp.getFolder().getChildFile ("names");
    const auto plain = temp.getFolder().getChildFile ("plain");
    const auto plainFile = plain.getChildFile ("plain.wav");
    const auto latin = childOf (names, "caf\xe9.wav");
    const auto latinFolder = childOf (temp.getFolder(), "d\xe9");
    const auto before = snapshot (temp.path());

    struct Case
    {
        const char* what;
        juce::File source, target;
        bool walksSource;
        std::function<bool()> act;
    };

    const std::vector<Case> cases {
        { "move such a file",               latin, plain.getChildFile ("x.wav"), false, [&] { return moveWithoutReplacing (latin, plain.getChildFile ("x.wav")); } },
        { "move into such a folder",        plainFile, latinFolder.getChildFile ("plain.wav"), false, [&] { return moveWithoutReplacing (plainFile, latinFolder.getChildFile ("plain.wav")); } },
        { "copy such a file",               latin, plain.getChildFile ("x.wav"), false, [&] { return copyFileWithoutReplacing (latin, plain.getChildFile ("x.wav")); } },
        { "copy into such a folder",        plainFile, latinFolder.getChildFile ("plain.wav"), false, [&] { return copyFileWithoutReplacing (plainFile, latinFolder.getChildFile ("plain.wav")); } },
        { "copy a folder holding one",      names, plain.getChildFile ("names"), true, [&] { return copyFolderWithoutReplacing (names, plain.getChildFile ("names")); } },
        { "new folder inside such a folder", latinFolder, latinFolder.getChildFile ("new"), false, [&] { return createNewFolder (latinFolder.getChildFile ("new")); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto refusal = checkNamesAreText (c.source, c.target, c.walksSource);
        EXPECT_TRUE (refusal.endsWith ("is not valid UTF-8. Change it with another program first.")) << refusal;
        EXPECT_FALSE (c.act());
        EXPECT_EQ (snapshot (temp.path()), before);
    }

    // A rename of the folder that holds them walks nothing and names nothing unreadable.
    EXPECT_EQ (checkNamesAreText (names, plain.getChildFile ("names"), false), "");
    EXPECT_EQ (checkNamesAreText (plainFile, names.getChildFile ("plain.wav"), false), "");
}
