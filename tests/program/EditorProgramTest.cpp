// Edits a recording through the real program: list its folder, open it, cut a range, save as.
#include "app/AppContext.h"
#include "program/ProgramTestFixtures.h"
#include "support/RawNames.h"

using namespace program_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int numFrames = 480000;   // 10 s
constexpr const char* description = "Editor program test take";
constexpr const char* timeReference = "1728000000";

/** A stereo 24-bit recording written by the framework's own WAV writer, with a Broadcast WAV chunk
    and a cue point at 0.5 s. */
bool writeSource (const juce::File& file)
{
    juce::AudioBuffer<float> data (2, numFrames);

    for (int c = 0; c < 2; ++c)
    {
        juce::Random random (77 + c);

        for (int i = 0; i < numFrames; ++i)
            data.setSample (c, i, (random.nextFloat() * 1.6f - 0.8f) * (0.3f + 0.7f * (float) ((i / 4800) % 7) / 6.0f));
    }

    auto metadata = juce::WavAudioFormat::createBWAVMetadata (description, "Wavorium tests", "PT0001",
                                                              juce::Time (2026, 11, 12, 9, 30), 1728000000, {});
    metadata.set ("NumCuePoints", "1");
    metadata.set ("Cue0Identifier", "1");
    metadata.set ("Cue0Order", "0");
    metadata.set ("Cue0Offset", "24000");

    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), rate, 2, 24, metadata, 0));

    if (writer == nullptr)
        return false;

    stream.release();
    return writer->writeFromAudioSampleBuffer (data, 0, numFrames);
}

/** The settings of a first start that lists the folder, loads a row when it is selected, and maps
    Ctrl+Shift+S to "Save as" (command 20). */
void writeSettings (const juce::File& settingsFile, const juce::File& folder)
{
    ProgramSettings settings;
    settings.roots.add (folder);
    settings.selectedTreeIds.add ("/root/" + folder.getFullPathName().replaceCharacter ('/', '\\'));
    settings.keyMappings.add ({ 20, "save as", "ctrl + shift + S" });
    settings.playerSelectMode = 1;
    writeProgramSettings (settingsFile, settings);
}

juce::MemoryBlock rawSamples (const juce::StringArray& soxArguments)
{
    juce::StringArray command ("sox");
    command.addArray (soxArguments);
    bool ok = false;
    auto bytes = testing_support::runProgramForStdout (command, &ok);
    EXPECT_TRUE (ok) << command.joinIntoString (" ");
    return bytes;
}

/** Waits until the file exists and its size has stopped changing. */
bool waitForFinishedFile (const juce::File& file, int timeoutMs)
{
    juce::int64 lastSize = -1;
    return waitFor ([&]
    {
        const auto size = file.existsAsFile() ? file.getSize() : -1;
        const bool settled = size > 0 && size == lastSize;
        lastSize = size;
        return settled;
    }, timeoutMs);
}

// Places in the main window of the state above (content 1280 x 960 below the title bar): the first row
// of the file list below the player drawer, and the height of a row.
constexpr int firstRowX = 600, firstRowY = 482, rowHeight = 22;
// The player pane's title: at this size a row of its own below the top strip, from the pane's left edge.
const juce::Rectangle<int> titleArea (205, 46, 600, 24);

// The first row's name, and the editor's view of the recording.
const juce::Rectangle<int> firstNameArea (206, 475, 60, 14), viewArea (240, 50, 1000, 240);
// The framework's "Save as" chooser: the name in its list's fourth row, the middle of its rows, and
// the text of its name box.
const juce::Rectangle<int> chooserFourthName (50, 150, 200, 20), chooserNameBox (46, 429, 200, 16);
constexpr int chooserFirstRowY = 94, chooserRowHeight = 22;

/** Opens a row (the first by default) of the listed folder once it is listed, and waits until the
    editor shows it. */
