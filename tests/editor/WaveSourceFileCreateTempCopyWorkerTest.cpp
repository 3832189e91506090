/*
 * Runs WaveSourceFileCreateTempCopyWorker over sources written into the fixture's work folder and
 * checks the temporary copy it produces. Each test builds a WaveSourceFile and either runs the
 * worker through run or launches it with a progress dialog. It then inspects getResult,
 * getTempSource and the temporary files left behind. A copy is expected to be 32-bit float WAV,
 * one file per source file, bit-for-bit equal to the source's samples as read, and to delete its
 * files once the job and the copy are released. The byte-level test writes its own WAV files and
 * walks the copy's chunks itself, so that check does not rest on a reader.
 */
#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "WaveWorkerTestSupport.h"

#include <csignal>
#include <sys/resource.h>

using namespace worker_test;
using testing_support::runJob;

namespace
{
// Adds to WorkerTest a helper that runs the worker through runJob and two helpers that compare
// whole sources sample by sample.
class TempCopyWorkerTest : public WorkerTest
{
protected:
    WaveSourceFileCreateTempCopyWorker::Ptr run (WaveSourceFile::Ptr source)
    {
        // A fresh worker is wrapped in its Ptr and handed to runJob with the progress message; a
        // null source is passed straight through.
        return runJob (WaveSourceFileCreateTempCopyWorker::Ptr (new WaveSourceFileCreateTempCopyWorker (manager, source)),
                       "Copying...");
    }

    static juce::AudioBuffer<float> readSource (WaveSourceFile& source)
    {
        // The buffer covers every channel and every frame, and the read starts at frame 0. A
        // failed read is only an expectation, so the caller still gets the buffer.
        juce::AudioBuffer<float> buffer (source.numChannels, (int) source.getLengthInFrames());
        EXPECT_TRUE (source.read (buffer.getArrayOfWritePointers(), source.numChannels, 0, buffer.getNumSamples()));
        return buffer;
    }

    static bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Buffers of different shapes are never equal.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;

        // memcmp compares float bit patterns, so NaNs with the same bits count as equal, while 0.0
        // and -0.0 do not.
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
                return false;

        return true;
    }
};
} // namespace

TEST_F (TempCopyWorkerTest, CopyOfAStereoFileIsOneStereoFloatFileWithTheSameSamples)
{
    // Long enough for several blocks, with a short last one.
    ASSERT_TRUE (writeIntWav (work["a.wav"], makeIntSignal (2, 16384 * 3 + 17, 24, 1), 24, 44100.0));
    auto source = WaveSourceFile::create (manager, { work["a.wav"] }, false);
    ASSERT_NE (source, nullptr);

    auto job = run (source);
    ASSERT_NE (job, nullptr);
    // An empty result string marks success; failures give messages such as "read failed" or
    // "canceled".
    ASSERT_EQ (job->getResult(), "");
    EXPECT_EQ (job->getThreadName(), "WaveSourceFileCreateTempCopy");
    EXPECT_EQ (job->getProgress(), 1.0);

    auto copy = job->getTempSource();
    ASSERT_NE (copy, nullptr);
    // The copy is flagged to delete its files on release, and it is stored as 32-bit float even
    // though the source is 24-bit.
    EXPECT_TRUE (copy->deleteFilesOnRelease);
    ASSERT_EQ (copy->files.size(), 1);
    EXPECT_EQ (copy->numChannels, 2);
    EXPECT_EQ (copy->sampleRate, 44100.0);
    EXPECT_EQ (copy->reader->bitsPerSample, 32u);
    EXPECT_TRUE (copy->reader->usesFloatingPointData);
    EXPECT_TRUE (sameSamples (readSource (*copy), readSource (*source)));

    // The copy is a WAV file that another program reads as 32-bit float.
    auto info = testing_support::runProgram ({ "soxi", copy->files[0].getFullPathName() });
    // The soxi check runs only where the program could be started, so machines without it still
    // pass.
    if (info.started)
        EXPECT_TRUE (info.output.contains ("32-bit Floating Point PCM")) << info.output;

    const auto file = copy->files[0];
    // Dropping the job and the copy releases the references this test holds, after which the
    // temporary file must be gone while the source file stays.
    job = nullptr;
    copy = nullptr;
    EXPECT_FALSE (file.exists());
    EXPECT_TRUE (source->files[0].existsAsFile());
}

