/*
 * Tests rendering a cut list to one or more target files. The rendered files are checked against
 * expectations built with sox, and the suite also covers choosing the format by extension,
 * splitting channels across targets, per-target depth and metadata, and the error texts for bad
 * targets. Failures and cancels must leave an existing target byte-identical. The fixture writes
 * integer WAV sources into a work folder, runs each worker to completion through runJob, and
 * inspects the outputs with sndfileSame, soxi and a reader from the manager. One test re-runs a
 * disabled child test in another process so that a file-size limit applies to that process alone.
 */
#include "editor/WaveCutListRenderWorker.h"
#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "WaveWorkerTestSupport.h"
#include "WaveCutListTestSupport.h"

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>


using namespace worker_test;
using testing_support::runJob;
using testing_support::runProgram;

namespace
{
// Fixture adding helpers that build sources in the work folder, run the render and temp-copy
// workers to completion, and call sox on files in that folder.
class RenderWorkerTest : public WorkerTest
{
protected:
    // Uses the constructor that takes one bit depth and one metadata set for every target, and
    // returns the finished job under the "Writing..." title.
    WaveCutListRenderWorker::Ptr render (const WaveCutList& list, const juce::StringArray& targets, int bits,
                                         const juce::StringPairArray& metadata = {})
    {
        return runJob (WaveCutListRenderWorker::Ptr (new WaveCutListRenderWorker (manager, list, targets, bits, metadata)),
                       "Writing...");
    }

    /** The document's way: a temporary copy of the source first, then the render of it. */
    WaveCutList tempCopyOf (WaveSourceFile::Ptr source)
    {
        // EXPECT rather than ASSERT lets the helper still return. Without a temp source an empty
        // list comes back, which callers stop on with ASSERT_FALSE (list.empty()).
        auto job = runJob (WaveSourceFileCreateTempCopyWorker::Ptr (new WaveSourceFileCreateTempCopyWorker (manager, source)));
        EXPECT_NE (job, nullptr);
        EXPECT_EQ (job->getResult(), "");
        return job->getTempSource() != nullptr ? wholeSource (job->getTempSource()) : WaveCutList();
    }

    // The seed picks the signal's content, so two sources made with different seeds differ while a
    // rerun gives the same file.
    WaveSourceFile::Ptr makeIntSource (const juce::String& name, int channels, int frames, int bits, unsigned seed)
    {
        EXPECT_TRUE (writeIntWav (work[name], makeIntSignal (channels, frames, bits, seed), bits));
        return WaveSourceFile::create (manager, { work[name] }, false);
    }

    juce::String path (const juce::String& name) const { return work[name].getFullPathName(); }

    // The program name is prepended here. An ASSERT inside a void helper returns only from the
    // helper, so the calling test goes on after a failed sox run.
    void sox (juce::StringArray args)
    {
        args.insert (0, "sox");
        auto r = runProgram (args);
        ASSERT_TRUE (r.started && r.exitCode == 0) << args.joinIntoString (" ") << "\n" << r.output;
    }
};

// Reads the first four bytes as text, or fewer if the file is shorter, so the container can be
// told by its leading signature.
juce::String magicOf (const juce::File& file)
{
    auto bytes = bytesOf (file);
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), juce::jmin (4, (int) bytes.getSize()));
}
} // namespace