void openTheFirstRow (XConnection& x, Window window, int row = 0)
{
    settledArea (x, window);
    ASSERT_TRUE (waitFor ([&] { return showsDrawing (x, window, firstNameArea); }, 30000)) << "the folder is listed";

    // Select the row: in "click to load" mode that opens it.
    // On a loaded machine a click on a row just listed has come to nothing: the same row is clicked
    // again (it loads the same recording), which the log says.
    const auto emptyView = x.capture (window, viewArea);
    const auto shown = [&] { return ! samePixels (x.capture (window, viewArea), emptyView); };

    for (int attempt = 1; attempt <= 3 && ! shown(); ++attempt)
    {
        ASSERT_TRUE (clickAt (window, firstRowX, firstRowY + row * rowHeight));

        if (waitFor (shown, 10000 * attempt))
            break;

        logStep ("the editor shows nothing " + juce::String (10 * attempt) + " s after a click on the row: clicking again");
    }

    ASSERT_TRUE (shown()) << "the editor shows the recording";

    // Edits wait for the recording to be read: its waveform is whole once the view stays the same.
    EXPECT_TRUE (waitUntilSteady (x, window, viewArea)) << "the waveform is drawn";
}

/** Selects 2 s to 3 s and presses Ctrl+X: the first edit makes the temporary copy, behind a
    progress window. */
void startCuttingTheSecondSecond (Window window)
{
    ASSERT_TRUE (selectThroughReadOuts (window, "00:00:02.000", "00:00:03.000"));
    ASSERT_TRUE (pressKeys (window, { "ctrl+x" }));
}

void cutTheSecondSecond (XConnection& x, Window window)
{
    ASSERT_NO_FATAL_FAILURE (startCuttingTheSecondSecond (window));

    // The first edit's progress window may come and go before it is seen.
    waitFor ([&] { return x.findWindow ("Work in progress...") != 0; }, 3000);
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
}

/** "Save as" under the target's name typed into the framework's chooser; waits until it is written. */
void saveAsTyped (XConnection& x, Window window, const juce::File& target)
{
    ASSERT_TRUE (pressKeys (window, { "ctrl+shift+s" }));
    const auto chooser = waitForWindow (x, 30000, "Save as");
    ASSERT_NE (chooser, 0u) << "the framework's own file chooser opens";
    const auto chooserArea = settledArea (x, chooser);
    ASSERT_TRUE (clickAt (chooser, chooserArea.getWidth() / 2, chooserArea.getHeight() - 70));   // the name box
    ASSERT_TRUE (pressKeys (chooser, { "ctrl+a" }));
    ASSERT_TRUE (typeText (chooser, target.getFileName()));
    ASSERT_TRUE (pressKeys (chooser, { "Return" }));
    ASSERT_TRUE (waitUntilGone (x, "Save as", 30000));
    ASSERT_TRUE (waitForFinishedFile (target, 60000)) << "the program wrote " << target.getFullPathName();
    ASSERT_TRUE (waitUntilGone (x, "Work in progress...", 60000));
}

/** The target holds the 10 s recording less 1 s, and its folder holds, by their bytes, what it held before and that. */
void expectOnlyTheCutWasAdded (const juce::File& target, const std::map<std::string, std::string>& before)
{
    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", target.getFullPathName() }).output.trim(), "432000");
    auto after = raw_names::snapshot (raw_names::bytesOf (target.getParentDirectory()));
    EXPECT_EQ (after.erase (target.getFileName().toStdString()), 1u);
    EXPECT_TRUE (after == before) << "every other file is as it was, and nothing else was written";
}

/** The recording holds the bytes it held before, and nothing else was written beside it. */
void expectTheRecordingAloneAndUntouched (const juce::File& source, const juce::MemoryBlock& bytesBefore)
{
    juce::MemoryBlock after;
    EXPECT_TRUE (source.loadFileAsData (after) && after == bytesBefore) << "the recording is untouched";
    EXPECT_EQ (source.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "nothing else was written beside it";
}

/** The files in the editor's folder of temporary copies under the temporary-files folder given. */
juce::Array<juce::File> temporaryCopies (const juce::File& tempFolder)
{
    return tempFolder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no);
}

/** The program's private folder under the temporary-files folder given. */
juce::File privateTempFolder (const juce::File& tempFolder)
{
    return tempFolder.getChildFile ("wavorium-" + juce::String ((juce::uint64) ::geteuid()));
}