TEST_F (TempCopyWorkerTest, CopyOfATwoFileMonoSetIsTwoMonoFloatFiles)
{
    ASSERT_TRUE (writeIntWav (work["Take_1.wav"], makeIntSignal (1, 20000, 16, 2), 16));
    ASSERT_TRUE (writeIntWav (work["Take_2.wav"], makeIntSignal (1, 20000, 16, 3), 16));
    auto set = WaveSourceFile::create (manager, { work["Take_1.wav"], work["Take_2.wav"] }, false);
    ASSERT_NE (set, nullptr);

    auto job = run (set);
    ASSERT_EQ (job->getResult(), "");
    auto copy = job->getTempSource();
    // Two mono source files give two temporary files, and the copy still reports two channels in
    // all.
    ASSERT_EQ (copy->files.size(), 2);
    EXPECT_EQ (copy->numChannels, 2);

    for (const auto& f : copy->files)
    {
        // Each temporary member is opened on its own through the manager and must be a mono 32-bit
        // float file.
        std::unique_ptr<juce::AudioFormatReader> r (manager.createReaderFor (f));
        ASSERT_NE (r, nullptr);
        EXPECT_EQ (r->numChannels, 1u);
        EXPECT_EQ (r->bitsPerSample, 32u);
        EXPECT_TRUE (r->usesFloatingPointData);
    }

    EXPECT_TRUE (sameSamples (readSource (*copy), readSource (*set)));
}

TEST_F (TempCopyWorkerTest, FailuresAndCancelLeaveNoTemporaryFiles)
{
    // A null source fails at once with "invalid parameter".
    EXPECT_EQ (run (nullptr)->getResult(), "invalid parameter");

    ASSERT_TRUE (writeIntWav (work["gone.wav"], makeIntSignal (1, 1000, 16, 4), 16));
    auto gone = WaveSourceFile::create (manager, { work["gone.wav"] }, false);
    // The file is deleted after the source was created, so the copy's read fails and no temporary
    // source is returned.
    work["gone.wav"].deleteFile();
    auto failed = run (gone);
    EXPECT_EQ (failed->getResult(), "read failed");
    EXPECT_EQ (failed->getTempSource(), nullptr);

    auto gate = WaveSourceFile::create (manager, { GateFormat::write (work["g.gate"], 2, 100000, 40000) }, false);
    ASSERT_NE (gate, nullptr);
    testing_support::JobCompletion<WaveSourceFileCreateTempCopyWorker> completion;
    WaveSourceFileCreateTempCopyWorker::Ptr running (new WaveSourceFileCreateTempCopyWorker (manager, gate));
    auto dialog = AsyncProgressDialog::launchJob (running, "Copying...", completion.callback());
    // Messages are pumped until GateFormat::gateReached() reports true, and at that point exactly
    // one temporary file must exist.
    ASSERT_TRUE (testing_support::pumpUntil ([] { return GateFormat::gateReached().load(); }));
    EXPECT_EQ (tempFiles().size(), 1);   // being written
    // The job is cancelled while stopped at the gate, and the local reference is then dropped, so
    // the finished job is obtained only through completion.wait().
    cancelJob (dialog, *running);
    running = nullptr;

    auto cancelled = completion.wait();
    ASSERT_NE (cancelled, nullptr);
    // A cancelled job reports "canceled", has its exit flag set, returns no copy and leaves no
    // temporary file behind.
    EXPECT_EQ (cancelled->getResult(), "canceled");
    EXPECT_TRUE (cancelled->threadShouldExit());
    EXPECT_EQ (cancelled->getTempSource(), nullptr);
    EXPECT_TRUE (tempFiles().isEmpty()) << tempFiles().joinIntoString (" ");
}

