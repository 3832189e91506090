#include "audiofiles/WavTestFiles.h"
#include "library/FileListTestSupport.h"

using namespace filelist_test;

// A recording streamed through a pipe, its data size left at 0x7ffff000, lists with the 30 s it holds
// (as sox decodes it), not the 03:06:24.789 its header claims.
TEST (FileListModel, AFileWhoseHeaderOverstatesItsDataListsWithTheLengthItHolds)
{
    using namespace wav_test_files;

    ModelFixture fx;
    const auto& dir = fx.files.getFolder();
    const auto samples = zeros ((size_t) 30 * 48000 * 4);
    const auto bytes = riff ({ chunk ("fmt ", fmtBody (1, 2, 48000, 16)), chunk ("data", samples, 0x7ffff000) }, 0x7ffff000 + 36);
    const auto file = dir.getChildFile ("streamed.wav");
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    fx.listAndWait (dir);
    ASSERT_NE (fx.row ("streamed.wav"), nullptr);
    EXPECT_EQ (fx.row ("streamed.wav")->first().lengthSeconds, 30.0);

    if (testing_support::findProgram ("sox").isNotEmpty())
    {
        bool ok = false;
        const auto decoded = testing_support::runProgramForStdout ({ "sox", file.getFullPathName(), "-t", "f32", "-" }, &ok);
        ASSERT_TRUE (ok);
        EXPECT_EQ ((double) decoded.getSize() / (4 * 2) / 48000.0, fx.row ("streamed.wav")->first().lengthSeconds);
    }
}
