/*
 * Checks what a save does after the card holding the edited recording is unmounted. The parent
 * test re-runs this executable under unshare in a private mount namespace and passes a work folder
 * through an environment variable. Only that child, a disabled test chosen by filter, mounts tmpfs
 * cards. For each case the child writes recordings onto a card with sox, then loads and edits
 * them. It then either deletes the sources and saves in place, or unmounts the card, expects the
 * save in place to fail without changing the mount point's tree, and expects Save as to write the
 * edited lengths elsewhere.
 */
#include "DocumentTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

using namespace document_test;
using SaveResult = juce::FileBasedDocument::SaveResult;

/*  A recording on a card, edited; the card is taken out (unmounted) before the save. Its mount point
    is a folder of the internal disk, perhaps with a folder of the same name hidden under the card:
    a save in place writes nothing there and says why, and Save as still writes the edits. The card is
    a tmpfs mounted in a mount namespace of the child process's own.
*/
namespace
{
// Frames in every recording, two seconds at the 48000 rate sox is given; after the 4800-frame
// deletion each saved file must report 91200.
constexpr juce::int64 length = 96000;
// Carries the work folder from the parent test to the child process, whose fixture reads it back.
const char* const workVariable = "WAVORIUM_CARD_TEST_FOLDER";

// Returns the files in the order of the names. A failed sox run is reported, but its file is still
// added.
juce::Array<juce::File> makeRecording (const juce::File& folder, const juce::StringArray& names, int channels)
{
    juce::Array<juce::File> files;

    for (auto& name : names)
    {
        const auto file = folder.getChildFile (name);
        juce::StringArray command { "sox", "-n", "-r", "48000", "-c", juce::String (channels) };

        // sox writes 32-bit integers unless told: those are saved through the chooser.
        if (! file.hasFileExtension (".ogg"))
            command.addArray ({ "-b", "24" });

        // The "s" suffix makes sox read the length as a sample count rather than seconds.
        command.addArray ({ file.getFullPathName(), "synth", juce::String (length) + "s", "sine", "440", "vol", "0.5" });
        const auto made = testing_support::runProgram (command);
        EXPECT_EQ (made.exitCode, 0) << made.output;
        files.add (file);
    }

    return files;
}

juce::String soxLength (const juce::File& file)
{
    // soxi -s prints the length in samples; trimmed so it compares equal to a bare number string.
    const auto out = testing_support::runProgramForStdout ({ "soxi", "-s", file.getFullPathName() });
    return out.toString().trim();
}

/** Everything below the folder, relative, links not followed. */
juce::StringArray treeOf (const juce::File& top)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (top, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        names.add (entry.getFile().getRelativePathFrom (top));

    // Sorted with letter case counted, so two snapshots of one tree compare equal once joined.
    names.sort (false);
    return names;
}

class EjectedCardChild : public DocumentFixture
{
protected:
    EjectedCardChild()
    {
        work = juce::File (juce::SystemStats::getEnvironmentVariable (workVariable, {}));
        ::setenv ("TMPDIR", work.getChildFile ("tmp").getFullPathName().toRawUTF8(), 1);
        answerQuestionsFrom (answers, questions);

        // Answers later on the message thread with chooserAnswer as it stands when the chooser is
        // called, so a test sets chooserAnswer before starting Save as.
        document->setSaveAsChooser ([this] (const juce::File&, const juce::String&, std::function<void (const juce::File&)> onChosen)
        {
            juce::MessageManager::callAsync ([onChosen, chosen = chooserAnswer] { onChosen (chosen); });
        });
    }

    void SetUp() override
    {
        // work is a folder only when the parent test launched this process with the variable set;
        // the TMPDIR folder named in the constructor is created here.
        ASSERT_TRUE (work.isDirectory()) << "run from the parent test only";
        ASSERT_TRUE (work.getChildFile ("tmp").createDirectory());
    }

    int runSave (std::function<void (WaveCutListDocument::SaveCallback)> operation)
    {
        // Shared so the callback stays valid whenever it runs; -1 means no result yet, and it is
        // returned if the pump gives up first.
        auto result = std::make_shared<int> (-1);
        operation ([result] (SaveResult r) { *result = (int) r; });
        testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 30000);
        return *result;
    }

    juce::File work;
    std::deque<int> answers;
    juce::StringArray questions;
    juce::File chooserAnswer;
};
} // namespace

TEST (EjectedCard, ASaveInPlaceWritesNothingUnderTheMountPointAndSaveAsStillWorks)
{
    // Mounting tmpfs needs root, so without it the test is skipped rather than failed.
    if (::geteuid() != 0)
        GTEST_SKIP() << "mounting a card needs root";

    WAVORIUM_REQUIRE_PROGRAM ("unshare");
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    testing_support::TempFolder work;
    // Private propagation keeps the cards the child mounts out of every other namespace; env
    // passes the work folder, and the filter selects only the disabled child test.
    const auto r = testing_support::runProgram ({ "unshare", "--mount", "--propagation", "private", "env",
                                                  juce::String (workVariable) + "=" + work.getFolder().getFullPathName(),
                                                  juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                                  "--gtest_also_run_disabled_tests",
                                                  "--gtest_filter=EjectedCardChild.DISABLED_SaveAfterTheCardIsTakenOut" },
                                                300000);
    ASSERT_TRUE (r.started);

    if (r.output.contains ("unshare failed"))
        GTEST_SKIP() << "no mount namespace here: " << r.output;

    EXPECT_EQ (r.exitCode, 0) << r.output;
    // An exit code of zero would also come from a filter that matched nothing; the summary line
    // proves the child test ran and passed.
    EXPECT_TRUE (r.output.contains ("[  PASSED  ] 1 test")) << r.output;
}