/** The source's samples without 2 s to 3 s, as raw bytes from sox. */
juce::MemoryBlock sourceWithoutTheSecondSecond (const juce::File& source)
{
    auto expected = rawSamples ({ source.getFullPathName(), "-t", "raw", "-", "trim", "0s", "96000s" });
    const auto tail = rawSamples ({ source.getFullPathName(), "-t", "raw", "-", "trim", "144000s" });
    expected.append (tail.getData(), tail.getSize());
    return expected;
}

/** The recording "source.wav" in the folder "Recordings", which the settings of a first start list. */
juce::File writeListedSource (const testing_support::TempFolder& config, const testing_support::TempFolder& data)
{
    const auto folder = data["Recordings"];
    const auto source = folder.getChildFile ("source.wav");

    if (! folder.createDirectory() || ! writeSource (source))
        return {};

    writeSettings (config["VORN/OMBRIX Wavorium/settings.xml"], folder);
    return source;
}

/** Opens the first row, cuts 2 s to 3 s and waits until the temporary copy is in the folder given. */
void cutWithATemporaryCopy (XConnection& x, Window window, const juce::File& tempFolder)
{
    ASSERT_NO_FATAL_FAILURE (openTheFirstRow (x, window));
    ASSERT_NO_FATAL_FAILURE (cutTheSecondSecond (x, window));
    ASSERT_TRUE (waitFor ([&] { return ! temporaryCopies (tempFolder).isEmpty(); }, 20000)) << "the edit made its temporary copy";
}
} // namespace

TEST (Program, ListsOpensCutsAndSavesARecordingAs)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    WAVORIUM_REQUIRE_PROGRAM ("tesseract");

    testing_support::TempFolder config, data;
    const auto source = writeListedSource (config, data);
    ASSERT_TRUE (source.existsAsFile());
    const auto folder = source.getParentDirectory();
    juce::MemoryBlock sourceBytes;
    ASSERT_TRUE (source.loadFileAsData (sourceBytes));

    auto target = folder.getChildFile ("cut.wav");

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (openTheFirstRow (x, window));

        // The title names the open recording, read off the screen as the user reads it.
        juce::String title;
        EXPECT_TRUE (waitFor ([&] { return (title = readTextAt (x, window, titleArea, data.getFolder())) == "source.wav"; }, 10000))
            << "the title reads \"" << title << "\"";

        ASSERT_NO_FATAL_FAILURE (cutTheSecondSecond (x, window));
        EXPECT_TRUE (waitFor ([&] { return (title = readTextAt (x, window, titleArea, data.getFolder())) == "source.wav*"; }, 10000))
            << "after the cut the title reads \"" << title << "\"";

        ASSERT_NO_FATAL_FAILURE (saveAsTyped (x, window, target));

        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    // The peer reads the length the cut leaves: 10 s less 1 s.
    const auto soxi = testing_support::runProgram ({ "soxi", "-s", target.getFullPathName() });
    EXPECT_EQ (soxi.output.trim(), "432000");

    // The samples are the source's [0, 2 s) and [3 s, end) joined, compared as raw bytes.
    const auto expected = sourceWithoutTheSecondSecond (source);
    const auto actual = rawSamples ({ target.getFullPathName(), "-t", "raw", "-" });
    EXPECT_EQ (actual.getSize(), (size_t) 432000 * 2 * 3);
    EXPECT_TRUE (actual == expected) << "the saved samples are the source's outside the cut";

    // The framework's own reader finds the metadata unchanged.
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (target.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->metadataValues.getValue (juce::WavAudioFormat::bwavDescription, {}), description);
    EXPECT_EQ (reader->metadataValues.getValue (juce::WavAudioFormat::bwavTimeReference, {}), timeReference);
    EXPECT_EQ (reader->metadataValues.getValue ("NumCuePoints", {}), "1");
    EXPECT_EQ (reader->metadataValues.getValue ("Cue0Offset", {}), "24000");

    juce::MemoryBlock after;
    ASSERT_TRUE (source.loadFileAsData (after));
    EXPECT_TRUE (after == sourceBytes) << "the source is untouched";
}

