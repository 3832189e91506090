/*
 * Copies a shared source into temporary 32-bit float files on a worker thread behind the progress
 * dialog. process() reopens the source with a reader of its own and checks that it still matches.
 * A single WAV file is then copied by copyFrames(), which converts raw frames and hands them to a
 * separate writing thread; every other source goes through copyChannels(), which reads and writes
 * blocks in turn. Each step returns an error string from WaveWorkerResult, and an empty string
 * means success. Only on success is tempSource set, for the callback to read.
 */
#include "editor/WaveSourceFileCreateTempCopyWorker.h"
#include "editor/BlockWriteThread.h"
#include "editor/WaveTempFileWriter.h"
#include "editor/WaveWorkerResult.h"

#include "audiofiles/WavAudioFormatReader.h"

namespace
{
// Frames per block in the per-channel copy.
constexpr int blockFrames = 16384;

// Blocks of a single-file copy: small enough that a block and its source stay in the core's cache.
constexpr int interleavedBlockBytes = 256 * 1024;
}

WaveSourceFileCreateTempCopyWorker::WaveSourceFileCreateTempCopyWorker (juce::AudioFormatManager& manager,
                                                                        WaveSourceFile::Ptr sourceToCopy)
    : AsyncProgressWorker ("WaveSourceFileCreateTempCopy"),
      formatManager (&manager),
      source (std::move (sourceToCopy))
{
}

WaveSourceFileCreateTempCopyWorker::~WaveSourceFileCreateTempCopyWorker() = default;

juce::Component::SafePointer<AsyncProgressDialog>
WaveSourceFileCreateTempCopyWorker::launch (juce::AudioFormatManager& formatManager, WaveSourceFile::Ptr source,
                                            const juce::String& message, Callback onFinished)
{
    // The job is reference counted; the dialog runs it and passes the finished job to the
    // callback.
    Ptr job (new WaveSourceFileCreateTempCopyWorker (formatManager, std::move (source)));
    return AsyncProgressDialog::launchJob<WaveSourceFileCreateTempCopyWorker> (std::move (job), message,
                                                                                std::move (onFinished));
}

juce::String WaveSourceFileCreateTempCopyWorker::process()
{
    if (source == nullptr || formatManager == nullptr)
        return WaveWorkerResult::invalidParameter();

    // A reader of this thread's own; files rewritten since they were opened are not the source.
    auto own = source->reopen (*formatManager);

    // A mismatch in channel count, rate or length means the files changed on disk, so the copy is
    // refused as a read failure.
    if (own == nullptr || own->numChannels != source->numChannels || own->sampleRate != source->sampleRate
        || own->getLengthInFrames() != source->getLengthInFrames())
        return WaveWorkerResult::readFailed();

    const auto length = own->getLengthInFrames();
    const auto numChannels = own->numChannels;

    WaveTempFileWriter writer;

    if (! writer.open (own->files.size(), own->sampleRate, numChannels))
        return WaveWorkerResult::writerCreationFailed();

    auto* wav = dynamic_cast<juce::mod::WavAudioFormatReader*> (own->reader.get());
    // Raw frame copying needs both the program's WAV reader and a single file; multi-mono sets and
    // other formats read through the source.
    const auto failure = wav != nullptr && own->files.size() == 1 ? copyFrames (*wav, writer, length)
                                                                  : copyChannels (*own, writer, length);

    if (failure.isNotEmpty())
        return failure;

    if (! writer.close())
        return WaveWorkerResult::writeFailed();

    auto copy = writer.createSource (*formatManager, length);

    if (copy == nullptr)
        return WaveWorkerResult::readerCreationFailed();

    // Needed for an empty source, where neither copy loop sets any progress.
    setProgress (1.0);
    tempSource = std::move (copy);
    return {};
}

juce::String WaveSourceFileCreateTempCopyWorker::copyFrames (juce::mod::WavAudioFormatReader& reader,
                                                             WaveTempFileWriter& writer, juce::int64 length)
{
    // One WAV file: its frames go to the copy in their order, converted in one pass, while a thread of
    // their own writes the previous block.
    const auto numChannels = (int) reader.numChannels;
    const auto frameFloatBytes = sizeof (float) * (size_t) numChannels;
    // For example, 2 channels take 8 bytes per frame, giving 262144 / 8 = 32768 frames per block.
    // A very wide frame still gets at least one frame per block.
    const auto framesPerBlock = juce::jmax (1, interleavedBlockBytes / (int) frameFloatBytes);
    const juce::mod::WavSampleConverter converter ((int) reader.bitsPerSample, numChannels);
    juce::HeapBlock<char> raw ((size_t) framesPerBlock * (size_t) reader.bytesPerFrame);

    // Each block holds framesPerBlock interleaved float frames. The callback turns the byte count
    // back into a frame count.
    BlockWriteThread output (getThreadName() + " writer", (size_t) framesPerBlock * frameFloatBytes,
                             [&writer, frameFloatBytes] (const char* data, size_t numBytes)
                             {
                                 return writer.writeInterleaved (reinterpret_cast<const float*> (data),
                                                                 (int) (numBytes / frameFloatBytes));
                             });

    for (juce::int64 done = 0; done < length;)
    {
        if (threadShouldExit())
            return WaveWorkerResult::canceled();

        const auto n = (int) juce::jmin ((juce::int64) framesPerBlock, length - done);

        if (! reader.readRawFrames (raw.get(), done, n))
            return WaveWorkerResult::readFailed();

        auto* block = output.getFreeBlock();

        // A null block is reported as a write failure.
        if (block == nullptr)
            return WaveWorkerResult::writeFailed();

        // Converts n frames of every channel, that is n * numChannels samples, straight into the
        // block that will be written.
        converter.toFloats (raw.get(), reinterpret_cast<float*> (block), n * numChannels, reader.usesFloatingPointData);
        output.submit ((size_t) n * frameFloatBytes);
        done += n;
        setProgress ((double) done / (double) length);
    }

    // finish() reports whether every submitted block was written.
    return output.finish() ? juce::String() : WaveWorkerResult::writeFailed();
}

juce::String WaveSourceFileCreateTempCopyWorker::copyChannels (WaveSourceFile& own, WaveTempFileWriter& writer,
                                                               juce::int64 length)
{
    const auto numChannels = own.numChannels;
    // The buffer size is limited to the range 1 to blockFrames, so a source of length 0 still gets
    // a valid buffer. A length of 1000 gives 1000 frames.
    juce::AudioBuffer<float> buffer (numChannels, (int) juce::jlimit ((juce::int64) 1, (juce::int64) blockFrames, length));

    for (juce::int64 done = 0; done < length;)
    {
        if (threadShouldExit())
            return WaveWorkerResult::canceled();

        const auto n = (int) juce::jmin ((juce::int64) blockFrames, length - done);

        if (! own.read (buffer.getArrayOfWritePointers(), numChannels, done, n))
            return WaveWorkerResult::readFailed();

        if (! writer.write (buffer.getArrayOfReadPointers(), n))
            return WaveWorkerResult::writeFailed();

        done += n;
        setProgress ((double) done / (double) length);
    }

    return {};
}