TEST_F (EjectedCardChild, DISABLED_SaveAfterTheCardIsTakenOut)
{
    enum Layout { atTheTop, inAFolder, overAHiddenFolder, stillIn };

    const struct
    {
        const char* name;
        juce::StringArray files;
        int channels;
        Layout layout;
    } cases[] = {
        { "WAV at the card's top", { "take.wav" }, 2, atTheTop },
        { "WAV in a folder of the card", { "take.wav" }, 2, inAFolder },
        { "WAV over a folder hidden under the card", { "take.wav" }, 2, overAHiddenFolder },
        { "AIFF", { "take.aiff" }, 2, overAHiddenFolder },
        { "FLAC", { "take.flac" }, 2, atTheTop },
        { "Ogg Vorbis", { "take.ogg" }, 2, overAHiddenFolder },
        { "multi-mono set", { "set_01.wav", "set_02.wav" }, 1, overAHiddenFolder },
        { "a deleted recording on a card still in", { "take.wav" }, 2, stillIn },
        { "a deleted set on a card still in", { "set_01.wav", "set_02.wav" }, 1, stillIn },
    };

    int number = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto card = work.getChildFile ("card " + juce::String (++number));
        // atTheTop keeps the files in the mount point itself; every other layout uses card/Takes.
        const auto recordings = c.layout == atTheTop ? card : card.getChildFile ("Takes");
        ASSERT_TRUE (card.createDirectory());

        // On the internal disk, under the mount point: found there once the card is out.
        if (c.layout == overAHiddenFolder)
        {
            // Made before the mount, so the tmpfs hides it until the card is taken out.
            ASSERT_TRUE (recordings.createDirectory());
        }

        // What the internal disk holds at the mount point: for overAHiddenFolder just "Takes".
        // After the unmount the tree must match it, so anything the failed save left there shows.
        const auto underTheCard = treeOf (card);
        ASSERT_EQ (::mount ("wavorium-card", card.getFullPathName().toRawUTF8(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m"), 0);
        ASSERT_TRUE (recordings.createDirectory());
        const auto files = makeRecording (recordings, c.files, c.channels);

        ASSERT_TRUE (document->loadFiles (files).wasOk());
        // Removes the first 4800 frames, so every save must leave 96000 - 4800 = 91200 frames per
        // file.
        ASSERT_TRUE (document->deleteRange ({ 0, 4800 }));
        ASSERT_TRUE (waitUntilIdle());
        // The save paths below rely on the document reading a temporary copy rather than the card.
        ASSERT_TRUE (document->isWorkingOnTempCopy());

        if (c.layout == stillIn)
        {
            for (auto& file : files)
                ASSERT_TRUE (file.deleteFile());

            answers = { 1 };
            EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::savedOk);
            EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

            for (auto& file : files)
                EXPECT_EQ (soxLength (file), juce::String (length - 4800));

            document->closeAsync (true, nullptr);
            listener.events.clear();
            EXPECT_EQ (::umount2 (card.getFullPathName().toRawUTF8(), 0), 0);
            continue;
        }

        // After the first edit the document reads its temporary copy only: the card is let go (once
        // the test's own listener forgets the source it heard of).
        listener.events.clear();
        ASSERT_EQ (::umount2 (card.getFullPathName().toRawUTF8(), 0), 0) << "nothing holds the card: " << strerror (errno);

        answers = { 1 };
        errors.clear();
        // With the card gone the save in place must fail with the exact message
        // folderLeftItsDiskText gives for these files, and the edit stays unsaved.
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsync (cb); }), (int) SaveResult::failedToWriteToFile);
        EXPECT_EQ (errors.joinIntoString ("; "), WaveCutListDocumentImpl::folderLeftItsDiskText (files));
        EXPECT_EQ (treeOf (card).joinIntoString (", "), underTheCard.joinIntoString (", ")) << "nothing is written under the mount point";
        EXPECT_TRUE (document->hasChangedSinceSaved());
        EXPECT_EQ (document->getTotalLength(), length - 4800);

        // Save as writes the edits elsewhere.
        errors.clear();
        const auto elsewhere = work.getChildFile ("saved " + juce::String (number));
        ASSERT_TRUE (elsewhere.createDirectory());
        // Only the first name goes to the chooser; for the multi-mono set both members are then
        // expected in that folder under their own names.
        chooserAnswer = elsewhere.getChildFile (c.files[0]);
        EXPECT_EQ (runSave ([this] (auto cb) { document->saveAsAsync (cb); }), (int) SaveResult::savedOk);
        EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

        for (auto& name : c.files)
            EXPECT_EQ (soxLength (elsewhere.getChildFile (name)), juce::String (length - 4800)) << name;

        EXPECT_EQ (treeOf (card).joinIntoString (", "), underTheCard.joinIntoString (", "));
        document->closeAsync (true, nullptr);
    }
}
