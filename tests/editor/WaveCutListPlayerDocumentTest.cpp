// The player with the program's own editor document: what the user opens, edits and closes is what
// the device plays.

#include "editor/PlayerTestSupport.h"
#include "app/AsyncProgressDialog.h"
#include "editor/WaveCutListDocumentImpl.h"
#include "editor/WaveCutListReader.h"

using namespace player_test;
using testing_support::pumpUntil;

namespace
{
class PlayerWithDocument : public ::testing::Test
{
protected:
    PlayerWithDocument()
        : context (folder["settings.xml"], AppContext::makeSettingsOptions(), 16)
    {
        AppContext::registerAudioFormats (context.formatManager);
        device = testing_support::openTestAudioDevice (context.deviceManager, 48000.0, 256, 2);
        document = std::make_unique<WaveCutListDocumentImpl> (&context);
        document->setErrorBox ([this] (const juce::String& message) { errors.add (message); });
        player = std::make_unique<WaveCutListPlayerImpl> (&context, document.get());
    }

    ~PlayerWithDocument() override
    {
        // As the program quits: no job may outlive the document with its temporary copy.
        AsyncProgressDialog::cancelAndWaitForAll();
        player.reset();
        document.reset();
        context.deviceManager.closeAudioDevice();
    }

    bool waitUntilIdle() { return pumpUntil ([this] { return ! document->isBusy(); }, 30000); }

    /** The frames [from, from + n) of one channel of what the document's cut list plays. */
    std::vector<float> documentFrames (int channel, juce::int64 from, int n) const
    {
        const auto& list = document->getCutList();
        const auto channels = list.front().source->numChannels;
        juce::AudioBuffer<float> buffer (channels, n);
        buffer.clear();
        auto reader = WaveCutListReader::create();
        reader->setCutList (list);
        reader->setPosition (from);
        reader->read (buffer.getArrayOfWritePointers(), channels, n);
        return { buffer.getReadPointer (channel), buffer.getReadPointer (channel) + n };
    }

    ::testing::AssertionResult playsDocumentFrom (juce::int64 from)
    {
        const auto& out = device->process();

        for (int c = 0; c < 2; ++c)
        {
            const auto expected = documentFrames (c, from, 256);

            for (int i = 0; i < 256; ++i)
                if (std::abs (out.getSample (c, i) - expected[(size_t) i]) > 1e-7f)
                    return ::testing::AssertionFailure() << "channel " << c << " frame " << from + i;
        }

        return ::testing::AssertionSuccess();
    }

    testing_support::TempFolder folder;
    AppContext context;
    testing_support::TestAudioDevice* device = nullptr;
    std::unique_ptr<WaveCutListDocumentImpl> document;
    std::unique_ptr<WaveCutListPlayerImpl> player;
    juce::StringArray errors;
};
} // namespace

TEST_F (PlayerWithDocument, OpensEditsAndClosesWhatItPlays)
{
    ASSERT_NE (device, nullptr);
    const auto file = writeWav (folder["take.wav"], 48000.0, makeSignal (2, 48000));

    player->setSelectMode (WaveCutListPlayer::selectModeClickToPlay);
    player->loadFiles ({ file }, false);
    ASSERT_TRUE (pumpUntil ([this] { return player->isPlaying(); }));
    EXPECT_DOUBLE_EQ (player->getLengthInSeconds(), 1.0);
    EXPECT_TRUE (playsDocumentFrom (0));

    // A cut while playing: the temporary copy, then the shorter list; the play goes on.
    ASSERT_TRUE (document->cut ({ 1000, 11000 }));
    ASSERT_TRUE (waitUntilIdle());
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("; ");
    EXPECT_TRUE (player->isPlaying());
    EXPECT_DOUBLE_EQ (player->getLengthInSeconds(), 38000 / 48000.0);
    player->setPositionInSeconds (0.0);
    EXPECT_TRUE (playsDocumentFrom (0));
    player->setPositionInSeconds (900 / 48000.0);
    EXPECT_TRUE (playsDocumentFrom (900));   // across the cut

    // Undo keeps the position.
    const auto position = player->getPositionInSeconds();
    ASSERT_TRUE (document->undo());
    EXPECT_EQ (player->getPositionInSeconds(), position);
    EXPECT_DOUBLE_EQ (player->getLengthInSeconds(), 1.0);

    // Closing stops the play; the temporary copy goes with the player's last reference to it.
    const auto tempSource = document->getCutList().front().source;
    ASSERT_TRUE (tempSource->deleteFilesOnRelease);
    const auto tempFile = tempSource->files[0];
    ASSERT_TRUE (tempFile.existsAsFile());

    bool closed = false;
    document->closeAsync (true, [&] (juce::FileBasedDocument::SaveResult) { closed = true; });
    ASSERT_TRUE (closed);
    EXPECT_FALSE (player->isPlaying());
    EXPECT_EQ (player->getLengthInSeconds(), 0.0);
    EXPECT_TRUE (tempFile.existsAsFile()) << "the test still holds the source";
}

TEST_F (PlayerWithDocument, DocumentRateSetsTheResamplingRatio)
{
    player->loadFiles ({ writeWav (folder["cd.wav"], 44100.0, makeSignal (1, 4410)) }, true);
    ASSERT_TRUE (pumpUntil ([this] { return player->isPlaying(); }));
    EXPECT_DOUBLE_EQ (player->getResamplingRatio(), 0.91875);
    EXPECT_EQ (player->getChannelMixer()->getChannels().size(), 1);

    // A file that cannot be opened is named in a box; what plays goes on playing at its rate.
    player->loadFiles ({ folder["missing.wav"] }, true);
    ASSERT_TRUE (pumpUntil ([this] { return ! errors.isEmpty(); }));
    EXPECT_EQ (errors, juce::StringArray ("failed to open \"missing.wav\""));
    EXPECT_TRUE (player->isPlaying());
    EXPECT_TRUE (document->isLoaded());
    EXPECT_DOUBLE_EQ (player->getResamplingRatio(), 0.91875);

    document->closeAsync (true, nullptr);
    pumpUntil ([this] { return ! player->isPlaying(); });
    EXPECT_FALSE (player->isPlaying());
    EXPECT_FALSE (document->isLoaded());
    EXPECT_EQ (player->getResamplingRatio(), 1.0);
}