// Segments are {source, start, end} with end exclusive, so the output holds 29000 + 20000 + 10000
// = 59000 frames.
TEST_F (RenderWorkerTest, ThreeSegmentsFromTwoSourcesGiveTheirConcatenationAndTheMetadata)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-cmp");

    auto a = makeIntSource ("a.wav", 2, 80000, 16, 11);
    auto b = makeIntSource ("b.wav", 2, 30000, 16, 12);
    ASSERT_NE (a, nullptr);
    ASSERT_NE (b, nullptr);

    WaveCutList list;
    list.push_back ({ a, 1000, 30000 });
    list.push_back ({ b, 0, 20000 });
    list.push_back ({ a, 50000, 60000 });

    juce::StringPairArray metadata;
    metadata.set ("bwav description", "Scene 4 take 2");
    metadata.set ("bwav originator", "Wavorium");
    metadata.set ("ICMT", "three segments");

    auto job = render (list, { path ("out.wav") }, 16, metadata);
    ASSERT_NE (job, nullptr);
    ASSERT_EQ (job->getResult(), "");
    EXPECT_EQ (job->getThreadName(), "WaveCutListRender");
    // A successful render leaves progress at exactly 1.0.
    EXPECT_EQ (job->getProgress(), 1.0);

    // sox trim takes a start and a length, and the s suffix means samples, so "1000s 29000s"
    // covers the segment 1000..30000.
    sox ({ path ("a.wav"), path ("e1.wav"), "trim", "1000s", "29000s" });
    sox ({ path ("b.wav"), path ("e2.wav"), "trim", "0s", "20000s" });
    sox ({ path ("a.wav"), path ("e3.wav"), "trim", "50000s", "10000s" });
    // Given several inputs, sox concatenates them into the last path, in the list's order.
    sox ({ path ("e1.wav"), path ("e2.wav"), path ("e3.wav"), path ("expected.wav") });

    juce::String why;
    EXPECT_TRUE (sndfileSame (work["expected.wav"], work["out.wav"], &why)) << why;
    // soxi -s prints the sample count per channel: 59000.
    EXPECT_EQ (runProgram ({ "soxi", "-s", path ("out.wav") }).output.trim(), "59000");
    EXPECT_EQ (runProgram ({ "soxi", "-b", path ("out.wav") }).output.trim(), "16");

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (work["out.wav"]));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->metadataValues["bwav description"], "Scene 4 take 2");
    EXPECT_EQ (reader->metadataValues["bwav originator"], "Wavorium");
    EXPECT_EQ (reader->metadataValues["ICMT"], "three segments");

    // Nothing else is left in the folder.
    EXPECT_EQ (namesIn (work.getFolder()).joinIntoString (" "), "a.wav b.wav e1.wav e2.wav e3.wav expected.wav out.wav");
}

// For each depth, the source is copied to a temp file and the original is released. The list is
// then rendered over the original's own path. The result must equal a copy taken beforehand, keep
// its permission bits and keep its depth.
TEST_F (RenderWorkerTest, UneditedSaveInPlaceThroughATemporaryCopyKeepsEverySample)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-cmp");

    for (int bits : { 8, 16, 24 })
    {
        SCOPED_TRACE (bits);
        const auto name = "take" + juce::String (bits) + ".wav";
        auto source = makeIntSource (name, 2, 16384 * 2 + 999, bits, (unsigned) bits);
        ASSERT_NE (source, nullptr);
        // The reference is taken before the render, since the render replaces work[name].
        ASSERT_TRUE (work[name].copyFileTo (work["reference.wav"]));
        ::chmod (path (name).toRawUTF8(), 0640);

        // From here the list reads from the temp copy. Dropping source next releases this test's
        // own reference to the file about to be overwritten.
        auto list = tempCopyOf (source);
        ASSERT_FALSE (list.empty());
        source = nullptr;

        auto job = render (list, { path (name) }, bits);
        ASSERT_EQ (job->getResult(), "");

        juce::String why;
        EXPECT_TRUE (sndfileSame (work["reference.wav"], work[name], &why)) << why;
        // The 0640 mode set above survives, even though the file's contents are replaced.
        EXPECT_EQ (modeOf (work[name]), 0640u);
        EXPECT_EQ (runProgram ({ "soxi", "-b", path (name) }).output.trim(), juce::String (bits));

        // And a Save as to a new file beside it.
        auto asJob = render (list, { path ("copy.wav") }, bits);
        ASSERT_EQ (asJob->getResult(), "");
        EXPECT_TRUE (sndfileSame (work["reference.wav"], work["copy.wav"], &why)) << why;
        // Both helper files are deleted so the next depth starts with the same folder contents.
        work["copy.wav"].deleteFile();
        work["reference.wav"].deleteFile();
    }
}