// The machine shuts down (SIGTERM) with a library folder added since the start, the settings window
// and its folder chooser open and an edit unsaved: the program quits as on "Exit" but asks nothing.
// The folder is in the settings, the edit is dropped with its temporary copy, the recording untouched.
TEST (Program, AShutdownSignalKeepsANewLibraryFolderAndDropsAnUnsavedEdit)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config, data, temp;
    auto folder = data["Recordings"];
    const auto added = data["More Recordings"];
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (added.createDirectory());
    auto source = folder.getChildFile ("source.wav");
    ASSERT_TRUE (writeSource (source));
    juce::MemoryBlock sourceBytes;
    ASSERT_TRUE (source.loadFileAsData (sourceBytes));
    const auto settingsFile = config["VORN/OMBRIX Wavorium/settings.xml"];
    writeSettings (settingsFile, folder);

    const juce::String setupTitle = juce::String (title) + " - Setup";
    const juce::String chooserTitle = "Choose new library folders";

    {
        ProgramProcess program (config.getFolder(), { "TMPDIR=" + temp.getFolder().getFullPathName() });
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (cutWithATemporaryCopy (x, window, temp.getFolder()));

        // The header's "add" button (below the menu bar and the logo header) opens the Library page;
        // its (+) button, the fourth from the right of the top row, the folder chooser.
        Window setup = 0;

        for (int attempt = 0; attempt < 3 && setup == 0; ++attempt)
        {
            ASSERT_TRUE (clickAt (window, 16, 24 + 32 + 16));
            setup = waitForWindow (x, 10000, setupTitle);
        }

        ASSERT_NE (setup, 0u);
        settledArea (x, setup);

        // A click on the (+) of a window just shown has come to nothing on a loaded machine: clicked
        // again while no chooser came (the chooser, once open, blocks the window behind it).
        const auto openChooser = [&] (Window& chooser, const juce::String& whichClick)
        {
            for (int attempt = 1; attempt <= 3 && chooser == 0; ++attempt)
            {
                ASSERT_TRUE (clickAt (setup, 1 + 16 + 606 - 96 + 12, 30 + 16 + 12));
                chooser = waitForWindow (x, 10000 * attempt, chooserTitle);

                if (chooser == 0)
                    logStep ("no folder chooser " + juce::String (10 * attempt) + " s after " + whichClick + " on (+): clicking again");
            }

            ASSERT_NE (chooser, 0u);
        };

        Window chooser = 0;
        ASSERT_NO_FATAL_FAILURE (openChooser (chooser, "the click"));
        const auto area = settledArea (x, chooser);

        // The folder's path typed into the path box at the top goes into it (the name box takes no
        // typing where several folders may be chosen); "Open" with nothing selected chooses it.
        ASSERT_TRUE (clickAt (chooser, 200, 61));
        ASSERT_TRUE (pressKeys (chooser, { "ctrl+a" }));
        ASSERT_TRUE (typeText (chooser, added.getFullPathName()));
        const auto chooserBefore = x.capture (chooser, area.withZeroOrigin());
        ASSERT_TRUE (pressKeys (chooser, { "Return" }));

        // The chooser shows the folder typed before "Open" is clicked.
        if (! waitFor ([&] { return ! samePixels (x.capture (chooser, area.withZeroOrigin()), chooserBefore); }, 10000))
            logStep ("the folder chooser looks the same after Return");

        ASSERT_TRUE (clickAt (chooser, area.getWidth() - 61, area.getHeight() - 24));
        ASSERT_TRUE (waitUntilGone (x, chooserTitle, 30000));

        // Asked again for a folder, the chooser is open when the signal comes.
        Window secondChooser = 0;
        ASSERT_NO_FATAL_FAILURE (openChooser (secondChooser, "the second click"));

        ASSERT_TRUE (program.sendSignal (SIGTERM));
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    juce::PropertiesFile settings (settingsFile, AppContext::makeSettingsOptions());
    auto library = settings.getXmlValue ("Library");
    ASSERT_NE (library, nullptr);
    ASSERT_EQ (library->getNumChildElements(), 2) << library->toString();
    EXPECT_EQ (library->getChildElement (0)->getAllSubText(), folder.getFullPathName());
    EXPECT_EQ (library->getChildElement (1)->getAllSubText(), added.getFullPathName());
    EXPECT_TRUE (config["VORN/OMBRIX Wavorium/thumbnails.dat"].existsAsFile()) << "the thumbnail cache is written";

    EXPECT_TRUE (temporaryCopies (temp.getFolder()).isEmpty()) << "the temporary copy is removed";

    expectTheRecordingAloneAndUntouched (source, sourceBytes);
}

