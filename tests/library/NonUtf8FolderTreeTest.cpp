// The folder tree and folders whose names are not valid UTF-8: shown with a replacement mark, never
// listed inside, and every command on them refused with one message; nothing on disk changes.
#include "app/AppCommands.h"
#include "app/DiskName.h"
#include "library/FolderTreeTestSupport.h"
#include "support/RawNames.h"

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

    for (auto id : { AppCommandIDs::del, AppCommandIDs::rename, AppCommandIDs::newSubfolder, AppCommandIDs::cut,
                     AppCommandIDs::copy, AppCommandIDs::copyPath, AppCommandIDs::reveal, AppCommandIDs::paste })
    {
        SCOPED_TRACE (id);
        errors.clear();
        EXPECT_TRUE (perform (id));
        settle();
        ASSERT_EQ (errors.size(), 1);
        EXPECT_TRUE (errors[0].contains ("is not valid UTF-8")) << errors[0];
    }

    EXPECT_FALSE (rig->context->clipboard.hasFileList());
    EXPECT_TRUE (snapshot (bytesOf (files.getFolder())) == before);

    // Another folder is listed again.
    selections.clear();
    errors.clear();
    shownItem ("plain")->setSelected (true, true);
    settle();
    EXPECT_EQ (selections.joinIntoString ("|"), "|Rec/plain");
    EXPECT_TRUE (errors.isEmpty());
}