// Each case checks the container by its magic bytes, plus length and channels. Lossless cases are
// also compared sample-exact with the source, while Ogg is not. The .bwf target is written as
// RIFF, and the upper-case .AIFF is still recognised.
TEST_F (RenderWorkerTest, TheTargetsExtensionChoosesTheFormat)
{
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-cmp");

    auto source = makeIntSource ("s.wav", 2, 40000, 16, 21);
    const auto list = wholeSource (source);

    struct Case { const char* name; int bits; const char* magic; bool lossless; };
    const Case cases[] = {
        { "o.bwf",  16, "RIFF", true },
        { "o.aif",  16, "FORM", true },
        { "o.AIFF", 16, "FORM", true },
        { "o.flac", 16, "fLaC", true },
        { "o.ogg",  16, "OggS", false },
    };

    for (const auto& c : cases)
    {
        auto job = render (list, { path (c.name) }, c.bits);
        ASSERT_EQ (job->getResult(), "") << c.name;
        EXPECT_EQ (magicOf (work[c.name]), c.magic) << c.name;

        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (work[c.name]));
        ASSERT_NE (reader, nullptr) << c.name;
        // 40000 matches the whole source, which is 40000 frames long.
        EXPECT_EQ (reader->lengthInSamples, 40000) << c.name;
        EXPECT_EQ (reader->numChannels, 2u) << c.name;

        if (c.lossless)
        {
            juce::String why;
            EXPECT_TRUE (sndfileSame (work["s.wav"], work[c.name], &why)) << c.name << ": " << why;
        }
    }

    // A 32-bit float recording saved as FLAC gets FLAC's deepest depth.
    auto job = render (list, { path ("deep.flac") }, 32);
    // Asking for 32 bits with a .flac target yields 24 bits, as the following soxi check shows.
    ASSERT_EQ (job->getResult(), "");
    EXPECT_EQ (runProgram ({ "soxi", "-b", path ("deep.flac") }).output.trim(), "24");
}

// A two-channel source rendered to two targets gives each target one channel. Target i matches
// what sox remix i extracts, and the shared metadata set is written into both.
TEST_F (RenderWorkerTest, TwoTargetsGetOneChannelEach)
{
    WAVORIUM_REQUIRE_PROGRAM ("sox");
    WAVORIUM_REQUIRE_PROGRAM ("sndfile-cmp");

    auto source = makeIntSource ("s.wav", 2, 30000, 24, 31);
    juce::StringPairArray metadata;
    metadata.set ("bwav description", "set");

    auto job = render (wholeSource (source), { path ("Mix_1.wav"), path ("Mix_2.wav") }, 24, metadata);
    ASSERT_EQ (job->getResult(), "");

    for (int i = 1; i <= 2; ++i)
    {
        const auto member = "Mix_" + juce::String (i) + ".wav";
        const auto expected = "ch" + juce::String (i) + ".wav";
        // remix with a single 1-based index writes that one channel as a mono file.
        sox ({ path ("s.wav"), path (expected), "remix", juce::String (i) });
        EXPECT_EQ (runProgram ({ "soxi", "-c", path (member) }).output.trim(), "1");

        juce::String why;
        EXPECT_TRUE (sndfileSame (work[expected], work[member], &why)) << why;

            std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (work[member]));
        EXPECT_EQ (reader->metadataValues["bwav description"], "set");
        }
}

// The members of a set each get their own depth and metadata; a list of formats that does not
// match the targets writes nothing.
TEST_F (RenderWorkerTest, EachTargetGetsItsOwnDepthAndMetadata)
{
    // This test only needs soxi, as the render itself is checked through the manager's reader.
    WAVORIUM_REQUIRE_PROGRAM ("soxi");

    auto source = makeIntSource ("s.wav", 2, 3000, 16, 43);
    // Passing a vector of WaveTargetFormat selects the other constructor. formats[i] applies to
    // targets[i] only.
    std::vector<WaveTargetFormat> formats (2);
    formats[0].bitsPerSample = 16;
    formats[0].metadata.set ("bwav description", "Boom");
    formats[1].bitsPerSample = 24;
    formats[1].metadata.set ("bwav description", "Lav");
    formats[1].metadata.set ("INAM", "Lav only");

    const juce::StringArray targets { path ("Set_1.wav"), path ("Set_2.wav") };
    auto job = runJob (WaveCutListRenderWorker::Ptr (new WaveCutListRenderWorker (manager, wholeSource (source), targets, formats)),
                       "Writing...");
    ASSERT_EQ (job->getResult(), "");

    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ (runProgram ({ "soxi", "-b", targets[(int) i] }).output.trim(), juce::String (formats[i].bitsPerSample));
        std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (juce::File (targets[(int) i])));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->metadataValues["bwav description"], formats[i].metadata["bwav description"]);
        // INAM is present only in the second file, so one target's metadata never spills into
        // another.
        EXPECT_EQ (reader->metadataValues.containsKey ("INAM"), i == 1);
    }

    // One format for two targets is refused with "invalid parameter", and neither file is created.
    formats.pop_back();
    job = runJob (WaveCutListRenderWorker::Ptr (new WaveCutListRenderWorker (manager, wholeSource (source),
                                                                             { path ("Two_1.wav"), path ("Two_2.wav") }, formats)),
                  "Writing...");
    EXPECT_EQ (job->getResult(), "invalid parameter");
    EXPECT_FALSE (work["Two_1.wav"].exists() || work["Two_2.wav"].exists());
}

