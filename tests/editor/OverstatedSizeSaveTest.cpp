#include "DocumentTestSupport.h"
#include "audiofiles/WavTestFiles.h"

using SaveResult = juce::FileBasedDocument::SaveResult;

namespace
{
/** The interleaved floats that sox decodes from a file. */
std::vector<float> soxFloats (const juce::File& file)
{
    return wav_test_files::floatsFromProgram ({ "sox", file.getFullPathName(), "-t", "f32", "-" });
}

using OverstatedSizeSave = document_test::DocumentFixture;
} // namespace

// 30 s of stereo written through a pipe the way a streaming recorder writes, its data size left at
// 0x7ffff000: the editor opens the 30 s the file holds, and a cut and a save leave exactly those 30 s
// minus the cut, sample for sample as sox decoded them, and no silence after them.
TEST_F (OverstatedSizeSave, CutAndSaveOfAFileWhoseHeaderOverstatesItsDataKeepsWhatItHolds)
{
    using namespace wav_test_files;

    if (testing_support::findProgram ("sox").isEmpty())
        GTEST_SKIP() << "sox is missing";

    constexpr int rate = 48000, frames = 30 * rate;
    juce::MemoryBlock samples ((size_t) frames * 4);
    auto* p = static_cast<juce::uint8*> (samples.getData());
    juce::Random random (39);

    for (size_t i = 0; i < samples.getSize(); ++i)
        p[i] = (juce::uint8) random.nextInt (256);

    const auto bytes = riff ({ chunk ("fmt ", fmtBody (1, 2, rate, 16)), chunk ("data", samples, 0x7ffff000) },
                             0x7ffff000 + 36);
    const auto file = folder["streamed.wav"];
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
    const auto before = soxFloats (file);
    ASSERT_EQ (before.size(), (size_t) 2 * frames);

    document->setQuestionBox ([] (const juce::String&, const juce::String&, const juce::StringArray&,
                                  std::function<void (int)> onAnswer)
                              { juce::MessageManager::callAsync ([onAnswer] { onAnswer (1); }); });

    ASSERT_TRUE (document->loadFiles ({ file }).wasOk());
    ASSERT_EQ (document->getTotalLength(), frames);

    const juce::Range<juce::int64> cut (10 * rate, 11 * rate);
    ASSERT_TRUE (document->cut (cut));
    ASSERT_TRUE (waitUntilIdle());

    auto result = std::make_shared<int> (-1);
    document->saveAsync ([result] (SaveResult r) { *result = (int) r; });
    ASSERT_TRUE (testing_support::pumpUntil ([&] { return *result >= 0 && ! document->isBusy(); }, 60000));
    ASSERT_EQ (*result, (int) SaveResult::savedOk) << errors.joinIntoString ("; ");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");

    auto expected = before;
    expected.erase (expected.begin() + 2 * cut.getStart(), expected.begin() + 2 * cut.getEnd());

    const auto after = soxFloats (file);
    ASSERT_EQ (after.size(), expected.size());
    EXPECT_TRUE (after == expected);
    EXPECT_LT (file.getSize(), (juce::int64) bytes.getSize());
    EXPECT_EQ (document->getTotalLength(), frames - rate);
}