// The machine shuts down while the first edit's temporary copy of a long recording is being made:
// the copy is stopped and removed before the program ends, normally; the recording is untouched.
TEST (Program, AShutdownSignalDuringAJobStopsItAndLeavesNothingBehind)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("sox");

    testing_support::TempFolder config, data, temp;
    auto folder = data["Recordings"];
    ASSERT_TRUE (folder.createDirectory());
    const auto source = folder.getChildFile ("long.wav");
    const auto made = testing_support::runProgram ({ "sox", "-n", "-r", "48000", "-c", "2", "-b", "24", source.getFullPathName(),
                                                     "synth", "300", "sine", "440", "vol", "0.3" });
    ASSERT_EQ (made.exitCode, 0) << made.output;
    const auto checksum = [&source] { return testing_support::runProgram ({ "sha256sum", source.getFullPathName() }).output; };
    const auto sourceChecksum = checksum();
    writeSettings (config["VORN/OMBRIX Wavorium/settings.xml"], folder);

    {
        ProgramProcess program (config.getFolder(), { "TMPDIR=" + temp.getFolder().getFullPathName() });
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (openTheFirstRow (x, window));
        ASSERT_NO_FATAL_FAILURE (startCuttingTheSecondSecond (window));
        ASSERT_NE (waitForWindow (x, 30000, "Work in progress..."), 0u) << "the copy is being made";

        ASSERT_TRUE (program.sendSignal (SIGTERM));
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    EXPECT_TRUE (temporaryCopies (temp.getFolder()).isEmpty()) << "the unfinished copy is removed";
    EXPECT_EQ (checksum(), sourceChecksum) << "the recording is untouched";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "nothing else was written beside it";
}

// A cleaner of the temporary-files folder (or a user freeing space) removes the program's folder
// while an edit is unsaved: Save still writes the edit in place.
TEST (Program, SavesAnEditAfterItsTemporaryFolderIsRemoved)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    testing_support::TempFolder config, data, temp;
    const auto source = writeListedSource (config, data);
    ASSERT_TRUE (source.existsAsFile());
    const auto expected = sourceWithoutTheSecondSecond (source);

    {
        ProgramProcess program (config.getFolder(), { "TMPDIR=" + temp.getFolder().getFullPathName() });
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (cutWithATemporaryCopy (x, window, temp.getFolder()));

        // Links are not followed: the folder and what is in it go, as a cleaner removes them.
        ASSERT_TRUE (privateTempFolder (temp.getFolder()).deleteRecursively (false));
        ASSERT_FALSE (privateTempFolder (temp.getFolder()).exists());

        const auto modified = source.getLastModificationTime();
        ASSERT_TRUE (pressKeys (window, { "ctrl+s" }));
        ASSERT_TRUE (answerBox (x, "File has been changed", "Return")) << "asked to save";   // "Save"

        bool failed = false;
        EXPECT_TRUE (waitFor ([&]
        {
            failed = x.findWindow ("ERROR") != 0;
            return failed || (source.getLastModificationTime() != modified && x.findWindow ("Work in progress...") == 0);
        }, 60000)) << "the recording is written";
        EXPECT_FALSE (failed) << "no error box";

        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0) << "the saved document quits without asking";
    }

    EXPECT_EQ (testing_support::runProgram ({ "soxi", "-s", source.getFullPathName() }).output.trim(), "432000");
    EXPECT_TRUE (rawSamples ({ source.getFullPathName(), "-t", "raw", "-" }) == expected) << "the saved samples are the edit's";
    EXPECT_TRUE (temporaryCopies (temp.getFolder()).isEmpty());
}

