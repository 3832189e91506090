// The folder tree and folders whose names are not valid UTF-8: shown with a replacement mark, never
// listed inside, and every command on them refused with one message; nothing on disk changes.
#include "app/AppCommands.h"
#include "app/DiskName.h"
#include "library/FolderTreeTestSupport.h"
#include "support/RawNames.h"
#include "support/RecordingLauncher.h"

using namespace folder_tree_test;
using namespace raw_names;

namespace
{
class NonUtf8FolderTreeTest : public FolderTreeFixture {};
} // namespace

TEST_F (NonUtf8FolderTreeTest, AnUnreadableFolderIsShownAndEveryCommandOnItIsRefused)
{
    const ScopedRawCleanup cleanup (files.getFolder());
    addRootToLibrary();
    const auto top = bytesOf (root);
    ASSERT_TRUE (makeFolder (top + "/d\xe9") && makeFolder (top + "/d\xe9/inner") && makeFolder (top + "/plain"));
    rig->libraryRepository->refresh();
    makePane();

    const auto latin = juce::File::createFileWithoutCheckingPath (root.getFullPathName() + "/" + DiskName::fromBytes ("d\xe9"));
    auto* latinItem = shownItem (latin.getRelativePathFrom (root));
    ASSERT_NE (latinItem, nullptr);
    EXPECT_EQ (latinItem->getDisplayName(), juce::String (juce::CharPointer_UTF8 ("d\xef\xbf\xbd")));
    EXPECT_EQ (latinItem->getNumSubItems(), 0) << "nothing inside it is scanned";

    // Selecting it hands it to the file list, which lists nothing inside and says why (see
    // NonUtf8Names' file list test); the tree itself says nothing, also when it is rebuilt.
    const auto before = snapshot (bytesOf (files.getFolder()));
    selections.clear();
    latinItem->setSelected (true, true);
    settle();
    rig->libraryRepository->refresh();
    settle();
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    ASSERT_FALSE (selections.isEmpty());
    EXPECT_EQ (selections[selections.size() - 1], latin.getRelativePathFrom (root.getParentDirectory()));

    // Every command on it: the operation under it refuses and the pane says so once. Delete asks
    // first; a rename refuses what was typed; cut and copy touch no disk, so their paste says it;
    // reveal and copy path hand nothing to another program.
    testing_support::RecordingLauncher launcher;
    pane->setProcessLauncher (launcher);
    juce::StringArray questions;
    int answer = 0;
    pane->setQuestionBox ([&] (const juce::String&, const juce::String& message, const juce::StringArray&,
                               std::function<void (int)> onAnswer)
    {
        questions.add (message);
        juce::MessageManager::callAsync ([onAnswer, answer] { onAnswer (answer); });
    });
    juce::SystemClipboard::copyTextToClipboard ("as it was");

    const auto select = [&] (const juce::File& folder)
    {
        shownItem (folder.getRelativePathFrom (root))->setSelected (true, true);
        settle();
    };

    const auto pasteInto = [&] (const juce::File& folder)
    {
        select (folder);
        perform (AppCommandIDs::paste);
        settle();
        select (latin);
    };

    struct Case
    {
        const char* what;
        std::function<void()> act;
    };

    const std::vector<Case> cases {
        { "delete, to the trashbin", [&] { answer = 1; perform (AppCommandIDs::del); } },
        { "delete for good",         [&] { answer = 2; perform (AppCommandIDs::del); } },
        { "rename",                  [&] { pane->renameFolderItem (latin, "plain name"); } },
        { "new subfolder",           [&] { perform (AppCommandIDs::newSubfolder); } },
        { "copy path",               [&] { perform (AppCommandIDs::copyPath); } },
        { "reveal",                  [&] { perform (AppCommandIDs::reveal); } },
        { "cut, then paste",         [&] { perform (AppCommandIDs::cut); pasteInto (root.getChildFile ("plain")); } },
        { "copy, then paste",        [&] { perform (AppCommandIDs::copy); pasteInto (root.getChildFile ("plain")); } },
        { "paste into it",           [&] { select (root.getChildFile ("plain")); perform (AppCommandIDs::copy); pasteInto (latin); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        select (latin);
        errors.clear();
        c.act();
        settle();
        ASSERT_EQ (errors.size(), 1) << errors.joinIntoString ("\n");
        EXPECT_EQ (errors[0], DiskName::refusal (latin));
        EXPECT_TRUE (snapshot (bytesOf (files.getFolder())) == before);
        EXPECT_EQ (view().getSelectedFolderPath(), latin.getFullPathName());
    }

    // The question named it as the tree shows it; Escape in the rename editor renames nothing.
    ASSERT_EQ (questions.size(), 2);
    EXPECT_TRUE (questions[0].contains (DiskName::shown (latin.getFullPathName()).quoted())) << questions[0];
    errors.clear();
    pane->renameFolderItem (latin, DiskName::shown (latin.getFileName()));
    settle();
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_TRUE (launcher.started.isEmpty());
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "as it was");
    EXPECT_TRUE (snapshot (bytesOf (files.getFolder())) == before);

    // Another folder is listed again.
    selections.clear();
    errors.clear();
    shownItem ("plain")->setSelected (true, true);
    settle();
    EXPECT_EQ (selections.joinIntoString ("|"), "|Rec/plain");
    EXPECT_TRUE (errors.isEmpty());
}