TEST_F (TempCopyWorkerTest, LaunchShowsTheMessageAndCallsBackWithTheTypedJob)
{
    ASSERT_TRUE (writeIntWav (work["a.wav"], makeIntSignal (1, 5000, 16, 5), 16));
    auto source = WaveSourceFile::create (manager, { work["a.wav"] }, false);

    testing_support::JobCompletion<WaveSourceFileCreateTempCopyWorker> completion;
    // launch may return no dialog, so the message is checked only when a dialog is given. The
    // callback must still fire exactly once with the typed job.
    auto dialog = WaveSourceFileCreateTempCopyWorker::launch (manager, source, "Copying...", completion.callback());

    if (dialog != nullptr)
        EXPECT_EQ (dialog->getMessage(), "Copying...");

    auto job = completion.wait();
    ASSERT_NE (job, nullptr);
    EXPECT_EQ (job->getResult(), "");
    EXPECT_NE (job->getTempSource(), nullptr);
    EXPECT_EQ (completion.getNumCalls(), 1);
}

namespace
{
/** A WAV file made byte by byte: a 16-byte format chunk (integer or float) and the given sample bytes,
    whose data chunk may claim more bytes than the file holds. */
juce::MemoryBlock handMadeWav (int channels, int bits, bool isFloat, const juce::MemoryBlock& samples, juce::uint32 claimedBytes)
{
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size counts everything after its own 8-byte header: 4 bytes of "WAVE", the 8-byte
    // fmt header and 16-byte body, and the 8-byte data header, 36 in all, plus the claimed data
    // bytes, even when fewer bytes follow.
    out.writeInt ((int) (36 + claimedBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    // Format tag 3 marks IEEE float samples and tag 1 integer PCM.
    out.writeShort ((short) (isFloat ? 3 : 1));
    out.writeShort ((short) channels);
    out.writeInt (48000);
    // Byte rate and block align: for example, 3 channels at 24 bits give 432000 bytes per second
    // and 9 bytes per frame.
    out.writeInt (48000 * channels * bits / 8);
    out.writeShort ((short) (channels * bits / 8));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) claimedBytes);
    // Only the given bytes follow, so a shortened block makes a file shorter than its data chunk
    // claims.
    out << samples;
    return out.getMemoryBlock();
}

/** The sample bytes of a WAV file, found by walking its chunks here rather than through a reader. */
juce::MemoryBlock dataChunkOf (const juce::MemoryBlock& file)
{
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());

    // Starts after the 12-byte RIFF header and steps over each chunk's 8-byte header, its stated
    // size and one pad byte when that size is odd. The loop stops once no whole chunk header
    // remains.
    for (size_t pos = 12; pos + 8 <= file.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (bytes + pos + 4);

        if (std::memcmp (bytes + pos, "data", 4) == 0)
            return juce::MemoryBlock (bytes + pos + 8, juce::jmin (size, file.getSize() - pos - 8));

        pos += 8 + size + (size & 1);
    }

    // A file with no data chunk gives an empty block.
    return {};
}

/** Each sample as a float computed directly: the signed integer over 2^(bits - 1) (8-bit samples are
    unsigned, offset by 128), in double and then rounded once to float; float samples as they are. */
std::vector<juce::uint32> directFloats (const juce::MemoryBlock& samples, int bits, bool isFloat, size_t numSamples)
{
    const auto* data = static_cast<const juce::uint8*> (samples.getData());
    const auto bytes = (size_t) bits / 8;
    std::vector<juce::uint32> result;

    for (size_t i = 0; i < numSamples; ++i)
    {
        // Zero-filled, so a sample cut off by the end of the block reads its missing bytes as
        // zero.
        juce::uint8 p[4] = {};

        if (i * bytes < samples.getSize())
            std::memcpy (p, data + i * bytes, juce::jmin (bytes, samples.getSize() - i * bytes));

        float f = 0.0f;

        if (isFloat)
        {
            std::memcpy (&f, p, 4);
        }
        else
        {
            juce::int64 value = 0;

            // Assembles the sample's bytes in little-endian order.
            for (size_t b = 0; b < bytes; ++b)
                value |= (juce::int64) p[b] << (8 * b);

            // 8-bit codes are unsigned, so code 0 becomes -128 and thus -1.0. Wider codes at or
            // above 2^(bits - 1) are sign-extended: 16-bit 0xffff gives 65535 - 65536 = -1, which
            // becomes -1 / 32768.
            if (bits == 8)
                value -= 128;
            else if (value >= ((juce::int64) 1 << (bits - 1)))
                value -= (juce::int64) 1 << bits;

            // The division is done in double and rounded to float once. For 32-bit codes this is
            // where the rounding happens: 0x7fffffff gives 1 - 2^-31, which rounds to 1.0.
            f = (float) ((double) value / (double) ((juce::int64) 1 << (bits - 1)));
        }

        // Kept as a bit pattern so comparisons are exact, NaNs included.
        juce::uint32 u;
        std::memcpy (&u, &f, 4);
        result.push_back (u);
    }

    return result;
}