// A run killed with an edit unsaved (a crash, an out-of-memory kill, a power cut) leaves its temporary
// copy behind: the next start removes it within seconds, and nothing else. The recording is as it was.
TEST (Program, TheNextStartRemovesTheCopyAKilledRunLeft)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");

    testing_support::TempFolder config, data, temp;
    const auto source = writeListedSource (config, data);
    ASSERT_TRUE (source.existsAsFile());
    const auto folder = source.getParentDirectory();
    juce::MemoryBlock sourceBytes;
    ASSERT_TRUE (source.loadFileAsData (sourceBytes));

    // Another program's file in the same temporary-files folder.
    const auto bystander = temp["another program.tmp"];
    ASSERT_TRUE (bystander.replaceWithText ("not the program's"));
    const juce::StringArray environment { "TMPDIR=" + temp.getFolder().getFullPathName() };
    juce::Array<juce::File> left;

    {
        ProgramProcess program (config.getFolder(), environment);
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (cutWithATemporaryCopy (x, window, privateTempFolder (temp.getFolder())));

        ASSERT_TRUE (program.sendSignal (SIGKILL));
        EXPECT_EQ (program.waitForExit (60000), 128 + SIGKILL);
        left = temporaryCopies (privateTempFolder (temp.getFolder()));
        ASSERT_FALSE (left.isEmpty()) << "the killed run left its copy";
    }

    {
        ProgramProcess program (config.getFolder(), environment);
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);

        EXPECT_TRUE (waitFor ([&] { return temporaryCopies (privateTempFolder (temp.getFolder())).isEmpty(); }, 10000))
            << "the copy is gone within seconds of the start: " << left.getFirst().getFullPathName();

        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    EXPECT_EQ (bystander.loadFileAsString(), "not the program's");
    expectTheRecordingAloneAndUntouched (source, sourceBytes);
}

// "Save as" in a folder that also holds names that are not valid UTF-8 (Windows-1252 and Latin-1
// bytes before plain letters, and long tails): the framework's chooser, the one a desktop without
// zenity or kdialog gets, lists the folder with a mark for each byte that is not text, the program
// lives on, Escape closes the chooser, and the edit is saved after all. Every other file stays as it was.
TEST (Program, SaveAsListsAFolderHoldingNamesThatAreNotUtf8)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");
    WAVORIUM_REQUIRE_PROGRAM ("tesseract");

    testing_support::TempFolder config, scratch;
    raw_names::RawTempFolder data;
    const auto folder = data.getFolder().getChildFile ("Recordings");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (writeSource (folder.getChildFile ("ok.wav")));
    const std::string tail (150, 'y');

    for (const auto& name : { "Take 5 \x80 " + tail, "Voil\xe0 " + tail, "\xc0 la carte " + tail, std::string ("Take 20\xb0" "C") })
        ASSERT_TRUE (raw_names::writeFile (raw_names::bytesOf (folder) + "/" + name + ".wav", "RIFF")) << name;

    writeSettings (config["VORN/OMBRIX Wavorium/settings.xml"], folder);
    const auto before = raw_names::snapshot (raw_names::bytesOf (folder));
    const auto target = folder.getChildFile ("cut.wav");

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (openTheFirstRow (x, window, 1));   // "\xc0 la carte" comes first
        ASSERT_NO_FATAL_FAILURE (cutTheSecondSecond (x, window));

        ASSERT_TRUE (pressKeys (window, { "ctrl+shift+s" }));
        const auto chooser = waitForWindow (x, 30000, "Save as");
        ASSERT_NE (chooser, 0u) << "the framework's own file chooser opens";
        settledArea (x, chooser);
        juce::String degrees;
        EXPECT_TRUE (waitFor ([&]
        {
            degrees = readTextAt (x, chooser, chooserFourthName, scratch.getFolder());
            return degrees.startsWith ("Take 20") && degrees.endsWith ("C.wav") && degrees.length() > 12;
        }, 20000)) << "the chooser lists the name whose degree sign is a Latin-1 byte, with a mark; its fourth row reads \"" << degrees << "\"";
        EXPECT_TRUE (program.isRunning()) << "the program lives while the chooser lists the folder";

        ASSERT_TRUE (pressKeys (chooser, { "Escape" }));
        ASSERT_TRUE (waitUntilGone (x, "Save as", 30000));
        EXPECT_TRUE (program.isRunning());

        ASSERT_NO_FATAL_FAILURE (saveAsTyped (x, window, target));

        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    expectOnlyTheCutWasAdded (target, before);
}

// "Save as" over a file whose name is not valid UTF-8 (a Latin-1 "à") beside one whose valid name
// holds the mark itself: the framework's chooser shows the first in its name box exactly as the second,
// with the mark the file list uses, not as a box or nothing; choosing it asks about overwriting and
// then gets the clear refusal; neither file is touched, and the edit is saved after all under a plain name.
class SaveAsOverANameThatIsNotUtf8 : public testing::TestWithParam<XSetup> {};

