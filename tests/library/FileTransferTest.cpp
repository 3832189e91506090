/*
 * Tests pasting from the app clipboard, dropping paths into a folder, and the checks that decide
 * whether a file or folder may be copied into a folder. Each table case builds files and folders
 * under a TransferRig, which logs the notices it hears, collects error texts and fills its
 * clipboard with paths. Steps run in order, and an optional hook runs once, after the first
 * clipboard fill. The tree is snapshotted once, just before the first transfer. Afterwards the
 * errors, the notices, the clipboard and the tree are each compared with what the case expects.
 */
#include "app/AppClipboard.h"
#include "app/AppNotificationCenter.h"
#include "library/FileCopyChecks.h"
#include "library/FileTransfer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace
{
/** Every entry below a folder: relative path -> content ("<dir>" for folders); the test files are small. */
std::map<juce::String, juce::String> snapshot (const juce::File& root)
{
    // Keyed by relative path, so comparing two snapshots compares names, folders and contents at
    // once, independent of listing order.
    std::map<juce::String, juce::String> entries;

    // Hidden entries are skipped, so the Ext/.pipe made by one case never appears in a snapshot.
    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories
                                                                               | juce::File::ignoreHiddenFiles))
    {
        const auto& file = entry.getFile();
        // Folders get a marker so that an empty folder still counts as an entry.
        entries[file.getRelativePathFrom (root)] = file.isDirectory() ? juce::String ("<dir>")
                                                                      : file.loadFileAsString();
    }

    return entries;
}

// Owns the temp folder, the clipboard and the notification center. It listens for notices from
// construction until its destructor body ends, and the members are destroyed only after that.
struct TransferRig : AppNotificationCenter::NotificationListener
{
    TransferRig() { notices.addListener (this); }
    ~TransferRig() override { notices.removeListener (this); }

    juce::File at (const juce::String& relative) const
    {
        // The path is built by plain joining, so each name is used as written, such as the
        // backslash in S/a\b.wav.
        return juce::File::createFileWithoutCheckingPath (temp.getFolder().getFullPathName() + "/" + relative);
    }

    juce::String relative (const juce::File& file) const { return file.getRelativePathFrom (temp.getFolder()); }

    void filesCreated (const juce::Array<juce::File>& files) override { record ("created", files); }
    void filesDeleted (const juce::Array<juce::File>& files) override { record ("deleted", files); }
    // Moves are logged without names, and no case expects "moved", so a cut must be reported as
    // deletions and creations.
    void filesMoved (const juce::Array<AppNotificationCenter::FilePair>&) override { log.add ("moved"); }

    void record (const char* kind, const juce::Array<juce::File>& files)
    {
        juce::StringArray names;

        for (const auto& f : files)
            names.add (relative (f));

        // For example, two new files give "created:B/a.wav,B/b.wav".
        log.add (juce::String (kind) + ":" + names.joinIntoString (","));
    }

    // The clipboard is cleared first, so a cut marker from an earlier fill cannot make a new copy
    // into a cut.
    void putOnClipboard (const juce::StringArray& relativePaths, bool cut)
    {
        juce::StringArray paths;

        for (const auto& r : relativePaths)
            paths.add (at (r).getFullPathName());

        clipboard.clear();
        clipboard.setItem (AppClipboard::fileListKey, new CbFileList (paths));

        if (cut)
            clipboard.setItem (AppClipboard::cutMoveMarkerKey, new CbCutMoveMarker());
    }

    // Gives "empty" when no file list is present. Otherwise it gives "cut:" or "copy:", depending
    // on the marker, followed by the relative paths in clipboard order.
    juce::String clipboardState() const
    {
        const auto list = clipboard.getFileList();

        if (list == nullptr)
            return "empty";

        juce::StringArray names;

        for (const auto& p : list->paths)
            names.add (relative (juce::File (p)));

        return (clipboard.getCutMarker() != nullptr ? "cut:" : "copy:") + names.joinIntoString (",");
    }

    testing_support::TempFolder temp;
    AppClipboard clipboard;
    AppNotificationCenter notices;
    juce::StringArray log, errors;
    // Collects messages in errors, so the cases can compare them in order.
    ErrorBox errorBox = [this] (const juce::String& m) { errors.add (m); };
};

