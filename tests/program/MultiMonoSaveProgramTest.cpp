// A multi-mono set as field recorders write it, opened from its row, cut and saved in place through
// the program: each member keeps its own bext description, time reference, iXML and bit depth, as
// exiftool and soxi read them; without and with a window manager.
#include "program/ProgramTestFixtures.h"
#include "audiofiles/WavAudioFormat.h"

using namespace program_test;

namespace
{
constexpr int numFrames = 480000;   // 10 s

struct Member
{
    const char* name;
    int bits;
    const char* description;
    juce::int64 timeReference;
    const char* track;
};

const Member members[] = {
    { "setBext_1.wav", 16, "Boom left", 950400000, "boom" },
    { "setBext_2.wav", 24, "Lav Anna", 950448000, "lav" },
};

/** A mono Broadcast WAV file of noise whose level steps every 0.2 s, naming its track. */
bool writeMember (const juce::File& file, const Member& m, int seed)
{
    juce::StringPairArray metadata;
    metadata.set ("bwav description", m.description);
    metadata.set ("bwav time reference", juce::String (m.timeReference));
    metadata.set ("iXML", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BWFXML><NOTE>" + juce::String (m.track)
                              + "</NOTE><TRACK_LIST><TRACK_COUNT>1</TRACK_COUNT><TRACK><CHANNEL_INDEX>1</CHANNEL_INDEX><NAME>"
                              + m.track + "</NAME></TRACK></TRACK_LIST></BWFXML>\n");

    juce::AudioBuffer<float> data (1, numFrames);
    juce::Random random (seed);

    for (int i = 0; i < numFrames; ++i)
        data.setSample (0, i, (random.nextFloat() - 0.5f) * (0.2f + 0.8f * (float) ((i / 9600) % 5) / 4.0f));

    juce::mod::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), 48000.0, 1u,
                                                                         m.bits, metadata, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (data, 0, numFrames);
}

/** Some of a file's tags as exiftool reads them, one "name: value" a line. */
juce::String tagsOf (const juce::File& file)
{
    const auto json = juce::JSON::parse (testing_support::runProgram ({ "exiftool", "-j", "-a", "-s", file.getFullPathName() }).output);
    juce::StringArray lines;

    for (auto* name : { "Description", "TimeReference", "BwfxmlNote", "BwfxmlTrackListTrackName", "BitsPerSample" })
        lines.add (juce::String (name) + ": " + json[0][name].toString());

    return lines.joinIntoString ("\n");
}

juce::String expectedTags (const Member& m)
{
    return juce::String ("Description: ") + m.description + "\nTimeReference: " + juce::String (m.timeReference)
         + "\nBwfxmlNote: " + m.track + "\nBwfxmlTrackListTrackName: " + m.track + "\nBitsPerSample: " + juce::String (m.bits);
}

// Places in the main window (content 1280 x 960, the player drawer 300 deep): the file list's first
// row and its name, and the player's title ("setBext_.wav", with "*" once changed).
constexpr int firstRowX = 600, firstRowY = 482;
const juce::Rectangle<int> firstNameArea { 206, 475, 60, 14 };
const juce::Rectangle<int> titleArea (205, 46, 600, 24);
} // namespace

class MultiMonoSaveProgramTest : public ProgramFixture
{
protected:
    void SetUp() override
    {
        if (const auto why = prepareXSetup (x, GetParam(), { "xdotool", "soxi", "exiftool" }, windowManager); why.isNotEmpty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (folder.createDirectory().wasOk());
        int seed = 5;

        for (auto& m : members)
            ASSERT_TRUE (writeMember (folder.getChildFile (m.name), m, seed += 10)) << m.name;
    }

    const juce::File root = data["Library"];
    const juce::File folder = root.getChildFile ("set");
};

TEST_P (MultiMonoSaveProgramTest, ACutSetSavedInPlaceKeepsEachMembersOwnMetadataAndDepth)
{
    for (auto& m : members)
        ASSERT_EQ (tagsOf (folder.getChildFile (m.name)), expectedTags (m));

    auto settings = settingsListing (root, folder);
    settings.playerSelectMode = 1;
    ASSERT_NO_FATAL_FAILURE (startProgram (settings));
    ASSERT_TRUE (waitFor ([&] { return showsDrawing (x, window, firstNameArea); }, 30000)) << "the set is not listed";

    // The set's one row opens the set in the editor.
    ASSERT_TRUE (click (firstRowX, firstRowY));
    ASSERT_TRUE (waitFor ([&] { return showsDrawing (x, window, titleArea); }, 30000)) << "the set did not open";
    const auto unchangedTitle = settledImage (titleArea);

    // The cut marks the title changed.
    ASSERT_TRUE (selectInEditor ("00:00:02.000", "00:00:03.000"));
    ASSERT_TRUE (keys ({ "ctrl+x" }));
    ASSERT_TRUE (waitForChange (titleArea, unchangedTitle));
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));

    // Save, answered "Save": the only question.
    ASSERT_TRUE (keys ({ "ctrl+s" }));
    const auto question = waitForWindow (x, 20000, "File has been changed");
    ASSERT_NE (question, 0u) << "the cut did not change the set";
    ASSERT_TRUE (pressKeys (question, { "Return" }));

    bool failed = false;
    EXPECT_TRUE (waitFor ([&]
    {
        failed = x.findWindow ("ERROR") != 0;
        return failed || std::all_of (std::begin (members), std::end (members), [this] (const Member& m)
        {
            return soxFrames (folder.getChildFile (m.name)) == numFrames - 48000;
        });
    }, 60000));
    ASSERT_FALSE (failed) << "the save failed";
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));

    for (auto& m : members)
    {
        SCOPED_TRACE (m.name);
        EXPECT_EQ (tagsOf (folder.getChildFile (m.name)), expectedTags (m));
    }

    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "setBext_1.wav", "setBext_2.wav" }));
}

INSTANTIATE_TEST_SUITE_P (Program, MultiMonoSaveProgramTest, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