TEST_P (SaveAsOverANameThatIsNotUtf8, ShowsItMarkedAndRefusesIt)
{
    XConnection x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display (run the tests through scripts/test)";
    WAVORIUM_REQUIRE_PROGRAM ("xdotool");
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    std::unique_ptr<WindowManagerProcess> windowManager;

    if (GetParam() == XSetup::openbox)
    {
        windowManager = std::make_unique<WindowManagerProcess>();

        if (! windowManager->started())
            GTEST_SKIP() << "no window manager can run here (openbox missing or the display is shared)";
    }

    testing_support::TempFolder config;
    raw_names::RawTempFolder data;
    const auto folder = data.getFolder().getChildFile ("Recordings");
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (writeSource (folder.getChildFile ("ok.wav")));

    // Listed in this order after "ok.wav": the byte 0xE0 reads as a character before the mark U+FFFD.
    for (const auto* name : { "Take 20\xb0" "C.wav", "Voil\xe0.wav", "Voil\xef\xbf\xbd.wav" })
        ASSERT_TRUE (raw_names::writeFile (raw_names::bytesOf (folder) + "/" + name, name)) << name;

    writeSettings (config["VORN/OMBRIX Wavorium/settings.xml"], folder);
    const auto before = raw_names::snapshot (raw_names::bytesOf (folder));
    const auto target = folder.getChildFile ("cut.wav");

    {
        ProgramProcess program (config.getFolder());
        ASSERT_TRUE (program.started());
        auto window = waitForWindow (x, 60000);
        ASSERT_NE (window, 0u);
        ASSERT_NO_FATAL_FAILURE (openTheFirstRow (x, window));
        ASSERT_NO_FATAL_FAILURE (cutTheSecondSecond (x, window));

        ASSERT_TRUE (pressKeys (window, { "ctrl+shift+s" }));
        const auto chooser = waitForWindow (x, 30000, "Save as");
        ASSERT_NE (chooser, 0u);
        settledArea (x, chooser);

        // A click on a row puts its name in the name box once the row shows it is selected.
        const auto nameAfterClickOnRow = [&] (int row)
        {
            const juce::Rectangle<int> rowEnd (560, chooserFirstRowY + row * chooserRowHeight - 4, 8, 8);
            const auto unselected = x.capture (chooser, rowEnd);
            EXPECT_TRUE (clickAt (chooser, 90, chooserFirstRowY + row * chooserRowHeight));
            EXPECT_TRUE (waitFor ([&] { return ! samePixels (x.capture (chooser, rowEnd), unselected); }, 20000)) << "row " << row;
            EXPECT_TRUE (waitUntilSteady (x, chooser, chooserNameBox, 20000));
            return x.capture (chooser, chooserNameBox);
        };

        const auto latin = nameAfterClickOnRow (2);
        const auto mark = nameAfterClickOnRow (3);
        EXPECT_TRUE (samePixels (latin, mark)) << "the name box shows the Latin-1 name with the mark";
        EXPECT_FALSE (samePixels (latin, nameAfterClickOnRow (1)));

        // Return on the Latin-1 row saves over it: asked first, then refused.
        nameAfterClickOnRow (2);
        ASSERT_TRUE (pressKeys (chooser, { "Return" }));
        ASSERT_TRUE (answerBox (x, "File already exists", "Return"));   // "Overwrite"
        ASSERT_TRUE (waitUntilGone (x, "Save as", 30000));
        ASSERT_TRUE (answerBox (x, "ERROR", "Return")) << "the refusal";
        EXPECT_TRUE (program.isRunning());

        // The edit is still there and is saved under a plain name.
        ASSERT_NO_FATAL_FAILURE (saveAsTyped (x, window, target));

        x.requestClose (window);
        EXPECT_EQ (program.waitForExit (60000), 0);
    }

    expectOnlyTheCutWasAdded (target, before);
}

INSTANTIATE_TEST_SUITE_P (Program, SaveAsOverANameThatIsNotUtf8, testing::Values (XSetup::bare, XSetup::openbox), xSetupName);