// Both paste kinds go through the clipboard, and a drop hands its paths over directly.
enum class Op { copyPaste, cutPaste, drop };

struct Step
{
    Op op;
    juce::StringArray sources;   // relative paths
    const char* folder;          // relative; "" = no folder listed
};

struct TransferCase
{
    const char* name;
    juce::StringArray files;                 // made before the steps, each with its own content
    juce::StringArray folders;               // made before the steps
    std::vector<Step> steps;
    // Expected error texts, in the order they are reported.
    juce::StringArray errors;
    // Expected log lines, in order, as record and filesMoved write them.
    juce::StringArray notices;
    // Expected result of clipboardState after the last step.
    const char* clipboard;
    std::map<juce::String, juce::String> added;   // new path -> the original it copies
    // Paths that the transfers must remove from the tree.
    juce::StringArray gone;
    std::function<void (TransferRig&)> between = {};   // runs after the clipboard is filled
};
} // namespace

TEST (FileTransfer, PastesAndDropsNeverOverwriteAndAnnounceOnlyWhatHappened)
{
    const auto dayTake = juce::String ("Day1/Take.wav");
    // A step with no sources pastes what is already on the clipboard. After a successful cut the
    // clipboard is empty, but a copy stays. A refusal, such as one name already existing, copies
    // nothing at all. When one file fails, the others still go and only they are announced. A path
    // that another file took since it was listed is refused. A file rewritten in place still
    // counts as the one taken.
    const TransferCase cases[] = {
        { "copy to A, then to B", { "S/a.wav", "S/b.wav" }, { "A", "B" },
          { { Op::copyPaste, { "S/a.wav", "S/b.wav" }, "A" }, { Op::copyPaste, {}, "B" } },
          {}, { "created:A/a.wav,A/b.wav", "created:B/a.wav,B/b.wav" }, "copy:S/a.wav,S/b.wav",
          { { "A/a.wav", "S/a.wav" }, { "A/b.wav", "S/b.wav" }, { "B/a.wav", "S/a.wav" }, { "B/b.wav", "S/b.wav" } }, {} },
        { "cut two to B", { "S/a.wav", "S/b.wav", "S/c.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav", "S/b.wav" }, "B" } },
          {}, { "deleted:S/a.wav,S/b.wav", "created:B/a.wav,B/b.wav" }, "empty",
          { { "B/a.wav", "S/a.wav" }, { "B/b.wav", "S/b.wav" } }, { "S/a.wav", "S/b.wav" } },
        { "cut into its own folder", { "S/a.wav" }, {},
          { { Op::cutPaste, { "S/a.wav" }, "S" } },
          { "A file with the same name already exists." }, {}, "cut:S/a.wav", {}, {} },
        { "a folder on the clipboard", { "S/a.wav", "S/Sub/x.wav" }, { "B" },
          { { Op::copyPaste, { "S/a.wav", "S/Sub" }, "B" } },
          { "Copying folders here is not allowed." }, {}, "copy:S/a.wav,S/Sub", {}, {} },
        { "three files, the second existing", { "S/a.wav", "S/b.wav", "S/c.wav", "B/b.wav" }, {},
          { { Op::copyPaste, { "S/a.wav", "S/b.wav", "S/c.wav" }, "B" } },
          { "A file with the same name already exists." }, {}, "copy:S/a.wav,S/b.wav,S/c.wav", {}, {} },
        { "two sources of one name", { dayTake, "Day2/Take.wav" }, { "B" },
          { { Op::cutPaste, { dayTake, "Day2/Take.wav" }, "B" } },
          { "A file with the same name already exists." }, {}, "cut:Day1/Take.wav,Day2/Take.wav", {}, {} },
        { "a backslash is part of the name", { "S/a\\b.wav" }, { "B" },
          { { Op::cutPaste, { "S/a\\b.wav" }, "B" } },
          {}, { "deleted:S/a\\b.wav", "created:B/a\\b.wav" }, "empty", { { "B/a\\b.wav", "S/a\\b.wav" } }, { "S/a\\b.wav" } },
        { "the listed folder removed after listing", { "S/a.wav", "S/b.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav", "S/b.wav" }, "B" } },
          { fileTransferFailedMessage }, {}, "cut:S/a.wav,S/b.wav", {}, {},
          [] (TransferRig& rig) { rig.at ("B").deleteRecursively(); } },
        { "a copy that fails for one file", { "S/a.wav", "S/c.wav" }, { "B" },
          { { Op::copyPaste, { "S/a.wav", "S/gone.wav", "S/c.wav" }, "B" } },
          { fileTransferFailedMessage }, { "created:B/a.wav,B/c.wav" }, "copy:S/a.wav,S/gone.wav,S/c.wav",
          { { "B/a.wav", "S/a.wav" }, { "B/c.wav", "S/c.wav" } }, {} },
        { "a move that fails for one file", { "S/a.wav", "S/c.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav", "S/gone.wav", "S/c.wav" }, "B" } },
          { fileTransferFailedMessage }, { "deleted:S/a.wav,S/c.wav", "created:B/a.wav,B/c.wav" }, "empty",
          { { "B/a.wav", "S/a.wav" }, { "B/c.wav", "S/c.wav" } }, { "S/a.wav", "S/c.wav" } },
        { "a cut whose files have all gone is forgotten after one failed paste", { "S/a.wav", "S/b.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav", "S/b.wav" }, "B" }, { Op::cutPaste, {}, "B" } },
          { fileTransferFailedMessage }, {}, "empty", {}, {},
          [] (TransferRig& rig) { ASSERT_TRUE (rig.at ("S/a.wav").deleteFile() && rig.at ("S/b.wav").deleteFile()); } },
        { "a refused cut forgets only the files that have gone", { "S/a.wav", "S/b.wav", "B/b.wav" }, {},
          { { Op::cutPaste, { "S/a.wav", "S/b.wav" }, "B" } },
          { "A file with the same name already exists." }, {}, "cut:S/b.wav", {}, {},
          [] (TransferRig& rig) { ASSERT_TRUE (rig.at ("S/a.wav").deleteFile()); } },
        { "a link to a folder on the clipboard", { "S/a.wav", "Real/x.wav" }, { "B" },
          { { Op::copyPaste, { "S/a.wav", "S/link" }, "B" } },
          { "Copying folders here is not allowed." }, {}, "copy:S/a.wav,S/link", {}, {},
          [] (TransferRig& rig)
          {
              // Creates S/link pointing at the Real folder, inside the S folder that already
              // exists from the case's files.
              ASSERT_TRUE (rig.at ("S/link").getParentDirectory().exists()
                           && rig.at ("Real").createSymbolicLink (rig.at ("S/link"), false));
              rig.putOnClipboard ({ "S/a.wav", "S/link" }, false);   // taken once the link is there
          } },
        { "a dangling link in the folder takes the name", { "S/a.wav", "S/b.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav", "S/b.wav" }, "B" } },
          { "A file with the same name already exists." }, {}, "cut:S/a.wav,S/b.wav", {}, {},
          [] (TransferRig& rig) { ASSERT_TRUE (rig.at ("nowhere").createSymbolicLink (rig.at ("B/b.wav"), false)); } },
        { "drop files", { "Ext/a.wav", "Ext/b.wav" }, { "B" },
          { { Op::drop, { "Ext/a.wav", "Ext/b.wav" }, "B" } },
          {}, { "created:B/a.wav,B/b.wav" }, "empty", { { "B/a.wav", "Ext/a.wav" }, { "B/b.wav", "Ext/b.wav" } }, {} },
        { "drop a folder", { "Ext/a.wav", "Ext/Sub/x.wav" }, { "B" },
          { { Op::drop, { "Ext/a.wav", "Ext/Sub" }, "B" } },
          { "Copying folders here is not allowed." }, {}, "empty", {}, {} },
        { "drop a named pipe among files", { "Ext/a.wav" }, { "B" },
          { { Op::drop, { "Ext/a.wav", "Ext/.pipe" }, "B" } },
          { fileTransferFailedMessage }, { "created:B/a.wav" }, "empty", { { "B/a.wav", "Ext/a.wav" } }, {},
          [] (TransferRig& rig) { ASSERT_EQ (::mkfifo (rig.at ("Ext/.pipe").getFullPathName().toRawUTF8(), 0600), 0); } },
        { "drop with no folder listed", { "Ext/a.wav" }, {},
          { { Op::drop, { "Ext/a.wav" }, "" } }, {}, {}, "empty", {}, {} },
        { "paste with no folder listed", { "S/a.wav" }, {},
          { { Op::copyPaste, { "S/a.wav" }, "" } }, {}, {}, "copy:S/a.wav", {}, {} },
        // Another program deleted a copied or cut file and gave its name to another: that one is not taken.
        { "a copied name that another file took", { "S/a.wav", "S/b.wav", "S/c.wav" }, { "B" },
          { { Op::copyPaste, { "S/c.wav", "S/a.wav" }, "B" } },
          { "The specified file name is invalid." }, {}, "copy:S/c.wav,S/a.wav", {}, {},
          [] (TransferRig& rig) { ASSERT_TRUE (rig.at ("S/a.wav").deleteFile() && rig.at ("S/b.wav").moveFileTo (rig.at ("S/a.wav"))); } },
        { "a cut name that another file took", { "S/a.wav", "S/b.wav" }, { "B" },
          { { Op::cutPaste, { "S/a.wav" }, "B" } },
          { "The specified file name is invalid." }, {}, "cut:S/a.wav", {}, {},
          [] (TransferRig& rig) { ASSERT_TRUE (rig.at ("S/a.wav").deleteFile() && rig.at ("S/b.wav").moveFileTo (rig.at ("S/a.wav"))); } },
        { "a copied file written again in place is still the one taken", { "S/a.wav" }, { "B" },
          { { Op::copyPaste, { "S/a.wav" }, "B" } },
          {}, { "created:B/a.wav" }, "copy:S/a.wav", { { "B/a.wav", "S/a.wav" } }, {},
          [] (TransferRig& rig)
          {
              // Opening the existing file and truncating it rewrites it in place, so the same file
              // stays at the path. The snapshot taken after this hook holds "again", which the
              // copy must then have.
              juce::FileOutputStream out (rig.at ("S/a.wav"));
              ASSERT_TRUE (out.openedOk() && out.setPosition (0) && out.truncate().wasOk() && out.writeText ("again", false, false, nullptr));
          } },
    };

    // Each case gets a fresh rig, so no temp tree, clipboard or log carries over.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TransferRig rig;

        for (const auto& f : c.files)
        {
            rig.at (f).getParentDirectory().createDirectory();
            // Each content names its own path, so a copy shows which original it came from.
            ASSERT_TRUE (rig.at (f).replaceWithText ("content of " + f));
        }

        for (const auto& f : c.folders)
            rig.at (f).createDirectory();

        bool betweenDone = false;
        std::map<juce::String, juce::String> before;

        for (const auto& step : c.steps)
        {
            // An empty folder string becomes a default File. The "no folder listed" cases expect
            // nothing to happen and no error.
            const auto folder = juce::String (step.folder).isEmpty() ? juce::File() : rig.at (step.folder);

            // Steps without sources keep the current clipboard, and drops never touch it.
            if (step.op != Op::drop && ! step.sources.isEmpty())
                rig.putOnClipboard (step.sources, step.op == Op::cutPaste);

            // The hook runs once, after the first step has filled the clipboard and before any
            // transfer. That lets it change files the clipboard already lists.
            if (c.between && ! betweenDone)
            {
                c.between (rig);
                betweenDone = true;
            }

            // Taken after the hook, so the hook's own changes are part of the baseline. For
            // example, the files deleted by a hook are absent here and do not belong in gone.
            if (before.empty())
                before = snapshot (rig.temp.getFolder());

            if (step.op == Op::drop)
            {
                juce::StringArray paths;

                for (const auto& s : step.sources)
                    paths.add (rig.at (s).getFullPathName());

                dropFilesInto (rig.notices, paths, folder, rig.errorBox);
            }
            else
            {
                pasteFromClipboard (rig.clipboard, rig.notices, folder, rig.errorBox);
            }
        }

        EXPECT_EQ (rig.errors, c.errors);
        EXPECT_EQ (rig.log, c.notices);
        EXPECT_EQ (rig.clipboardState(), juce::String (c.clipboard));

        // The expected tree is the baseline with gone removed and each added path given its
        // original's content. In "cut two to B", S/a.wav and S/b.wav drop out, B/a.wav gets
        // "content of S/a.wav", and S/c.wav stays.
        auto expected = before;

        for (const auto& g : c.gone)
            expected.erase (g);

        for (const auto& [target, original] : c.added)
            expected[target] = before.at (original);

        auto after = snapshot (rig.temp.getFolder());
        EXPECT_EQ (after, expected);
    }
}

