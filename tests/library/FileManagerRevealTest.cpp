/*
 * Checks that revealing a file or a folder starts the file manager with the enclosing folder as
 * one argument, and that the system launcher passes arguments to a program exactly as given. The
 * first test collects each requested argument list in a RecordingLauncher's started list. The
 * second runs touch through the system launcher and waits for the file it makes.
 */
#include "app/FileManagerReveal.h"
#include "support/RecordingLauncher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using testing_support::TempFolder;

namespace
{
using testing_support::RecordingLauncher;
} // namespace

TEST (FileManagerReveal, StartsTheFileManagerWithTheFolderAsOneArgument)
{
    TempFolder temp;
    // The folder name is full of shell syntax, so the expected second argument is still the exact
    // full path.
    const auto folder = temp["$(touch pwned); `id` 'quoted' \"x\" & more"];
    ASSERT_TRUE (folder.getChildFile ("Day").createDirectory().wasOk());
    ASSERT_TRUE (folder.getChildFile ("take.wav").replaceWithText ("t"));

    RecordingLauncher launcher;
    EXPECT_TRUE (revealInFileManager (folder.getChildFile ("take.wav"), launcher));
    EXPECT_TRUE (revealInFileManager (folder.getChildFile ("Day"), launcher));   // a folder: shown where it lies

    ASSERT_EQ (launcher.started.size(), 2);

    // Both reveals give the same list: the opener program and the folder holding the file or
    // subfolder.
    for (auto& arguments : launcher.started)
        EXPECT_EQ (arguments, juce::StringArray ("xdg-open", folder.getFullPathName()));

    // A missing file and a default File are both refused before anything starts, so the count
    // stays at 2.
    EXPECT_FALSE (revealInFileManager (temp["gone/take.wav"], launcher));
    EXPECT_FALSE (revealInFileManager (juce::File(), launcher));
    EXPECT_EQ (launcher.started.size(), 2);
}

TEST (FileManagerReveal, TheSystemLauncherPassesArgumentsLiterally)
{
    TempFolder temp;
    auto& launcher = ProcessLauncher::getSystemLauncher();

    // Were a shell involved, these would run commands or split the name.
    const auto odd = temp["$(touch pwned); `touch pwned2` * 'a b' \"c\" | & > out"];
    ASSERT_TRUE (launcher.startDetached ({ "touch", odd.getFullPathName() }));

    EXPECT_TRUE (testing_support::pumpUntil ([&] { return odd.existsAsFile(); }, 10000));
    // Exactly one entry means the odd name was neither split into several files nor redirected to
    // out.
    EXPECT_EQ (temp.getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());

    // An unknown program and an empty argument list both report failure.
    EXPECT_FALSE (launcher.startDetached ({ "no-such-program-wavorium" }));
    EXPECT_FALSE (launcher.startDetached ({}));
}