TEST_F (RenderWorkerTest, BadTargetsFailWithTheirTextAndCreateNothing)
{
    auto source = makeIntSource ("s.wav", 2, 1000, 16, 41);
    const auto list = wholeSource (source);
    work["folder.wav"].createDirectory();

    struct Case { juce::StringArray targets; const char* text; };
    // The text shows which stage failed. "invalid parameter" comes from checking the targets:
    // none, empty, relative, or more files than channels. "failed to create a writer" comes from
    // an unknown extension, no extension, or set members whose formats differ. "failed to open"
    // comes from the destination: a duplicate target, a missing folder, or a directory.
    const Case cases[] = {
        { {}, "invalid parameter" },
        { { "" }, "invalid parameter" },
        { { "relative.wav" }, "invalid parameter" },
        { { path ("1.wav"), path ("2.wav"), path ("3.wav") }, "invalid parameter" },   // three files for two channels
        { { path ("same.wav"), path ("same.wav") }, "failed to open" },
        { { path ("o.mp3") }, "failed to create a writer" },
        { { path ("noextension") }, "failed to create a writer" },
        { { path ("Set_1.wav"), path ("Set_2.aiff") }, "failed to create a writer" },
        { { path ("missing/o.wav") }, "failed to open" },
        { { path ("folder.wav") }, "failed to open" },
    };

    for (const auto& c : cases)
    {
        auto job = render (list, c.targets, 16);
        ASSERT_NE (job, nullptr);
        EXPECT_EQ (job->getResult(), c.text) << c.targets.joinIntoString (", ");
        // A failure is not a cancel, so threadShouldExit stays false.
        EXPECT_FALSE (job->threadShouldExit());
    }

    // An empty cut list is refused in the same way. The folder listing then shows that no case
    // left any file behind.
    EXPECT_EQ (render ({}, { path ("o.wav") }, 16)->getResult(), "invalid parameter");
    EXPECT_EQ (namesIn (work.getFolder()).joinIntoString (" "), "s.wav");

    // A depth WAV does not offer becomes the next one that holds every value.
    EXPECT_EQ (render (list, { path ("o.wav") }, 12)->getResult(), "");
    // A requested depth of 12 bits comes out as 16 in WAV.
    EXPECT_EQ (runProgram ({ "soxi", "-b", path ("o.wav") }).output.trim(), "16");
}

TEST_F (RenderWorkerTest, AFailedReadOrACancelLeavesTheTargetByteIdentical)
{
    // The source is released before the snapshot, so only the render can touch keep.wav.
    auto original = makeIntSource ("keep.wav", 2, 50000, 16, 51);
    original = nullptr;
    const auto before = bytesOf (work["keep.wav"]);
    ::chmod (path ("keep.wav").toRawUTF8(), 0604);

    // Registering the test signal format lets the manager open the .sig file whose reads fail
    // partway.
    manager.registerFormat (new cut_list_test::SignalFormat(), false);
    auto failing = WaveSourceFile::create (manager, { cut_list_test::writeSignalFile (work["f.sig"], 2, 80000, 1, { 40000, 40010 }) }, false);
    ASSERT_NE (failing, nullptr);

    auto failed = render (wholeSource (failing), { path ("keep.wav") }, 16);
    EXPECT_EQ (failed->getResult(), "read failed");
    EXPECT_TRUE (bytesOf (work["keep.wav"]) == before);
    // A failed read leaves no partial file next to the target.
    EXPECT_EQ (namesIn (work.getFolder()).joinIntoString (" "), "f.sig keep.wav");

    // Cancel while the render runs.
    auto gate = WaveSourceFile::create (manager, { GateFormat::write (work["g.gate"], 2, 100000, 40000) }, false);
    // The completion object receives the job when the async dialog finishes. running is dropped
    // after cancelJob, so afterwards the job is reached through what completion.wait returns.
    testing_support::JobCompletion<WaveCutListRenderWorker> completion;
    WaveCutListRenderWorker::Ptr running (new WaveCutListRenderWorker (manager, wholeSource (gate), { path ("keep.wav") }, 16, {}));
    auto dialog = AsyncProgressDialog::launchJob (running, "Writing...", completion.callback());
    // The gate format signals once its read reaches the gate, so the cancel arrives while the
    // render is provably mid-write.
    ASSERT_TRUE (testing_support::pumpUntil ([] { return GateFormat::gateReached().load(); }));
    // The four names are f.sig, g.gate, keep.wav and the file being written.
    EXPECT_EQ (namesIn (work.getFolder()).size(), 4);   // the new file is being written beside the target
    cancelJob (dialog, *running);
    running = nullptr;

    auto cancelled = completion.wait();
    ASSERT_NE (cancelled, nullptr);
    // A cancel reports "canceled" and sets threadShouldExit, unlike the failures above.
    EXPECT_EQ (cancelled->getResult(), "canceled");
    EXPECT_TRUE (cancelled->threadShouldExit());
    EXPECT_TRUE (bytesOf (work["keep.wav"]) == before);
    EXPECT_EQ (modeOf (work["keep.wav"]), 0604u);
    EXPECT_EQ (namesIn (work.getFolder()).joinIntoString (" "), "f.sig g.gate keep.wav");
}

