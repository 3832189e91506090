// Names that are not valid UTF-8 are refused where the program acts on the disk or hands a path to
// another program, by the operation itself, whichever command or road calls it: each operation,
// called directly with such a path, gives back the one refusal and changes nothing on disk.
#include "app/DiskName.h"
#include "app/FileManagerReveal.h"
#include "app/RecycleBin.h"
#include "app/SafeFileOperations.h"
#include "app/SystemClipboardPaths.h"
#include "editor/DocumentTestSupport.h"
#include "library/LibraryRepositoryImpl.h"
#include "library/OwnFileDrag.h"
#include "support/RawNames.h"
#include "support/RecordingLauncher.h"
#include "support/ScopedDataHome.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace document_test;
using namespace raw_names;

namespace
{
// Fixture with a document whose save-as chooser answers on the message loop, a lib folder under
// the fixture's folder, and a separate data home where trashed files would land.
class NonUtf8Refusal : public DocumentFixture
{
protected:
    NonUtf8Refusal()
    {
        // The reply captures chooserAnswer when the chooser is called and delivers it later on the
        // message loop, so a case must set chooserAnswer before saving.
        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            juce::MessageManager::callAsync ([onChosen, chosen = chooserAnswer] { onChosen (chosen); });
        });
    }

    /** The file at the path given as bytes below the library folder. */
    juce::File libraryFile (const std::string& relative) const
    {
        // Joins the library path with a name made from raw bytes by DiskName::fromBytes, skipping
        // path checks, so bytes that are not valid UTF-8 reach the File through DiskName.
        return juce::File::createFileWithoutCheckingPath (lib.getFullPathName() + "/" + DiskName::fromBytes (relative.c_str()));
    }

    ScopedRawCleanup cleanup { folder.getFolder() };   // before the framework deletes the folder
    testing_support::TempFolder data;
    testing_support::ScopedDataHome dataHome { data.getFolder() };   // the trash
    juce::File lib = folder["lib"];
    // Read by the save-as chooser when it is asked; empty until a case sets it.
    juce::File chooserAnswer;
};
} // namespace