std::vector<juce::uint32> wordsOf (const juce::MemoryBlock& block)
{
    // Trailing bytes that do not fill a 4-byte word are dropped.
    std::vector<juce::uint32> words (block.getSize() / 4);
    std::memcpy (words.data(), block.getData(), words.size() * 4);
    return words;
}
} // namespace

// The copy holds, bit for bit, the floats of a direct conversion of every sample (and sox's conversion of
// the 8- to 24-bit encodings), across block boundaries, at the extremes, and for a file shorter than its
// data chunk claims (the whole frames the file holds, as sox decodes them, and no silence after them).
TEST_F (TempCopyWorkerTest, CopyHoldsTheFloatsOfADirectConversionOfEverySample)
{
    struct Case { int bits; bool isFloat; int channels; int frames; bool shortFile; };
    const Case cases[] = {
        { 8, false, 1, 70001, false }, { 16, false, 1, 70001, false }, { 16, false, 3, 30001, false },
        { 24, false, 1, 70001, false }, { 24, false, 8, 9001, false }, { 24, false, 2, 40003, true },
        { 32, false, 1, 70001, false }, { 32, false, 3, 30001, false }, { 32, true, 1, 70001, false },
        { 32, true, 3, 30001, true },
    };

    // Without sox, the sox comparison below is skipped rather than failed.
    const bool haveSox = testing_support::findProgram ("sox").isNotEmpty();
    juce::Random random (33);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bits) + (c.isFloat ? " float " : " int ") + juce::String (c.channels) + " ch"
                      + (c.shortFile ? " short" : ""));
        const auto bytesPerSample = (size_t) c.bits / 8;
        const auto numSamples = (size_t) c.frames * (size_t) c.channels;
        juce::MemoryBlock samples (numSamples * bytesPerSample);
        auto* p = static_cast<juce::uint8*> (samples.getData());

        for (size_t i = 0; i < samples.getSize(); ++i)
            p[i] = (juce::uint8) random.nextInt (256);

        // The extremes at the start: all ones and the lowest and highest values.
        for (size_t b = 0; b < bytesPerSample; ++b)
        {
            // Sample 0 is all ones. Sample 1 has only the top bit of its last byte set, and sample
            // 2 has every bit but that one. For signed widths these are -1, the lowest and the
            // highest value. For 8-bit unsigned codes they are 255, 128 and 127, which convert to
            // 127/128, 0 and -1/128.
            p[b] = 0xff;
            p[bytesPerSample + b] = (juce::uint8) (b + 1 == bytesPerSample ? 0x80 : 0x00);
            p[2 * bytesPerSample + b] = (juce::uint8) (b + 1 == bytesPerSample ? 0x7f : 0xff);
        }

        if (c.isFloat)
        {
            // Eight special floats overwrite the first eight samples, replacing the extremes
            // above. 1.5e-45f is the smallest subnormal.
            const float specials[] = { 0.0f, -0.0f, 1.0f, -1.0f, 1.5e-45f, std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(), 3.0e38f };
            std::memcpy (p, specials, sizeof (specials));

            // The remaining samples are rewritten as floats in [-1, 1), so random bytes cannot
            // form further NaNs, infinities or huge values.
            for (size_t i = std::size (specials); i < numSamples; ++i)
            {
                const auto f = random.nextFloat() * 2.0f - 1.0f;
                std::memcpy (p + 4 * i, &f, 4);
            }
        }

        // The data chunk claims the full sample size even when a shortened copy of the bytes is
        // stored.
        const auto claimed = (juce::uint32) samples.getSize();
        auto stored = samples;

        if (c.shortFile)
            stored.setSize (samples.getSize() / 2 + 5);   // cut inside a frame

        const auto file = work["source.wav"];
        file.deleteFile();
        // handMadeWav returns 44 header bytes plus the stored samples, which is the length passed
        // here.
        ASSERT_TRUE (file.replaceWithData (handMadeWav (c.channels, c.bits, c.isFloat, stored, claimed).getData(),
                                           36 + 8 + stored.getSize()));

        // A file cut inside a frame holds the whole frames before the cut.
        const auto frameBytes = bytesPerSample * (size_t) c.channels;
        const auto heldFrames = c.shortFile ? (int) (stored.getSize() / frameBytes) : c.frames;

        auto source = WaveSourceFile::create (manager, { file }, false);
        ASSERT_NE (source, nullptr);
        ASSERT_EQ (source->getLengthInFrames(), heldFrames);

        auto job = run (source);
        ASSERT_NE (job, nullptr);
        ASSERT_EQ (job->getResult(), "");
        auto copy = job->getTempSource();
        ASSERT_NE (copy, nullptr);

        // The expected values cover only the held frames, so a copy padded with silence after them
        // would fail the size check.
        const auto expected = directFloats (stored, c.bits, c.isFloat, (size_t) heldFrames * (size_t) c.channels);
        // The copy's data chunk is taken straight from the file's bytes and read as 32-bit words.
        const auto got = wordsOf (dataChunkOf (bytesOf (copy->files[0])));
        ASSERT_EQ (got.size(), expected.size());

        for (size_t i = 0; i < got.size(); ++i)
            ASSERT_EQ (got[i], expected[i]) << "sample " << i;

        // sox clips 32-bit integers that round to 1.0; narrower ones it converts exactly.
        if (haveSox && c.bits <= 24)
        {
            bool ok = false;
            // -D turns off sox's dithering, and f32 output to stdout gives raw floats to compare
            // word for word.
            const auto sox = testing_support::runProgramForStdout ({ "sox", "-D", file.getFullPathName(), "-t", "f32", "-" }, &ok);
            ASSERT_TRUE (ok);
            EXPECT_TRUE (wordsOf (sox) == expected) << "sox converts otherwise";
        }

        // Releasing the job and the copy each round removes the temporary file before the next
        // case rewrites source.wav.
        job = nullptr;
        copy = nullptr;
    }
}