// Each case names a source and a destination relative to one root and gives the expected error
// text, where an empty text means the copy is allowed.
TEST (FileCopyChecks, SayWhyAFileOrFolderMayNotGoIntoAFolder)
{
    testing_support::TempFolder temp;
    const auto& root = temp.getFolder();
    root.getChildFile ("Src/Sub").createDirectory();
    root.getChildFile ("Dst").createDirectory();
    root.getChildFile ("Src/a.wav").replaceWithText ("a");
    root.getChildFile ("Dst/taken.wav").replaceWithText ("t");
    root.getChildFile ("Src/taken.wav").replaceWithText ("t2");
    // Dst/dangling.wav is a link with no target. It is not an existing file, yet its name still
    // counts as taken in the fourth case.
    ASSERT_TRUE (root.getChildFile ("nothing").createSymbolicLink (root.getChildFile ("Dst/dangling.wav"), false));
    root.getChildFile ("Src/dangling.wav").replaceWithText ("d");

    // An empty path gives a default File, which both checks reject as an invalid name.
    const auto at = [&root] (const char* r) { return juce::String (r).isEmpty() ? juce::File() : root.getChildFile (r); };

    struct Case { bool folder; const char* source; const char* destination; const char* error; };
    const Case cases[] = {
        { false, "Src/a.wav",        "Dst",         "" },
        { false, "Src/a.wav",        "Src",         "A file with the same name already exists." },
        { false, "Src/taken.wav",    "Dst",         "A file with the same name already exists." },
        { false, "Src/dangling.wav", "Dst",         "A file with the same name already exists." },
        { false, "",                 "Dst",         "The specified file name is invalid." },
        { false, "Src/a.wav",        "",            "The specified file name is invalid." },
        { true,  "Src",              "Dst",         "" },
        { true,  "Src",              "Src",         "Copying a folder to itself is not allowed." },
        { true,  "Src",              "Src/Sub",     "Copying a folder to it's descendant folder is not allowed" },
        { true,  "Src/Sub",          "Src",         "A file with the same name already exists." },
        { true,  "",                 "Dst",         "The specified file name is invalid." },
        { true,  "Src",              "",            "The specified file name is invalid." },
    };

    for (const auto& c : cases)
    {
        // Preset, so that a success can be seen to leave the text alone and a refusal to overwrite
        // it with the reason.
        juce::String error ("untouched");
        const auto ok = c.folder ? canCopyFolderTo (at (c.source), at (c.destination), &error)
                                 : canCopyFileTo (at (c.source), at (c.destination), &error);
        const juce::String expected (c.error);

        EXPECT_EQ (ok, expected.isEmpty()) << c.source << " -> " << c.destination;
        EXPECT_EQ (error, ok ? juce::String ("untouched") : expected) << c.source << " -> " << c.destination;

        // Without an error text only the answer comes back.
        EXPECT_EQ (c.folder ? canCopyFolderTo (at (c.source), at (c.destination), nullptr)
                            : canCopyFileTo (at (c.source), at (c.destination), nullptr), ok);
    }

    // A folder differing only in letter case is another folder here.
    root.getChildFile ("src").createDirectory();
    EXPECT_TRUE (canCopyFolderTo (root.getChildFile ("Src"), root.getChildFile ("src"), nullptr));
}