TEST_F (NonUtf8Refusal, EachOperationRefusesSuchAPathItselfAndChangesNothing)
{
    // Raw byte path of the library folder, used to create entries whose names cannot pass through
    // a juce::String.
    const auto top = bytesOf (lib);
    ASSERT_TRUE (lib.createDirectory().wasOk());
    const auto ok = writeFile ("lib/ok.wav", silence (1, 4800));

    // Each file is written under a plain name, then renamed with std::rename on byte paths, so its
    // final name never goes through a juce::String.
    for (const auto* name : { "Take 5 \x80 x.wav", "Voil\xe0.wav" })
        ASSERT_TRUE (writeFile ("made.wav", silence (1, 480)).existsAsFile()
                     && std::rename (bytesOf (folder["made.wav"]).c_str(), (top + "/" + name).c_str()) == 0) << name;

    // Folders with such names too, one holding a file, plus plain folders to copy into and a plain
    // Holder whose child has such a name.
    ASSERT_TRUE (makeFolder (top + "/\xc0 la carte") && raw_names::writeFile (top + "/\xc0 la carte/a.wav", "RIFF"));
    ASSERT_TRUE (makeFolder (top + "/Take 20\xb0" "C") && makeFolder (top + "/plain") && makeFolder (top + "/Holder"));
    ASSERT_TRUE (raw_names::writeFile (top + "/Holder/Voil\xe0 inner.wav", "RIFF"));

    const auto take5 = libraryFile ("Take 5 \x80 x.wav"), voila = libraryFile ("Voil\xe0.wav");
    const auto carte = libraryFile ("\xc0 la carte"), degrees = libraryFile ("Take 20\xb0" "C");
    const auto holder = lib.getChildFile ("Holder"), plain = lib.getChildFile ("plain");
    const auto inner = libraryFile ("Holder/Voil\xe0 inner.wav");

    // The library starts with exactly one folder; the count is checked again at the end.
    LibraryRepositoryImpl library (context.get());
    juce::String error;
    ASSERT_TRUE (library.addFolder (lib, &error)) << error;
    ASSERT_TRUE (document->loadFiles ({ ok }).wasOk());
    // The deletion leaves the document unsaved, so the final check can show that a refused save-as
    // wrote nothing.
    ASSERT_TRUE (document->deleteRange ({ 0, 100 }));
    ASSERT_TRUE (waitUntilIdle());

    testing_support::RecordingLauncher launcher;
    // Known clipboard text, so the final check shows that a refused copy left the clipboard alone.
    juce::SystemClipboard::copyTextToClipboard ("as it was");
    OwnFileDrag drag;
    int dragsStarted = 0;
    // Counts each drag start; a refused drag must never reach it, as the final check confirms.
    const OwnFileDrag::Starter starter = [&] (const juce::StringArray&, std::function<void()>) { ++dragsStarted; return true; };

    // Sets chooserAnswer first, because the chooser reads it when called, then waits for the save
    // and reports whether it succeeded.
    const auto saveAsInto = [&] (const juce::File& answer, juce::String&)
    {
        chooserAnswer = answer;
        return saveAndWait (true) == juce::FileBasedDocument::savedOk;
    };

    struct Case
    {
        const char* what;
        juce::File named;   // the file whose name the refusal names
        // Runs the operation and returns whether it succeeded, leaving any refusal text in the
        // argument.
        std::function<bool (juce::String& refusal)> act;
        bool saysInErrorBox = false;   // the document says it in its own error box
    };

    // Cases that act on holder expect the refusal to name inner, the child with the bad name, not
    // the folder passed in.
    const std::vector<Case> cases {
        { "delete a file for good",            take5,   [&] (auto& r) { return deleteForGood (take5, &r); } },
        { "delete a folder holding one",       inner,   [&] (auto& r) { return deleteForGood (holder, &r); } },
        { "move a file to the trash",          voila,   [&] (auto& r) { return moveToRecycleBin (voila, &r); } },
        { "move such a folder to the trash",   carte,   [&] (auto& r) { return moveToRecycleBin (carte, &r); } },
        { "rename such a file",                take5,   [&] (auto& r) { return moveWithoutReplacing (take5, lib.getChildFile ("Take 5.wav"), &r); } },
        { "move into such a folder",           carte,   [&] (auto& r) { return moveWithoutReplacing (ok, carte.getChildFile ("ok.wav"), &r); } },
        { "copy such a file",                  voila,   [&] (auto& r) { return copyFileWithoutReplacing (voila, plain.getChildFile ("v.wav"), &r); } },
        { "copy a folder holding one",         inner,   [&] (auto& r) { return copyFolderWithoutReplacing (holder, plain.getChildFile ("Holder"), &r); } },
        { "new folder in such a folder",       degrees, [&] (auto& r) { return createNewFolder (degrees.getChildFile ("new"), &r); } },
        { "reveal in the file manager",        take5,   [&] (auto& r) { return revealInFileManager (take5, launcher, &r); } },
        { "paths to the system clipboard",     voila,   [&] (auto& r) { return copyPathsToSystemClipboard ({ ok, voila }, &r); } },
        { "drag out to another program",       voila,   [&] (auto& r) { return drag.start ({ ok, voila }, starter, &r); } },
        { "add a library folder",              carte,   [&] (auto& r) { return library.addFolder (carte, &r); } },
        { "library: new folder in such a one", carte,   [&] (auto& r) { return library.createFolder (carte, "new", &r); } },
        { "library: rename such a folder",     degrees, [&] (auto& r) { return library.renameFolder (degrees, lib.getChildFile ("Take 20C"), &r); } },
        { "library: trash such a folder",      degrees, [&] (auto& r) { return library.deleteFolder (degrees, true, &r); } },
        { "library: delete one holding one",   inner,   [&] (auto& r) { return library.deleteFolder (holder, false, &r); } },
        { "document: open such a file",        voila,   [&] (auto&) { return document->loadFiles ({ voila }).wasOk(); }, true },
        { "document: save as into such a folder", degrees, [&] (auto& r) { return saveAsInto (degrees.getChildFile ("new.wav"), r); }, true },
    };

    // Byte-level listing of the library tree, compared after each case to show nothing on disk
    // changed.
    const auto before = snapshot (top);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Cleared for each case, so a message from one case cannot satisfy the next.
        errors.clear();
        juce::String refusal;
        EXPECT_FALSE (c.act (refusal));
        // Lets queued work, such as the chooser's asynchronous reply, run before the checks.
        testing_support::pumpFor (20);

        if (c.saysInErrorBox)
        {
            ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
            // Document cases report through the error box rather than the out parameter, so the
            // refusal is taken from the single message.
            refusal = errors[0];
        }
        else
        {
            EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
        }

        // Every case's text must equal what DiskName::refusal gives for the named file.
        EXPECT_EQ (refusal, DiskName::refusal (c.named));
        EXPECT_TRUE (refusal.endsWith ("is not valid UTF-8. Change it with another program first.")) << refusal;
        EXPECT_TRUE (snapshot (top) == before);
    }

    // Nothing reached the trash folder under the data home.
    EXPECT_TRUE (namesIn (bytesOf (data.getFolder()) + "/Trash/files").empty());
    EXPECT_TRUE (launcher.started.isEmpty());
    EXPECT_EQ (dragsStarted, 0);
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "as it was");
    EXPECT_EQ (document->getFiles(), juce::Array<juce::File> { ok });
    // Still unsaved: the refused save-as did not write the document.
    EXPECT_TRUE (document->hasChangedSinceSaved());
    EXPECT_EQ (library.getFolders().size(), 1);

    // The same operations on plain names are not refused (a sample: each says nothing).
    juce::String refusal;
    // The refusal string is shared across these calls and must stay empty, so none of the four
    // wrote a refusal.
    EXPECT_TRUE (copyPathsToSystemClipboard ({ ok }, &refusal));
    EXPECT_TRUE (revealInFileManager (ok, launcher, &refusal));
    EXPECT_TRUE (createNewFolder (plain.getChildFile ("new"), &refusal));
    EXPECT_TRUE (deleteForGood (plain.getChildFile ("new"), &refusal));
    EXPECT_TRUE (refusal.isEmpty()) << refusal;
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), ok.getFullPathName());
}