// A copy that hits the file-size limit (a full disk, as far as the program can tell) fails and leaves
// no temporary file. Run in a child process that sets the limit for itself.
TEST_F (TempCopyWorkerTest, CopyUnderAFileSizeLimitFailsAndLeavesNoTemporaryFile)
{
    // The DISABLED_ prefix keeps the limited test out of normal runs; it is named here for
    // runChildTest.
    testing_support::runChildTest ("TempCopyWorkerTest.DISABLED_CopyUnderFileSizeLimit");
}

TEST_F (TempCopyWorkerTest, DISABLED_CopyUnderFileSizeLimit)
{
    ASSERT_TRUE (writeIntWav (work["take.wav"], makeIntSignal (2, 300000, 24, 6), 24));
    auto source = WaveSourceFile::create (manager, { work["take.wav"] }, false);
    ASSERT_NE (source, nullptr);

    // The source's size: the copy, 4/3 of it, cannot be completed.
    ::signal (SIGXFSZ, SIG_IGN);
    const auto limit = (rlim_t) work["take.wav"].getSize();
    rlimit rl { limit, limit };
    // The soft and hard limits are both set to the source file's size.
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &rl), 0);

    auto job = run (source);
    ASSERT_NE (job, nullptr);
    // The failure is reported as "write failed", with no copy returned and no temporary file left.
    EXPECT_EQ (job->getResult(), "write failed");
    EXPECT_EQ (job->getTempSource(), nullptr);
    EXPECT_TRUE (tempFiles().isEmpty()) << tempFiles().joinIntoString (" ");
}