// Rendering to a symlink writes the linked file and keeps the link: real.wav goes from 10 frames
// to the source's 3000.
TEST_F (RenderWorkerTest, ALinkedTargetStaysALinkAndLongNamesWork)
{
    auto source = makeIntSource ("s.wav", 1, 3000, 16, 61);
    ASSERT_TRUE (writeIntWav (work["real.wav"], makeIntSignal (1, 10, 16, 62), 16));
    ASSERT_EQ (::symlink (path ("real.wav").toRawUTF8(), path ("link.wav").toRawUTF8()), 0);

    auto job = render (wholeSource (source), { path ("link.wav") }, 16);
    ASSERT_EQ (job->getResult(), "");
    EXPECT_TRUE (work["link.wav"].isSymbolicLink());

    std::unique_ptr<juce::AudioFormatReader> reader (manager.createReaderFor (work["real.wav"]));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 3000);

    // A name at the file system's limit still gets its new file beside it.
    const auto longName = juce::String::repeatedString ("n", 251) + ".wav";
    // The name is 251 characters plus ".wav", which makes 255.
    auto longJob = render (wholeSource (source), { path (longName) }, 16);
    EXPECT_EQ (longJob->getResult(), "");
    EXPECT_TRUE (work[longName].existsAsFile());
}

// A render that hits the file-size limit (a full disk, as far as the program can tell) fails and
// leaves the recording exactly as it was. Run in a child process that sets the limit for itself.
TEST_F (RenderWorkerTest, RenderUnderAFileSizeLimitFailsAndKeepsTheOriginal)
{
    // The source is released before the snapshot, and the child reopens the file itself.
    auto original = makeIntSource ("take.wav", 2, 200000, 16, 71);
    original = nullptr;
    const auto before = bytesOf (work["take.wav"]);

    // The DISABLED_ prefix keeps the child test out of normal runs. The target path reaches it
    // through the environment variable.
    testing_support::runChildTest ("RenderWorkerChild.DISABLED_RenderUnderFileSizeLimit",
                                   { "WAVORIUM_RENDER_CHILD_TARGET=" + path ("take.wav") });
    EXPECT_TRUE (bytesOf (work["take.wav"]) == before);
    EXPECT_EQ (namesIn (work.getFolder()).joinIntoString (" "), "take.wav");
}

// Opens the target as its own source and renders it over itself. The limit below stops the new
// file from reaching the original's size.
TEST (RenderWorkerChild, DISABLED_RenderUnderFileSizeLimit)
{
    const auto target = juce::SystemStats::getEnvironmentVariable ("WAVORIUM_RENDER_CHILD_TARGET", {});
    ASSERT_TRUE (target.isNotEmpty());

    juce::AudioFormatManager manager;
    registerFormats (manager);
    auto source = WaveSourceFile::create (manager, { juce::File (target) }, false);
    ASSERT_NE (source, nullptr);

    // Half the original's size: the new file cannot be completed.
    ::signal (SIGXFSZ, SIG_IGN);
    // The limit is half the target's size. With SIGXFSZ ignored, a write past the limit returns an
    // error instead of the signal ending the process.
    const auto limit = (rlim_t) (juce::File (target).getSize() / 2);
    rlimit rl { limit, limit };
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    auto job = runJob (WaveCutListRenderWorker::Ptr (new WaveCutListRenderWorker (manager, wholeSource (source), { target }, 16, {})),
                       "Writing...");
    ASSERT_NE (job, nullptr);
    // The parent then checks that the original file is unchanged and that nothing else is left in
    // the folder.
    EXPECT_EQ (job->getResult(), "write failed");
}
