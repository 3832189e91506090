/*
 * Checks that RegularFileInputStream opens only regular files, following symlinks, using a
 * temporary folder per test. For a regular file and a link to it, the stream must report its
 * length, read and seek, and must hand out reopen() copies that move independently of the
 * original. For a FIFO, a link to it, a folder, a missing file and a default juce::File, the
 * stream, reopen() and createReaderFor must all refuse. The PipeRescuer set on the FIFO must
 * report afterwards that it was not needed.
 */
#include "audiofiles/RegularFileInputStream.h"
#include "app/AppContext.h"
#include "support/PipeRescuer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::TempFolder;

TEST (RegularFileInputStream, ReadsARegularFileAndCopiesKeepTheirOwnPosition)
{
    TempFolder temp;
    const auto file = temp["take.bin"];
    ASSERT_TRUE (file.replaceWithText ("0123456789"));
    ASSERT_EQ (::symlink ("take.bin", temp["link.bin"].getFullPathName().toRawUTF8()), 0);

    for (const auto& path : { file, temp["link.bin"] })
    {
        RegularFileInputStream in (path);
        ASSERT_TRUE (in.openedOk());
        EXPECT_EQ (in.getTotalLength(), 10);

        char buffer[8] {};
        EXPECT_EQ (in.read (buffer, 4), 4);
        EXPECT_EQ (juce::String (buffer, 4), "0123");

        // The copy reads "01" although the original stood at 4, so reopen() starts at position 0,
        // and the original then continues from 4.
        const auto copy = in.reopen();
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->read (buffer, 2), 2);
        EXPECT_EQ (juce::String (buffer, 2), "01");

        EXPECT_EQ (in.read (buffer, 8), 6);
        EXPECT_EQ (juce::String (buffer, 6), "456789");
        EXPECT_TRUE (in.isExhausted());
        EXPECT_TRUE (in.setPosition (8));
        EXPECT_EQ (in.read (buffer, 8), 2);
        EXPECT_FALSE (copy->isExhausted());
    }
}

TEST (RegularFileInputStream, RefusesPipesFoldersAndMissingPathsWithoutWaiting)
{
    TempFolder temp;
    const auto pipe = temp["pipe.wav"];
    // Opening a FIFO for reading normally blocks until a writer appears, so a stream that tried to
    // open it would stall the test.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_EQ (::symlink ("pipe.wav", temp["to-pipe.wav"].getFullPathName().toRawUTF8()), 0);
    ASSERT_TRUE (temp["folder.wav"].createDirectory().wasOk());
    testing_support::PipeRescuer rescuer (juce::StringArray (pipe.getFullPathName()));

    AppContext context (temp["settings.xml"], AppContext::makeSettingsOptions(), 16);
    AppContext::registerAudioFormats (context.formatManager);

    for (const auto& path : { pipe, temp["to-pipe.wav"], temp["folder.wav"], temp["missing.wav"], juce::File() })
    {
        RegularFileInputStream in (path);
        EXPECT_FALSE (in.openedOk()) << path.getFullPathName();
        EXPECT_EQ (in.reopen(), nullptr);
        EXPECT_EQ (RegularFileInputStream::createReaderFor (context.formatManager, path), nullptr);
    }

    EXPECT_FALSE (rescuer.wasNeeded());
}
